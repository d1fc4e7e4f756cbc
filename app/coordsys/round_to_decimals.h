// The rounding every calibration form shows its numbers with.
#pragma once

// x rounded to n decimals, halves away from zero; 10^n is an exact power of ten where one exists.
double RoundToDecimals(double x, int n);

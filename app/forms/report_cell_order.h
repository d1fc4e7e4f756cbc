// The order in which the report list sorts its cells. A cell reads as a number when it is not empty
// and holds only digits, "+" anywhere, one "." and a "-" only as the first of two or more
// characters. Numbers are ordered by value, texts by character code, and the two kinds never by
// each other's rule: empty cells come first, then numbers, then texts. That keeps the order a strict
// weak one (a sort may rely on it) while every pair of two numbers or two texts compares as before.
#pragma once

#include <string>

bool ReadsAsNumber(const std::wstring& text);
// The value of a cell that reads as a number: its leading decimal text, 0 when it has no digits ("+", ".").
double CellNumber(const std::wstring& text);
// -1, 0 or 1 as `a` sorts before, with or after `b`.
int CompareReportCells(const std::wstring& a, const std::wstring& b);

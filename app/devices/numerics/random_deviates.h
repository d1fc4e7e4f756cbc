// Random deviates for the models' test-data generators: the minimal standard generator
// (seed = 16807 seed mod 2^31 - 1, Park and Miller) behind a 32-entry Bays-Durham shuffle, and
// polar Box-Muller Gaussian deviates. The seed belongs to the caller; the shuffle table, its last
// output and the saved Gaussian deviate are shared by the whole process (under one lock).
#pragma once

#include <cstdint>

// One bare step of the minimal standard generator (Schrage's decomposition, no overflow).
int32_t MinimalStandardStep(int32_t seed);

// A deviate in (0, 1), at most 0.99999988. A seed <= 0 (or a first call) initialises the table from
// max(-seed, 1).
double UniformDeviate(int32_t& seed);

// A deviate of mean 0 and variance 1; each accepted pair gives two calls, the saved one second.
double GaussianDeviate(int32_t& seed);

// Forgets the shuffle table and the saved Gaussian deviate, as at process start (for tests).
void ResetRandomDeviates();

// Zeroing of the small result arrays with plain vector stores: at their size memset's string
// instruction, or a loop over the entries set, costs more than the rest of a conversion's
// bookkeeping.
#pragma once

#include <cstddef>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace krav {

#if defined(__SSE2__)
// Stores spelt out one by one: as a loop the compiler turns them back into memset.
template <size_t... I> void StoreZeroVectors(void* to, std::index_sequence<I...>) {
    const __m128i zero = _mm_setzero_si128();
    (_mm_storeu_si128(static_cast<__m128i*>(to) + I, zero), ...);
}
#endif

// Zeroes an array whose size is a whole number of 16-byte vectors.
template <class T, size_t N> void ZeroArray(T (&array)[N]) {
    static_assert(sizeof array % 16 == 0, "whole vectors");
#if defined(__SSE2__)
    StoreZeroVectors(array, std::make_index_sequence<sizeof array / 16>());
#else
    std::memset(array, 0, sizeof array);
#endif
}

} // namespace krav

#pragma once

#include <algorithm>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

// The index of the first highest of `n` values, as std::max_element gives
// it (-1 for none), in a vectorised pass for the maximum and one for where it
// first is: a greedy choice over a vocabulary of 150,000 logits for each
// token of an answer.
inline int firstHighest(const float* values, int n)
{
    if (n <= 0)
        return -1;
    int i = 0;
    float best = values[0];
#if defined(__SSE2__)
    if (n >= 16) {
        __m128 m0 = _mm_loadu_ps(values), m1 = _mm_loadu_ps(values + 4);
        __m128 m2 = _mm_loadu_ps(values + 8), m3 = _mm_loadu_ps(values + 12);
        __m128 nan = _mm_or_ps(_mm_cmpunord_ps(m0, m1), _mm_cmpunord_ps(m2, m3));
        for (i = 16; i + 16 <= n; i += 16) {
            const __m128 v0 = _mm_loadu_ps(values + i), v1 = _mm_loadu_ps(values + i + 4);
            const __m128 v2 = _mm_loadu_ps(values + i + 8), v3 = _mm_loadu_ps(values + i + 12);
            nan = _mm_or_ps(nan, _mm_or_ps(_mm_cmpunord_ps(v0, v1), _mm_cmpunord_ps(v2, v3)));
            m0 = _mm_max_ps(m0, v0);
            m1 = _mm_max_ps(m1, v1);
            m2 = _mm_max_ps(m2, v2);
            m3 = _mm_max_ps(m3, v3);
        }
        if (_mm_movemask_ps(nan) != 0)   // NaNs order differently: the plain search
            return int(std::max_element(values, values + n) - values);
        const __m128 m = _mm_max_ps(_mm_max_ps(m0, m1), _mm_max_ps(m2, m3));
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, m);
        best = std::max({lanes[0], lanes[1], lanes[2], lanes[3]});
    }
#endif
    for (; i < n; ++i) {
        if (values[i] != values[i])
            return int(std::max_element(values, values + n) - values);
        best = std::max(best, values[i]);
    }
    int k = 0;
#if defined(__SSE2__)
    const __m128 b = _mm_set1_ps(best);
    for (; k + 16 <= n; k += 16) {
        const int hit = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(values + k), b))
            | _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(values + k + 4), b)) << 4
            | _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(values + k + 8), b)) << 8
            | _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(values + k + 12), b)) << 12;
        if (hit != 0)
            return k + __builtin_ctz(unsigned(hit));
    }
#endif
    for (; k < n; ++k)
        if (values[k] == best)
            return k;
    return int(std::max_element(values, values + n) - values);
}

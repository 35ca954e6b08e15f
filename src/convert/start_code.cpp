/*
 * Finds the first two adjacent zero bytes in a buffer, which findStartCode uses to pick start-code
 * candidates. On x86-64, findZeroPair chooses an AVX2 or SSE2 scan once per process; on other
 * machines it uses a memchr loop. Each vector scan passes the bytes it cannot fill a whole block
 * with down to the narrower scan, which ends in the memchr loop.
 */
#include "convert/start_code.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ksw {

namespace {

// memchr searches only up to n - 2, so b[i + 1] stays inside the buffer; a zero without a zero
// after it moves the search on by one byte.
size_t findZeroPairTail(const uint8_t* b, size_t i, size_t n) {
    for (; i + 1 < n; ++i) {
        const void* hit = std::memchr(b + i, 0, n - 1 - i);
        if (!hit) return n;
        i = size_t(static_cast<const uint8_t*>(hit) - b);
        if (b[i + 1] == 0) return i;
    }
    return n;
}

#if defined(__x86_64__)
// Marks positions whose byte and next byte are both zero, 16 or 32 at a time.
size_t findZeroPairSse2(const uint8_t* b, size_t i, size_t n) {
    const __m128i zero = _mm_setzero_si128();
    // The second load reads through b[i + 16], so it needs i + 17 <= n; bit k of the mask marks a
    // pair at i + k.
    for (; i + 17 <= n; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i + 1));
        const int mask = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, zero), _mm_cmpeq_epi8(next, zero)));
        // The lowest set bit is the first pair in the block.
        if (mask != 0) return i + size_t(__builtin_ctz(unsigned(mask)));
    }
    return findZeroPairTail(b, i, n);
}

[[gnu::target("avx2")]] size_t findZeroPairAvx2(const uint8_t* b, size_t i, size_t n) {
    const __m256i zero = _mm256_setzero_si256();
    // Same rule for 32-byte blocks: the second load ends at b[i + 32].
    for (; i + 33 <= n; i += 32) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i + 1));
        const unsigned mask = unsigned(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(here, zero), _mm256_cmpeq_epi8(next, zero))));
        if (mask != 0) return i + size_t(__builtin_ctz(mask));
    }
    return findZeroPairSse2(b, i, n);
}
#endif

}  // namespace

size_t findZeroPair(const uint8_t* b, size_t from, size_t n) {
#if defined(__x86_64__)
    // Static, so the CPU is queried only on the first call.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? findZeroPairAvx2(b, from, n) : findZeroPairSse2(b, from, n);
#else
    return findZeroPairTail(b, from, n);
#endif
}

}  // namespace ksw

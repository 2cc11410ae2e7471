// The row kernels on 32-byte AVX2 vectors. Built with -mavx2; only the init ladder calls
// into this file, and only on a processor that has AVX2.
#include <immintrin.h>

#include <cstring>

#include "repair_tmpl.h"
#include "row_kernels.h"
#include "rows_tmpl.h"

namespace torvane::kernels {
namespace {

struct Avx2 {
    using Vec = __m256i;
    static constexpr int kBytes = 32;

    static Vec Load(const void *p) { return _mm256_loadu_si256(static_cast<const __m256i *>(p)); }
    static void Store(void *p, Vec v) { _mm256_storeu_si256(static_cast<__m256i *>(p), v); }
    static Vec Zero() { return _mm256_setzero_si256(); }
    static Vec Set1x8(uint8_t v) { return _mm256_set1_epi8(char(v)); }
    static Vec Set1x16(uint16_t v) { return _mm256_set1_epi16(short(v)); }
    static Vec Broadcast4(const uint8_t (&bytes)[4]) {
        int32_t word;
        std::memcpy(&word, bytes, sizeof word);
        return _mm256_set1_epi32(word);
    }

    static Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
    static Vec AndNot(Vec a, Vec b) { return _mm256_andnot_si256(a, b); } // ~a & b
    static Vec Xor(Vec a, Vec b) { return _mm256_xor_si256(a, b); }
    static Vec Or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
    static Vec Select(Vec mask, Vec a, Vec b) { return _mm256_blendv_epi8(b, a, mask); }
    static bool AllSet(Vec mask) { return _mm256_movemask_epi8(mask) == -1; } // bytes 0 or 0xFF
    static bool AllZero(Vec v) { return _mm256_testz_si256(v, v) != 0; }      // any bits

    static bool NoneInBoth(Vec a, Vec b) { return _mm256_testz_si256(a, b) != 0; }

    static Vec Add8(Vec a, Vec b) { return _mm256_add_epi8(a, b); }
    static Vec Sub8(Vec a, Vec b) { return _mm256_sub_epi8(a, b); }
    static Vec AddsU8(Vec a, Vec b) { return _mm256_adds_epu8(a, b); }
    static Vec SubsU8(Vec a, Vec b) { return _mm256_subs_epu8(a, b); }
    static Vec MaxU8(Vec a, Vec b) { return _mm256_max_epu8(a, b); }
    static Vec MinU8(Vec a, Vec b) { return _mm256_min_epu8(a, b); }
    static Vec CmpEq8(Vec a, Vec b) { return _mm256_cmpeq_epi8(a, b); }

    static Vec Add16(Vec a, Vec b) { return _mm256_add_epi16(a, b); }
    static Vec Sub16(Vec a, Vec b) { return _mm256_sub_epi16(a, b); }
    static Vec SubsU16(Vec a, Vec b) { return _mm256_subs_epu16(a, b); }
    static Vec CmpEq16(Vec a, Vec b) { return _mm256_cmpeq_epi16(a, b); }
    static Vec MulHi16(Vec a, Vec b) { return _mm256_mulhi_epi16(a, b); }
    template <int Bits> static Vec Srli16(Vec a) { return _mm256_srli_epi16(a, Bits); }
    template <int Bits> static Vec Slli16(Vec a) { return _mm256_slli_epi16(a, Bits); }
    // Within each 128-bit half, as PackU32ToU16 undoes it.
    static Vec UnpackLo16(Vec a, Vec b) { return _mm256_unpacklo_epi16(a, b); }
    static Vec UnpackHi16(Vec a, Vec b) { return _mm256_unpackhi_epi16(a, b); }

    static Vec Add32(Vec a, Vec b) { return _mm256_add_epi32(a, b); }
    static Vec Sub32(Vec a, Vec b) { return _mm256_sub_epi32(a, b); }
    static Vec CmpEq32(Vec a, Vec b) { return _mm256_cmpeq_epi32(a, b); }
    template <int Bits> static Vec Srli32(Vec a) { return _mm256_srli_epi32(a, Bits); }
    // Each 32-bit lane rotated left by 8 or 16 bits: one byte shuffle.
    static Vec Rotate8In32(Vec a) {
        return _mm256_shuffle_epi8(a, _mm256_setr_epi8(3, 0, 1, 2, 7, 4, 5, 6, 11, 8, 9, 10, 15,
                                                       12, 13, 14, 3, 0, 1, 2, 7, 4, 5, 6, 11, 8,
                                                       9, 10, 15, 12, 13, 14));
    }
    static Vec Rotate16In32(Vec a) {
        return _mm256_shuffle_epi8(a, _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14,
                                                       15, 12, 13, 2, 3, 0, 1, 6, 7, 4, 5, 10, 11,
                                                       8, 9, 14, 15, 12, 13));
    }
    static Vec DivideTruncated32(Vec a, Vec b) {
        return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(a), _mm256_cvtepi32_ps(b)));
    }
    static Vec PackU32ToU16(Vec low, Vec high) { return _mm256_packus_epi32(low, high); }

    // table[counts] per byte, counts 0 to 15, by byte shuffles.
    static void LookUp16(Vec counts, const uint8_t (&lowTable)[16], const uint8_t (&highTable)[16],
                         Vec &low, Vec &high) {
        low = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(Load128(lowTable)), counts);
        high = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(Load128(highTable)), counts);
    }
    static __m128i Load128(const uint8_t (&table)[16]) {
        return _mm_load_si128(reinterpret_cast<const __m128i *>(table));
    }
};

} // namespace

// The templates compiled with this file's vector type.
void InitAvx2Kernels(KernelSet &set) {
    InitSimdKernels<Avx2>(set);
    InitSimdRepairKernels<Avx2>(set);
}

} // namespace torvane::kernels

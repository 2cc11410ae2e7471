// The row kernels on 16-byte SSE2 vectors, the x86-64 baseline. Built with -msse2 only.
#include <emmintrin.h>

#include <cstring>

#include "repair_tmpl.h"
#include "row_kernels.h"
#include "rows_tmpl.h"

namespace torvane::kernels {
namespace {

struct Sse2 {
    using Vec = __m128i;
    static constexpr int kBytes = 16;

    static Vec Load(const void *p) { return _mm_loadu_si128(static_cast<const __m128i *>(p)); }
    static void Store(void *p, Vec v) { _mm_storeu_si128(static_cast<__m128i *>(p), v); }
    static Vec Zero() { return _mm_setzero_si128(); }
    static Vec Set1x8(uint8_t v) { return _mm_set1_epi8(char(v)); }
    static Vec Set1x16(uint16_t v) { return _mm_set1_epi16(short(v)); }
    static Vec Broadcast4(const uint8_t (&bytes)[4]) {
        int32_t word;
        std::memcpy(&word, bytes, sizeof word);
        return _mm_set1_epi32(word);
    }

    static Vec And(Vec a, Vec b) { return _mm_and_si128(a, b); }
    static Vec AndNot(Vec a, Vec b) { return _mm_andnot_si128(a, b); } // ~a & b
    static Vec Xor(Vec a, Vec b) { return _mm_xor_si128(a, b); }
    static Vec Or(Vec a, Vec b) { return _mm_or_si128(a, b); }
    static Vec Select(Vec mask, Vec a, Vec b) { return Or(And(mask, a), AndNot(mask, b)); }
    static bool AllSet(Vec mask) { return _mm_movemask_epi8(mask) == 0xFFFF; } // bytes 0 or 0xFF
    static bool AllZero(Vec v) { return AllSet(CmpEq8(v, Zero())); }           // any bits

    static bool NoneInBoth(Vec a, Vec b) { return AllSet(CmpEq8(And(a, b), Zero())); }

    static Vec Add8(Vec a, Vec b) { return _mm_add_epi8(a, b); }
    static Vec Sub8(Vec a, Vec b) { return _mm_sub_epi8(a, b); }
    static Vec AddsU8(Vec a, Vec b) { return _mm_adds_epu8(a, b); }
    static Vec SubsU8(Vec a, Vec b) { return _mm_subs_epu8(a, b); }
    static Vec MaxU8(Vec a, Vec b) { return _mm_max_epu8(a, b); }
    static Vec MinU8(Vec a, Vec b) { return _mm_min_epu8(a, b); }
    static Vec CmpEq8(Vec a, Vec b) { return _mm_cmpeq_epi8(a, b); }

    static Vec Add16(Vec a, Vec b) { return _mm_add_epi16(a, b); }
    static Vec Sub16(Vec a, Vec b) { return _mm_sub_epi16(a, b); }
    static Vec SubsU16(Vec a, Vec b) { return _mm_subs_epu16(a, b); }
    static Vec CmpEq16(Vec a, Vec b) { return _mm_cmpeq_epi16(a, b); }
    static Vec MulHi16(Vec a, Vec b) { return _mm_mulhi_epi16(a, b); }
    template <int Bits> static Vec Srli16(Vec a) { return _mm_srli_epi16(a, Bits); }
    template <int Bits> static Vec Slli16(Vec a) { return _mm_slli_epi16(a, Bits); }
    static Vec UnpackLo16(Vec a, Vec b) { return _mm_unpacklo_epi16(a, b); }
    static Vec UnpackHi16(Vec a, Vec b) { return _mm_unpackhi_epi16(a, b); }

    static Vec Add32(Vec a, Vec b) { return _mm_add_epi32(a, b); }
    static Vec Sub32(Vec a, Vec b) { return _mm_sub_epi32(a, b); }
    static Vec CmpEq32(Vec a, Vec b) { return _mm_cmpeq_epi32(a, b); }
    template <int Bits> static Vec Srli32(Vec a) { return _mm_srli_epi32(a, Bits); }
    // Each 32-bit lane rotated left by 8 or 16 bits (SSE2 has no byte shuffle).
    static Vec Rotate8In32(Vec a) { return _mm_or_si128(_mm_slli_epi32(a, 8), _mm_srli_epi32(a, 24)); }
    static Vec Rotate16In32(Vec a) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xB1), 0xB1);
    }
    static Vec DivideTruncated32(Vec a, Vec b) {
        return _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(a), _mm_cvtepi32_ps(b)));
    }
    // Values 0 to 65535: moved into the signed range for the signed saturating pack.
    static Vec PackU32ToU16(Vec low, Vec high) {
        const Vec bias32 = _mm_set1_epi32(0x8000);
        const Vec packed = _mm_packs_epi32(_mm_sub_epi32(low, bias32), _mm_sub_epi32(high, bias32));
        return _mm_xor_si128(packed, _mm_set1_epi16(short(0x8000)));
    }

    // table[counts] per byte for counts 0 to 9: without a byte shuffle, one compare per count.
    static void LookUp16(Vec counts, const uint8_t (&lowTable)[16], const uint8_t (&highTable)[16],
                         Vec &low, Vec &high) {
        low = Zero();
        high = Zero();
        for (int count = 1; count <= 9; ++count) {
            const Vec is = CmpEq8(counts, Set1x8(uint8_t(count)));
            low = Or(low, And(is, Set1x8(lowTable[count])));
            high = Or(high, And(is, Set1x8(highTable[count])));
        }
    }
};

} // namespace

// The templates compiled with this file's vector type.
void InitSse2Kernels(KernelSet &set) {
    InitSimdKernels<Sse2>(set);
    InitSimdRepairKernels<Sse2>(set);
}

} // namespace torvane::kernels

#include "common/int_scan.h"

#include <cstddef>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "common/cpu_features.h"
#include "common/error.h"

namespace common {

namespace {
// The token as shown in a message: at most 40 bytes, control bytes as '?'.
std::string shown(const char* begin, const char* end) {
    constexpr std::ptrdiff_t kShown = 40;
    std::string token(begin, end - begin > kShown ? kShown : end - begin);
    for (char& c : token)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    return token;
}
}  // namespace

IntTokens::Token IntTokens::readToken(const char* p, const char* end) const {
    int64_t value;
    const char* token = p;
    const IntStatus status = scanInt(p, end, rules_, value);
    if (status == IntStatus::kOk) return {p, value};
    const char* stop = token;
    while (stop != end && !isSpace(*stop)) ++stop;
    const std::string text = shown(token, stop);
    if (status == IntStatus::kOutOfRange) fatalAt(path_, line_, "%s is out of range", text.c_str());
    fatalAt(path_, line_, "\"%s\" is not an integer", text.c_str());
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
bool IntTokens::wideChunksAvailable() {
    static const bool has = processorHas(Isa::kAvx512f) && processorHas(Isa::kAvx512bw) &&
                            processorHas(Isa::kAvx512vbmi) && processorHas(Isa::kAvx512vbmi2) &&
                            processorHas(Isa::kAvx512vpopcntdq) && processorHas(Isa::kPopcnt);
    return has;
}

// Per chunk: the byte classes as 64-bit masks (as in plainChunksNarrow), then
// the value of the digits ending at every byte, built as the last two, four
// and eight digits from the value one, two and four bytes back (added only
// where those bytes are digits of the same token), in 8-, 16- and 32-bit
// lanes; the values at the tokens' last digits are packed into `values`, and
// each token's line is the chunk's first line plus the line ends below its
// last digit. Writes at most 32 entries past `count` per chunk. Widening,
// extracting and shifting use their masked forms with every lane set: GCC 12
// warns about the undefined source of the unmasked ones.
[[gnu::target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,avx512vpopcntdq,popcnt")]] size_t
IntTokens::plainChunksWide(const char*& p, const char* const end, int64_t* values, int64_t* lines,
                           size_t room) {
    size_t count = 0;
    const char* at = p;
    int64_t line = line_;
    alignas(64) static constexpr unsigned char kIota[64] = {
        0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
        22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
        44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
    const __m512i iota = _mm512_load_si512(kIota);
    // Byte i takes byte i - 1 (byte 0 is zeroed by the mask).
    const __m512i back1 = _mm512_sub_epi8(iota, _mm512_set1_epi8(1));
    const __m512i zero = _mm512_setzero_si512();
    while (end - at >= 72 && room - count >= kChunkTokens) {
        const __m512i c = _mm512_loadu_si512(at);
        const __m512i d = _mm512_sub_epi8(c, _mm512_set1_epi8('0'));
        const uint64_t digits = _mm512_cmplt_epu8_mask(d, _mm512_set1_epi8(10));
        // Tab, line feed, vertical tab, form feed and carriage return are 9 .. 13.
        const uint64_t spaces = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(c, _mm512_set1_epi8('\t')),
                                                       _mm512_set1_epi8(5)) |
                                _mm512_cmpeq_epi8_mask(c, _mm512_set1_epi8(' '));
        const uint64_t lineEnds = _mm512_cmpeq_epi8_mask(c, _mm512_set1_epi8('\n'));
        ChunkTokens chunk;
        if (!plainChunkTokens(digits, spaces, chunk)) break;
        const uint64_t ends = chunk.ends;
        // The last two digits ending at each byte (bytes of up to 99).
        const __m512i one = _mm512_maskz_mov_epi8(digits, d);
        const __m512i before = _mm512_maskz_permutexvar_epi8(~uint64_t{1}, back1, one);
        const __m512i two = _mm512_add_epi8(
            one, _mm512_add_epi16(_mm512_slli_epi16(before, 3), _mm512_slli_epi16(before, 1)));
        // The last four, in 16-bit lanes, where the two bytes before are digits.
        const uint64_t with2 = (digits << 1) & (digits << 2);
        __m512i four[2] = {_mm512_maskz_cvtepu8_epi16(
                               ~__mmask32{0}, _mm512_maskz_extracti64x4_epi64(0xFF, two, 0)),
                           _mm512_maskz_cvtepu8_epi16(
                               ~__mmask32{0}, _mm512_maskz_extracti64x4_epi64(0xFF, two, 1))};
        const __m512i back2lo = _mm512_maskz_alignr_epi32(0xFFFF, four[0], zero, 15);
        const __m512i back2hi = _mm512_maskz_alignr_epi32(0xFFFF, four[1], four[0], 15);
        four[0] = _mm512_mask_add_epi16(four[0], static_cast<__mmask32>(with2), four[0],
                                        _mm512_mullo_epi16(back2lo, _mm512_set1_epi16(100)));
        four[1] = _mm512_mask_add_epi16(four[1], static_cast<__mmask32>(with2 >> 32), four[1],
                                        _mm512_mullo_epi16(back2hi, _mm512_set1_epi16(100)));
        // The last eight, in 32-bit lanes, where the four bytes before are digits.
        const uint64_t with4 = with2 & (digits << 3) & (digits << 4);
        __m512i eight[4];
        eight[0] =
            _mm512_maskz_cvtepu16_epi32(0xFFFF, _mm512_maskz_extracti64x4_epi64(0xFF, four[0], 0));
        eight[1] =
            _mm512_maskz_cvtepu16_epi32(0xFFFF, _mm512_maskz_extracti64x4_epi64(0xFF, four[0], 1));
        eight[2] =
            _mm512_maskz_cvtepu16_epi32(0xFFFF, _mm512_maskz_extracti64x4_epi64(0xFF, four[1], 0));
        eight[3] =
            _mm512_maskz_cvtepu16_epi32(0xFFFF, _mm512_maskz_extracti64x4_epi64(0xFF, four[1], 1));
        size_t at4 = count;
        for (int q = 0; q < 4; ++q) {
            const __m512i back4 =
                _mm512_maskz_alignr_epi32(0xFFFF, eight[q], q == 0 ? zero : eight[q - 1], 12);
            const __m512i value =
                _mm512_mask_add_epi32(eight[q], static_cast<__mmask16>(with4 >> (16 * q)), eight[q],
                                      _mm512_mullo_epi32(back4, _mm512_set1_epi32(10000)));
            // A 16-byte part holds at most eight last digits.
            const __mmask16 last = static_cast<__mmask16>(ends >> (16 * q));
            const __m512i packed = _mm512_maskz_compress_epi32(last, value);
            _mm512_storeu_si512(values + at4,
                                _mm512_maskz_cvtepu32_epi64(
                                    0xFF, _mm512_maskz_extracti64x4_epi64(0xFF, packed, 0)));
            at4 += static_cast<size_t>(_mm_popcnt_u32(last));
        }
        // Lines: the chunk's first line plus the line ends below each last digit.
        const __m512i positions = _mm512_maskz_compress_epi8(ends, iota);
        const size_t found = at4 - count;
        const __m512i lineMask = _mm512_set1_epi64(static_cast<long long>(lineEnds));
        const __m512i base = _mm512_set1_epi64(line);
        for (size_t g = 0; g < found; g += 8) {
            // The positions g .. g + 7, moved down to the first eight bytes.
            const __m512i pos = _mm512_maskz_cvtepu8_epi64(
                0xFF, _mm512_maskz_extracti32x4_epi32(
                          0xF, _mm512_maskz_compress_epi8(~uint64_t{0} << g, positions), 0));
            const __m512i below = _mm512_sub_epi64(
                _mm512_maskz_sllv_epi64(0xFF, _mm512_set1_epi64(1), pos), _mm512_set1_epi64(1));
            _mm512_storeu_si512(
                lines + count + g,
                _mm512_add_epi64(base, _mm512_popcnt_epi64(_mm512_and_si512(below, lineMask))));
        }
        count = at4;
        line += _mm_popcnt_u64(lineEnds & chunk.taken);
        at += chunk.stop;
    }
    p = at;
    line_ = line;
    return count;
}
#else
bool IntTokens::wideChunksAvailable() { return false; }
size_t IntTokens::plainChunksWide(const char*&, const char*, int64_t*, int64_t*, size_t) {
    return 0;
}
#endif

}  // namespace common

// The integer tokenizer of every text reader of the suite.
//
// A reader states its grammar as `IntRules`: which signs may lead the digits,
// the largest magnitude it takes, the most digits a token may have, what
// happens beyond either bound (reject, or clamp: the token is taken with a
// value that stays out of range without wrapping) and what must follow the
// digits (any byte, or white space or the end of the text). `scanInt` reads
// one integer under those rules, `scanUnsigned` one that may use the whole
// unsigned 64-bit range; they skip nothing and allocate nothing. `IntTokens`
// is the strict reader over a named file's text: it skips white space, counts
// lines and ends the process with the file, the line and the token when a
// token breaks the rules.
//
// White space is the C locale's: blank, tab, line feed, vertical tab, form
// feed and carriage return. Cost: O(length of the token); `IntTokens` reads
// tokens of up to seven digits followed by white space eight bytes at a time,
// and `plainChunks` splits 64 bytes of such tokens and white space at once
// into an array of values and lines (with 512-bit vectors where the processor
// has them).
#pragma once

#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/bit_count.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace common {

inline bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
inline bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

struct IntRules {
    enum class Sign { kNone, kPlus, kMinus, kPlusMinus };  // signs allowed before the digits
    enum class Overflow { kReject, kClamp };
    enum class Ending { kAnyByte, kSpace };  // what may follow the last digit

    // `limit` for no bound on the magnitude but the 64 bits that hold it.
    static constexpr uint64_t kNoLimit = UINT64_MAX;
    // `maxDigits` for no bound on the number of digits.
    static constexpr int kAnyDigits = INT_MAX;

    Sign sign = Sign::kMinus;
    // The largest magnitude taken. Under kClamp a value stops growing once it
    // exceeds `limit`: later digits are read but not added, so it stays above
    // `limit` (at most 10 * limit + 9) and never wraps; kClamp therefore needs
    // `limit` < 2^59 or `maxDigits` <= 18.
    uint64_t limit = (uint64_t{1} << 59) - 1;
    Overflow overflow = Overflow::kReject;
    Ending ending = Ending::kSpace;
    // The most digits a token may have, leading zeros counted: a longer token
    // is out of range whatever its value, and so is one past 64 bits. Under
    // kClamp such a token reads as 2^63 - 1 (negated after a '-').
    int maxDigits = kAnyDigits;
};

enum class IntStatus { kOk, kNotInteger, kOutOfRange };

namespace detail {
// The magnitude and sign of the integer at `p` under `rules`; `p` moves past
// it on kOk only. Without `kBounded` the text is not checked for its end.
template <bool kBounded>
inline IntStatus scanMagnitude(const char*& p, const char* end, const IntRules& rules,
                               bool& negative, uint64_t& magnitude) {
    using Sign = IntRules::Sign;
    const auto more = [end](const char* at) { return !kBounded || at != end; };
    const char* q = p;
    negative = false;
    if (more(q)) {
        const bool plusOk = rules.sign == Sign::kPlus || rules.sign == Sign::kPlusMinus;
        const bool minusOk = rules.sign == Sign::kMinus || rules.sign == Sign::kPlusMinus;
        if ((*q == '+' && plusOk) || (*q == '-' && minusOk)) negative = *q++ == '-';
    }
    const char* digits = q;
    // `v` is at most `limit` before each step, and 19 digits cannot wrap 64
    // bits: only rules wider than both look at carries.
    const bool mayWrap = rules.limit > (UINT64_MAX - 9) / 10 && rules.maxDigits > 19;
    bool wrapped = false;
    uint64_t v = 0;
    for (; more(q); ++q) {
        const unsigned d = static_cast<unsigned char>(*q) - unsigned{'0'};
        if (d > 9) break;
        if (mayWrap) {
            wrapped = __builtin_mul_overflow(v, 10u, &v) || __builtin_add_overflow(v, d, &v);
        } else {
            v = v * 10 + d;
        }
        if (wrapped || v > rules.limit) {
            // It stays at this value: the rest of the digits are only read.
            for (++q; more(q) && isDigit(*q);) ++q;
            break;
        }
    }
    if (q == digits) return IntStatus::kNotInteger;
    if (rules.ending == IntRules::Ending::kSpace && more(q) && !isSpace(*q))
        return IntStatus::kNotInteger;
    const bool tooLong = wrapped || q - digits > rules.maxDigits;
    if ((tooLong || v > rules.limit) && rules.overflow == IntRules::Overflow::kReject)
        return IntStatus::kOutOfRange;
    magnitude = tooLong ? uint64_t{INT64_MAX} : v;
    p = q;
    return IntStatus::kOk;
}

template <bool kBounded>
inline IntStatus scanInt(const char*& p, const char* end, const IntRules& rules, int64_t& value) {
    bool negative;
    uint64_t magnitude;
    const IntStatus status = scanMagnitude<kBounded>(p, end, rules, negative, magnitude);
    if (status == IntStatus::kOk)
        value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return status;
}
}  // namespace detail

// Reads the integer that starts exactly at `p` (text up to `end`). On kOk
// `value` holds it and `p` points past its last digit; otherwise neither
// changes. kNotInteger: no digit after the allowed sign, or (Ending::kSpace)
// a byte other than white space right after the digits. kOutOfRange: a
// magnitude above `limit`, or more digits than `maxDigits`, under
// Overflow::kReject. Every value the rules take must fit int64_t: `limit` <
// 2^63 or `maxDigits` <= 18.
inline IntStatus scanInt(const char*& p, const char* end, const IntRules& rules, int64_t& value) {
    return detail::scanInt<true>(p, end, rules, value);
}

// The same for rules that allow no '-', with the value in 64 unsigned bits,
// so that `limit` may be anything up to kNoLimit.
inline IntStatus scanUnsigned(const char*& p, const char* end, const IntRules& rules,
                              uint64_t& value) {
    bool negative;
    return detail::scanMagnitude<true>(p, end, rules, negative, value);
}

// The same over text that is known to go on, after the integer at `p`, with a
// byte that is neither a digit nor a sign (a line feed that ends the text, or
// a terminating NUL), so that no byte is compared with the text's end. Under
// Ending::kSpace that byte must be white space.
inline IntStatus scanTerminatedInt(const char*& p, const IntRules& rules, int64_t& value) {
    return detail::scanInt<false>(p, nullptr, rules, value);
}

// A whole string as one integer: true when `scanInt` reads it to its end.
inline bool parseInt(const std::string& text, const IntRules& rules, int64_t& value) {
    const char* p = text.data();
    const char* end = p + text.size();
    int64_t v;
    if (scanInt(p, end, rules, v) != IntStatus::kOk || p != end) return false;
    value = v;
    return true;
}

// Strict tokens of a named file's text, in order: white space between them,
// every token an integer under `rules` (Ending::kSpace, Overflow::kReject,
// `limit` and `maxDigits` taking any seven digits).
// A token that is not one ends the process with
// "<program>: <path> line <L>: \"<token>\" is not an integer", or
// "<program>: <path> line <L>: <token> is out of range" (the token shown to
// 40 bytes, control bytes as '?'). Lines are counted from 1 by line feeds.
class IntTokens {
   public:
    IntTokens(const std::string& path, const IntRules& rules) : path_(path), rules_(rules) {}

    // Reads the next token of the text [p, end) into `value` and moves `p`
    // past it; false at the end of the text. The text must not end inside a
    // token; the caller keeps `p`, so that a loop holds it in a register.
    bool next(const char*& p, const char* const end, int64_t& value) {
        while (p != end && isSpace(*p)) {
            line_ += (*p == '\n');
            ++p;
        }
        if (p == end) return false;
        if constexpr (std::endian::native == std::endian::little) {
            if (end - p >= 8) {
                uint64_t w;
                std::memcpy(&w, p, 8);
                const uint64_t stop = nonDigitBytes(w);
                const int k = stop ? std::countr_zero(stop) >> 3 : 0;
                if (k > 0 && isSpace(p[k])) {
                    value = static_cast<int64_t>(leadingDigitsValue(w, k));
                    p += k;
                    return true;
                }
            }
        }
        const Token token = readToken(p, end);
        p = token.end;
        value = token.value;
        return true;
    }

    // The tokens of the plain 64-byte chunks at `p`, in order, decoded into
    // `values` and `lines` with the cursor and the line count in registers; the
    // return is how many were written. A chunk is plain when it holds only
    // digits and white space and no run of more than seven digits. While at
    // least 72 bytes of [p, end) remain, the chunk at `p` is plain and at least
    // kChunkTokens of `room` are left, writes each token that starts in it, but
    // one that runs up to its last byte, with the value and the line that
    // `next` would give, and moves `p` to the next token boundary: the chunk's
    // end, or the start of that last token (never the chunk's start: a plain
    // chunk has no run of 64 digits). Stops at a chunk that is not plain or
    // when room runs short, leaving `p` where `next` goes on exactly as if it
    // had read every token so far. `p` must be at a token boundary (the
    // text's start, or not inside a token). Decodes with plainChunksWide where
    // wideChunksAvailable(), with plainChunksNarrow otherwise (which writes
    // nothing where SSE2 is missing). Cost: O(chunk) per chunk, a fixed number
    // of steps per token.
    size_t plainChunks(const char*& p, const char* const end, int64_t* values, int64_t* lines,
                       size_t room) {
        if (kWideChunks && wideChunksAvailable())
            return plainChunksWide(p, end, values, lines, room);
        return plainChunksNarrow(p, end, values, lines, room);
    }

    // The tokens of the plain 64-byte chunks at `p` as `plainChunks` gives
    // them, with 512-bit vectors: the digits of all tokens of a chunk are
    // combined into values at once and their lines counted at once. Only where
    // wideChunksAvailable().
    size_t plainChunksWide(const char*& p, const char* end, int64_t* values, int64_t* lines,
                           size_t room);
    // Whether this processor runs plainChunksWide.
    static bool wideChunksAvailable();

    // The same with 128-bit vectors to split each chunk and a scalar step per token.
    size_t plainChunksNarrow(const char*& p, const char* const end, int64_t* values, int64_t* lines,
                             size_t room) {
        size_t count = 0;
#if defined(__SSE2__)
        const char* at = p;
        int64_t line = line_;
        while (end - at >= 72 && room - count >= kChunkTokens) {
            uint64_t digits = 0;
            uint64_t spaces = 0;
            uint64_t lineEnds = 0;
            for (int part = 0; part < 4; ++part) {
                const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
                const __m128i d = _mm_sub_epi8(c, _mm_set1_epi8('0'));
                const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
                // Tab, line feed, vertical tab, form feed and carriage return are 9 .. 13.
                const __m128i t = _mm_sub_epi8(c, _mm_set1_epi8('\t'));
                const __m128i space =
                    _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8(' ')),
                                 _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(4)), t));
                const int shift = 16 * part;
                digits |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(digit)))
                          << shift;
                spaces |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(space)))
                          << shift;
                lineEnds |= static_cast<uint64_t>(static_cast<uint32_t>(
                                _mm_movemask_epi8(_mm_cmpeq_epi8(c, _mm_set1_epi8('\n')))))
                            << shift;
            }
            ChunkTokens chunk;
            if (!plainChunkTokens(digits, spaces, chunk)) break;
            uint64_t starts = chunk.starts;
            uint64_t ends = chunk.ends;
            // The line ends not yet counted, taken lowest first as the tokens pass them.
            uint64_t pending = lineEnds & chunk.taken;
            while (starts != 0) {
                const int first = std::countr_zero(starts);
                const int last = std::countr_zero(ends);
                starts &= starts - 1;
                ends &= ends - 1;
                for (const uint64_t before = (uint64_t{1} << first) - 1; pending & before;
                     pending &= pending - 1)
                    ++line;
                uint64_t w;
                std::memcpy(&w, at + first, 8);
                values[count] = static_cast<int64_t>(leadingDigitsValue(w, last - first + 1));
                lines[count] = line;
                ++count;
            }
            line += portableBitCount(pending);
            at += chunk.stop;
        }
        p = at;
        line_ = line;
#else
        (void)p;
        (void)end;
        (void)values;
        (void)lines;
        (void)room;
#endif
        return count;
    }

    // The most tokens that start in one 64-byte chunk.
    static constexpr size_t kChunkTokens = 32;
    // Whether this build has plainChunksWide.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static constexpr bool kWideChunks = true;
#else
    static constexpr bool kWideChunks = false;
#endif

    // The line of the last token read (or of the end of the text).
    int64_t line() const { return line_; }
    const std::string& path() const { return path_; }

   private:
    // The tokens of a 64-byte chunk, from its masks of digits and of white space.
    struct ChunkTokens {
        uint64_t starts;  // the first digit of each token taken from the chunk
        uint64_t ends;    // the last digit of each of them
        uint64_t taken;   // the bytes before `stop`
        int stop;         // where the next chunk starts: 64, or the start of a
                          // token running up to the last byte, left to it
    };
    // False when the chunk is not plain (a byte that is neither a digit nor
    // white space, or a run of more than seven digits); both decoders split
    // their chunks with it.
    static bool plainChunkTokens(uint64_t digits, uint64_t spaces, ChunkTokens& chunk) {
        uint64_t runs = digits & (digits >> 1);
        runs &= runs >> 2;
        runs &= runs >> 4;  // bit i: bytes i .. i + 7 are all digits
        if ((digits | spaces) != ~uint64_t{0} || runs != 0) return false;
        chunk.starts = digits & ~(digits << 1);
        chunk.ends = digits & ~(digits >> 1);
        chunk.taken = ~uint64_t{0};
        chunk.stop = 64;
        if (digits >> 63) {  // the last token may go on past the chunk
            chunk.stop = 63 - std::countl_zero(chunk.starts);
            chunk.taken = (uint64_t{1} << chunk.stop) - 1;
            chunk.starts &= chunk.taken;
            chunk.ends &= chunk.taken;
        }
        return true;
    }

    struct Token {
        const char* end;
        int64_t value;
    };
    // The token at `p` under the rules (the general case, kept out of the
    // callers' loops and returned by value, so that their cursor stays in a
    // register); ends the process when it breaks them.
    Token readToken(const char* p, const char* end) const;

    // The high bit of every byte of `w` that is not an ASCII digit. Exact for
    // the bytes up to and including the first non-digit; later bytes may be wrong.
    static uint64_t nonDigitBytes(uint64_t w) {
        constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ULL;
        constexpr uint64_t kThree = 0x3030303030303030ULL;
        // A byte is a digit when it and the byte plus 6 both have high nibble 3.
        const uint64_t y =
            ((w & kHigh) ^ kThree) | (((w + 0x0606060606060606ULL) & kHigh) ^ kThree);
        return (((y & 0x7F7F7F7F7F7F7F7FULL) + 0x7F7F7F7F7F7F7F7FULL) | y) & 0x8080808080808080ULL;
    }

    // The value of the first `k` bytes of `w` (1 <= k <= 7), all ASCII
    // digits, the first byte being the leading digit.
    static uint64_t leadingDigitsValue(uint64_t w, int k) {
        uint64_t v = (w - 0x3030303030303030ULL) << (8 * (8 - k));
        v = v * 10 + (v >> 8);
        v = ((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32)) +
             ((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32))) >>
            32;
        return static_cast<uint32_t>(v);
    }

    const std::string& path_;
    IntRules rules_;
    int64_t line_ = 1;
};

}  // namespace common

// The integer tokenizer under the rules of each reader: one table of texts.
#include "common/int_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/error.h"

namespace {

using common::IntRules;
using common::IntStatus;
using Sign = IntRules::Sign;
using Overflow = IntRules::Overflow;
using Ending = IntRules::Ending;

// The limit is inclusive: 17 nines are read, while 100000000000000000 is out of range. A token
// must end at a blank or at the end of the text. The IntTokens tests below read under these rules
// too.
constexpr IntRules kStrict{Sign::kMinus, 99999999999999999ULL, Overflow::kReject, Ending::kSpace};
constexpr IntRules kLeadingDigits{Sign::kNone, 2147483646, Overflow::kReject, Ending::kAnyByte};
// Clamping under a value limit stops the growth once the value has passed the limit; it does not
// set the value to the limit. For twenty nines, 999999999999 is still below 1099511627775, so one
// more nine is taken and the result is 9999999999999, while the remaining digits are still
// consumed.
constexpr IntRules kClamped{Sign::kPlusMinus, (uint64_t{1} << 40) - 1, Overflow::kClamp,
                            Ending::kAnyByte};
constexpr IntRules kPlusOnly{Sign::kPlus, 1000, Overflow::kReject, Ending::kAnyByte};
// Bounded by the digit count alone, as tandor's edge records are.
constexpr IntRules kEighteenDigits{Sign::kPlusMinus, IntRules::kNoLimit, Overflow::kClamp,
                                   Ending::kAnyByte, 18};
// The cap counts leading zeros as digits: "007" is read as 7, but "0007" is out of range although
// its value is the same.
constexpr IntRules kThreeDigits{Sign::kNone, IntRules::kNoLimit, Overflow::kReject, Ending::kSpace,
                                3};

struct ScanCase {
    const char* name;
    const char* text;
    IntRules rules;
    IntStatus status;
    int64_t value;    // when kOk
    size_t consumed;  // bytes read when kOk
};

// When a text breaks two rules, the ending is judged first: 100000000000000000x is both too large
// and badly ended, and its status is kNotInteger. Where a digit cap meets kClamp, too many digits
// give INT64_MAX or its negative whatever they spell, so a minus sign and nineteen zeros give
// -INT64_MAX.
const ScanCase kScanCases[] = {
    {"plain", "205 10", kStrict, IntStatus::kOk, 205, 3},
    {"negative", "-7\n", kStrict, IntStatus::kOk, -7, 2},
    {"at_end_of_text", "42", kStrict, IntStatus::kOk, 42, 2},
    {"plus_refused", "+7", kStrict, IntStatus::kNotInteger, 0, 0},
    {"sign_alone", "- 1", kStrict, IntStatus::kNotInteger, 0, 0},
    {"letter_after_digits", "12a", kStrict, IntStatus::kNotInteger, 0, 0},
    {"period_after_digits", "12.5", kStrict, IntStatus::kNotInteger, 0, 0},
    {"empty", "", kStrict, IntStatus::kNotInteger, 0, 0},
    {"seventeen_digits", "99999999999999999", kStrict, IntStatus::kOk, 99999999999999999LL, 17},
    {"eighteen_digits", "100000000000000000", kStrict, IntStatus::kOutOfRange, 0, 0},
    {"leading_zeros_not_significant", "000000000000000000007", kStrict, IntStatus::kOk, 7, 21},
    {"bad_end_before_range", "100000000000000000x", kStrict, IntStatus::kNotInteger, 0, 0},
    {"lenient_stops_at_period", "12.5", kLeadingDigits, IntStatus::kOk, 12, 2},
    {"lenient_largest_id", "2147483646,", kLeadingDigits, IntStatus::kOk, 2147483646, 10},
    {"lenient_id_too_large", "2147483647", kLeadingDigits, IntStatus::kOutOfRange, 0, 0},
    {"no_sign_allowed", "-3", kLeadingDigits, IntStatus::kNotInteger, 0, 0},
    {"clamp_keeps_small_values", "-123x", kClamped, IntStatus::kOk, -123, 4},
    {"clamp_plus", "+5", kClamped, IntStatus::kOk, 5, 2},
    {"clamp_stops_growing", "99999999999999999999", kClamped, IntStatus::kOk, 9999999999999LL, 20},
    {"two_signs", "+-5", kClamped, IntStatus::kNotInteger, 0, 0},
    {"plus_only_takes_plus", "+999", kPlusOnly, IntStatus::kOk, 999, 4},
    {"plus_only_refuses_minus", "-1", kPlusOnly, IntStatus::kNotInteger, 0, 0},
    {"limit_is_inclusive", "1001", kPlusOnly, IntStatus::kOutOfRange, 0, 0},
    {"eighteen_digits_taken", "-999999999999999999 ", kEighteenDigits, IntStatus::kOk,
     -999999999999999999LL, 19},
    {"nineteen_digits_clamped", "1000000000000000000", kEighteenDigits, IntStatus::kOk, INT64_MAX,
     19},
    {"leading_zeros_counted", "0000000000000000001x", kEighteenDigits, IntStatus::kOk, INT64_MAX,
     19},
    {"negative_clamped", "-0000000000000000000", kEighteenDigits, IntStatus::kOk, -INT64_MAX, 20},
    {"past_64_bits_clamped", "123456789012345678901234567890", kEighteenDigits, IntStatus::kOk,
     INT64_MAX, 30},
    {"digit_cap_inclusive", "007", kThreeDigits, IntStatus::kOk, 7, 3},
    {"digit_cap_rejects", "0007", kThreeDigits, IntStatus::kOutOfRange, 0, 0},
    {"bad_end_before_digit_cap", "0007x", kThreeDigits, IntStatus::kNotInteger, 0, 0},
};

class ScanIntTest : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanIntTest, ReadsUnderItsRules) {
    const ScanCase& c = GetParam();
    const std::string text = c.text;
    const char* p = text.data();
    // No row expects -999, so an output written on failure, or left alone on success, is noticed.
    int64_t value = -999;
    EXPECT_EQ(common::scanInt(p, text.data() + text.size(), c.rules, value), c.status);
    if (c.status == IntStatus::kOk) {
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(static_cast<size_t>(p - text.data()), c.consumed);
    } else {
        // A refused text must leave both the output and the cursor as they were, even when digits
        // came before the fault, as in "12a".
        EXPECT_EQ(value, -999);
        EXPECT_EQ(p, text.data());
    }
    // The texts end with a NUL, so the unbounded scan must agree where any byte may follow.
    if (c.rules.ending == Ending::kAnyByte) {
        const char* q = text.c_str();
        int64_t unbounded = -999;
        EXPECT_EQ(common::scanTerminatedInt(q, c.rules, unbounded), c.status);
        // Both cursors point into the same string buffer, so comparing them compares the bytes
        // consumed.
        EXPECT_EQ(q, p);
        EXPECT_EQ(unbounded, value);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScanIntTest, testing::ValuesIn(kScanCases),
                         [](const testing::TestParamInfo<ScanCase>& test) {
                             // GoogleTest builds the test's name from this string, so the row
                             // names must be unique and made of letters, digits and underscores.
                             return test.param.name;
                         });

TEST(ParseIntTest, TakesOnlyAWholeString) {
    int64_t v = 0;
    // These rules allow any byte after the digits, so the refusal of "2x" below comes from
    // parseInt itself, which wants the integer to fill the string.
    constexpr IntRules kCount{Sign::kNone, 2147483647, Overflow::kReject, Ending::kAnyByte};
    EXPECT_TRUE(common::parseInt("2147483647", kCount, v));
    EXPECT_EQ(v, 2147483647);
    EXPECT_FALSE(common::parseInt("2x", kCount, v));
    EXPECT_FALSE(common::parseInt("", kCount, v));
    EXPECT_FALSE(common::parseInt("3000000000", kCount, v));
    // The three refused calls must not have touched v, which still holds the value of the first
    // call.
    EXPECT_EQ(v, 2147483647);
}

// The whole unsigned 64-bit range: carries past 64 bits are out of range, at any length.
TEST(ScanUnsignedTest, ReadsTheWholeRange) {
    constexpr IntRules kCount{Sign::kPlus, IntRules::kNoLimit, Overflow::kReject, Ending::kAnyByte};
    const struct {
        const char* text;
        IntStatus status;
        uint64_t value;
    } cases[] = {
        {"18446744073709551615", IntStatus::kOk, UINT64_MAX},
        {"+00000000000000000000018446744073709551615x", IntStatus::kOk, UINT64_MAX},
        {"9223372036854775808", IntStatus::kOk, uint64_t{1} << 63},
        {"18446744073709551616", IntStatus::kOutOfRange, 0},
        {"99999999999999999999", IntStatus::kOutOfRange, 0},
        {"1000000000000000000000000000000", IntStatus::kOutOfRange, 0},
        {"-1", IntStatus::kNotInteger, 0},
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        const char* p = text.data();
        // 7 marks an untouched output, as no row expects it. The text 18446744073709551616 is
        // 2^64, which would wrap to 0 in 64 bits, so its row fails if the carry out of the top bit
        // is missed.
        uint64_t value = 7;
        EXPECT_EQ(common::scanUnsigned(p, text.data() + text.size(), kCount, value), c.status)
            << c.text;
        EXPECT_EQ(value, c.status == IntStatus::kOk ? c.value : 7) << c.text;
    }
}

// The strict file reader: every token of a text, or the message that ends the run.
struct TokensCase {
    const char* name;
    const char* text;
    const char* tokens;   // the values read, blank-separated, each with ":<line>"
    const char* failure;  // the error's message for the rejected token, or ""
};

// Seven digits and their blank fill exactly eight bytes, while eight digits leave no room for the
// blank, so the second and third rows lie on either side of that boundary. The token of the last
// row has 46 characters, of which the message quotes the first 40.
const TokensCase kTokensCases[] = {
    {"lines_counted", "1 2\n\n3\t4\r\n", "1:1 2:1 3:3 4:3", ""},
    {"word_ending_fast_path", "1234567 7654321\n", "1234567:1 7654321:1", ""},
    {"eight_digits", "12345678 1\n", "12345678:1 1:1", ""},
    {"bad_token_names_line", "1 2\n3 x4\n", "1:1 2:1 3:2",
     "f.txt line 2: \"x4\" is not an integer"},
    {"out_of_range", "123456789012345678 1", "",
     "f.txt line 1: 123456789012345678 is out of range"},
    {"control_bytes_shown_as_question_marks", "5\x01z", "",
     "f.txt line 1: \"5?z\" is not an integer"},
    {"long_token_cut_to_forty", "1x23456789012345678901234567890123456789012345", "",
     "f.txt line 1: \"1x23456789012345678901234567890123456789\" is not an integer"},
};

class IntTokensTest : public testing::TestWithParam<TokensCase> {};

TEST_P(IntTokensTest, ReadsOrRejects) {
    const TokensCase& c = GetParam();
    const std::string path = "f.txt";
    const std::string text = c.text;
    common::IntTokens tokens(path, kStrict);
    const char* p = text.data();
    std::string seen;
    std::string failure;
    try {
        // next moves p past the token it returns, gives false at the end of the text and throws at
        // a token that breaks the rules. What seen holds by then is still compared.
        for (int64_t v; tokens.next(p, text.data() + text.size(), v);) {
            if (!seen.empty()) seen += ' ';
            seen += std::to_string(v);
            seen += ':';
            seen += std::to_string(tokens.line());
        }
    } catch (const common::Error& e) {
        failure = e.what();
        // The error names the file and line its message starts with.
        EXPECT_EQ(failure.rfind(e.file() + " line " + std::to_string(e.line()) + ": ", 0), 0)
            << failure;
    }
    EXPECT_EQ(seen, c.tokens);
    EXPECT_EQ(failure, c.failure);
}

INSTANTIATE_TEST_SUITE_P(Table, IntTokensTest, testing::ValuesIn(kTokensCases),
                         [](const testing::TestParamInfo<TokensCase>& test) {
                             return test.param.name;
                         });

// Both chunk decoders, each followed by `next` where it stops, give the tokens
// and lines that `next` alone gives: texts of repeated lines around one line
// that makes its chunk not plain, split with the least room and with more.
struct ChunksCase {
    const char* name;
    const char* unit;    // repeated before and after `middle`
    const char* middle;  // once, between the repeats
};

const ChunksCase kChunksCases[] = {
    {"short_lines", "1 22\n333 4444\n", ""},
    {"seven_digits_and_every_blank", "1234567\t7654321\r\n", "0 0000009\v\f"},
    {"several_line_ends_between_tokens", "5 6\n\n\n\v\f7 89 ", "\n\n\n\n"},
    {"eight_digits", "10 200\n", "12345678 1\n"},
    {"sign", "10 200\n", "-5 3\n"},
};

using Tokens = std::vector<std::pair<int64_t, int64_t>>;  // value, line

enum class Decoder { kNone, kNarrow, kWide };

// Reads the whole text, letting the decoder take what it can and next take one token at each stop.
// Both work on the same cursor and the same IntTokens object, so the line count has to carry over
// from one to the other. With kNone the buffers are not used and room may be 0.
Tokens readTokens(const std::string& text, Decoder decoder, size_t room) {
    const std::string path = "f.txt";
    common::IntTokens tokens(path, kStrict);
    const char* p = text.data();
    const char* const end = p + text.size();
    std::vector<int64_t> values(room);
    std::vector<int64_t> lines(room);
    Tokens out;
    for (;;) {
        size_t got = 0;
        if (decoder == Decoder::kNarrow)
            got = tokens.plainChunksNarrow(p, end, values.data(), lines.data(), room);
        if (decoder == Decoder::kWide)
            got = tokens.plainChunksWide(p, end, values.data(), lines.data(), room);
        // These tokens come before the one that next reads from where the decoder left p, so they
        // are added first to keep the order of the text.
        for (size_t i = 0; i < got; ++i) out.emplace_back(values[i], lines[i]);
        int64_t v;
        // A decoder may return no tokens at all; the loop still moves on, because this call either
        // takes one token or ends the reading.
        if (!tokens.next(p, end, v)) return out;
        out.emplace_back(v, tokens.line());
    }
}

TEST(IntTokensChunksTest, MatchTokenByToken) {
    for (const ChunksCase& c : kChunksCases) {
        std::string text;
        // The shortest unit has seven bytes, so twelve repeats put at least 84 bytes of ordinary
        // text on either side of the middle.
        for (int i = 0; i < 12; ++i) text += c.unit;
        text += c.middle;
        for (int i = 0; i < 12; ++i) text += c.unit;
        const Tokens expected = readTokens(text, Decoder::kNone, 0);
        // No text here has as many as 256 tokens, so the larger room never fills up, while the
        // smaller one can make a decoder stop for want of room.
        for (const size_t room : {common::IntTokens::kChunkTokens, size_t{256}}) {
            EXPECT_EQ(readTokens(text, Decoder::kNarrow, room), expected) << c.name << " " << room;
            if (common::IntTokens::wideChunksAvailable()) {
                EXPECT_EQ(readTokens(text, Decoder::kWide, room), expected)
                    << c.name << " " << room;
            }
        }
    }
}

}  // namespace

#include "coretruss/int_pairs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "common/error.h"
#include "test_graph.h"
#include "tests/support/case_name.h"

namespace coretruss {
namespace {

using testsupport::ScratchDir;
using Triple = std::tuple<int64_t, int64_t, int64_t>;  // a, b, line

// The pairs as a plain token split with strtoll reads them (valid texts only).
std::vector<Triple> reference(const std::string& text) {
    std::vector<Triple> out;
    int64_t line = 1;
    int64_t first = 0;
    bool haveFirst = false;
    size_t i = 0;
    while (i < text.size()) {
        if (common::isSpace(text[i])) {
            line += text[i++] == '\n';
            continue;
        }
        size_t j = i;
        while (j < text.size() && !common::isSpace(text[j])) ++j;
        const int64_t value = std::strtoll(text.substr(i, j - i).c_str(), nullptr, 10);
        if (haveFirst) out.emplace_back(first, value, line);
        first = value;
        haveFirst = !haveFirst;
        i = j;
    }
    return out;
}

std::vector<Triple> scanText(const std::string& text) {
    std::vector<Triple> out;
    scanIntPairs("t", text, [&](int64_t a, int64_t b, int64_t l) { out.emplace_back(a, b, l); });
    return out;
}

std::vector<Triple> scanFile(const std::string& text) {
    ScratchDir dir;
    dir.write("pairs.txt", text);
    std::vector<Triple> out;
    scanIntPairBatchesFile(dir.file("pairs.txt"), [&](const PairBatch& batch) {
        for (size_t i = 0; i < batch.size; ++i)
            out.emplace_back(batch.first(i), batch.second(i), batch.line(i));
    });
    return out;
}

// Every digit count from 1 to 17 (the eight-byte path stops at seven), signs,
// leading zeros and every blank, over several megabytes so that block ends
// fall inside tokens and inside runs of blanks.
TEST(IntPairs, EveryTokenShapeAcrossBlockEnds) {
    const char* blanks[] = {" ", "\n", "\t", "\r\n", "  \v", "\f\n\n"};
    std::string text;
    uint64_t x = 12345;
    for (int i = 0; text.size() < (size_t{5} << 20) || i % 2 == 1; ++i) {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        const int digits = 1 + static_cast<int>((x >> 33) % 17);
        std::string token = (x >> 20) % 11 == 0 ? "-" : "";
        if ((x >> 24) % 13 == 0) token += "00";
        for (int d = 0; d < digits; ++d) token += static_cast<char>('0' + (x >> (d * 3 % 60)) % 10);
        text += token + blanks[(x >> 40) % 6];
    }
    const std::vector<Triple> expected = reference(text);
    ASSERT_GT(expected.size(), 100000u);
    EXPECT_EQ(scanText(text), expected);
    EXPECT_EQ(scanFile(text), expected);
}

// Ends of file and tokens longer than a whole block. The texts of several
// megabytes are made when their case runs, not in every test process.
struct EdgeCase {
    const char* name;
    std::string (*text)();
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class IntPairsFile : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(IntPairsFile, EdgeCases) {
    const std::string text = GetParam().text();
    EXPECT_EQ(scanFile(text), reference(text));
}

std::string zeros() { return std::string(3 << 20, '0'); }

INSTANTIATE_TEST_SUITE_P(
    Cases, IntPairsFile,
    ::testing::Values(EdgeCase{"Empty", [] { return std::string(); }},
                      EdgeCase{"NoFinalNewline", [] { return std::string("1 2\n3 4"); }},
                      EdgeCase{"OnlyBlanks", [] { return std::string(" \n\t\n"); }},
                      EdgeCase{"TokenLongerThanABlock",
                               [] { return "7 " + zeros() + "5\n" + zeros() + " 9"; }},
                      EdgeCase{"PairSplitByABlockEnd",
                               [] { return std::string((1 << 20) - 2, ' ') + "12 34\n"; }}),
    testsupport::CaseName());

struct ErrorCase {
    const char* name;
    std::string (*text)();
    const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class IntPairsFileErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(IntPairsFileErrors, NameTheLine) {
    const ErrorCase& c = GetParam();
    ScratchDir dir;
    dir.write("pairs.txt", c.text());
    try {
        scanIntPairBatchesFile(dir.file("pairs.txt"), [](const PairBatch&) {});
        ADD_FAILURE() << "accepted: " << c.message;
    } catch (const common::Error& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
}

std::string pad() { return std::string((1 << 20) - 3, ' ') + "\n\n"; }  // lines 1 to 3
// `lines`, after two lines of short tokens and before more of them: text whose
// 64-byte chunks hold digits and blanks only but for the bytes of `lines`.
std::string plain(const std::string& lines) {
    return "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28\n1 2\n" +
           lines + "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntPairsFileErrors,
    ::testing::Values(ErrorCase{"NotAnInteger", [] { return pad() + "1 x2\n"; },
                                "line 3: \"x2\" is not an integer"},
                      ErrorCase{"NoPartner", [] { return pad() + "1 2\n3"; },
                                "line 4: the last integer has no partner"},
                      ErrorCase{"OutOfRange", [] { return pad() + "1 123456789012345678\n"; },
                                "line 3: 123456789012345678 is out of range"},
                      ErrorCase{"OutOfRangeLongerThanABlock",
                                [] { return "1 " + std::string(3 << 20, '7') + "\n"; },
                                "is out of range"},
                      ErrorCase{"GarbageLongerThanABlock",
                                [] { return "1 2\n" + std::string(3 << 20, 'z'); },
                                "line 2: \"zzzz"},
                      // The bytes next to the digits and to the blanks, inside text
                      // otherwise made of short tokens and blanks only.
                      ErrorCase{"ColonAfterDigits", [] { return plain("5 23:4\n"); },
                                "line 3: \"23:4\" is not an integer"},
                      ErrorCase{"SlashAfterDigits", [] { return plain("5 23/4\n"); },
                                "line 3: \"23/4\" is not an integer"},
                      ErrorCase{"ByteBeforeTab", [] { return plain("5 23\b4\n"); },
                                "line 3: \"23?4\" is not an integer"},
                      ErrorCase{"ByteAfterCarriageReturn", [] { return plain("5 23\0164\n"); },
                                "line 3: \"23?4\" is not an integer"},
                      ErrorCase{"ByteAfterBlank", [] { return plain("5 23!4\n"); },
                                "line 3: \"23!4\" is not an integer"},
                      ErrorCase{"ByteBeforeBlank", [] { return plain("5 23\0374\n"); },
                                "line 3: \"23?4\" is not an integer"}),
    testsupport::CaseName());

}  // namespace
}  // namespace coretruss

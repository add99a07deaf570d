#include "common/csr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using Rows = std::vector<std::vector<int>>;

Rows rowsOf(const common::Csr<int>& rows) {
    Rows out;
    for (size_t r = 0; r < rows.size(); ++r) out.emplace_back(rows[r].begin(), rows[r].end());
    return out;
}

// Rows filled as unordered multisets come out sorted with one copy of each
// value; packing rows down must not let a row read a value its predecessor
// moved, nor a repeat survive across a row boundary being taken for a repeat.
TEST(CsrBuilder, SortedUniqueRowsAreAscendingWithoutRepeats) {
    struct Case {
        const char* name;
        size_t rows;
        std::vector<std::pair<size_t, int>> entries;  // (row, value) in fill order
        Rows expected;
    };
    const Case cases[] = {
        {"no rows", 0, {}, {}},
        {"only empty rows", 2, {}, {{}, {}}},
        {"one row, all repeats", 1, {{0, 7}, {0, 7}, {0, 7}}, {{7}}},
        {"unsorted with repeats", 1, {{0, 5}, {0, 1}, {0, 5}, {0, 3}, {0, 1}}, {{1, 3, 5}}},
        {"same value ending one row and starting the next",
         3,
         {{0, 2}, {0, 4}, {0, 4}, {1, 4}, {1, 4}, {1, 9}, {2, 4}},
         {{2, 4}, {4, 9}, {4}}},
        {"empty rows between packed rows",
         4,
         {{3, 8}, {0, 6}, {3, 1}, {0, 6}, {3, 8}},
         {{6}, {}, {}, {1, 8}}},
    };
    for (const Case& c : cases) {
        common::CsrBuilder<int> builder(c.rows);
        for (auto [row, value] : c.entries) builder.count(row);
        builder.startFill();
        for (auto [row, value] : c.entries) builder.fill(row, value);
        const common::Csr<int> built = builder.finishSortedUnique();
        EXPECT_EQ(built.size(), c.rows) << c.name;
        EXPECT_EQ(rowsOf(built), c.expected) << c.name;
        size_t total = 0;
        for (const auto& row : c.expected) total += row.size();
        EXPECT_EQ(built.values().size(), total) << c.name;
        EXPECT_EQ(built.offsets().back(), total) << c.name;
    }
}

// Lists with narrow offsets and unset values (the graph loaders' kind) keep
// the first value per key in fill order; a key seen in an earlier row still
// counts as new in the next, and every kept value is reported once.
TEST(CsrBuilder, KeepFirstPerKeyKeepsFillOrderPerRow) {
    using Builder = common::CsrBuilder<int, uint32_t, common::UnsetOnGrow<int>>;
    struct Case {
        const char* name;
        size_t rows;
        std::vector<std::pair<size_t, int>> entries;  // (row, value) in fill order
        Rows expected;
    };
    const Case cases[] = {
        {"no rows", 0, {}, {}},
        {"no repeats", 2, {{1, 3}, {0, 2}, {1, 0}}, {{2}, {3, 0}}},
        {"repeats after the first, order kept",
         1,
         {{0, 4}, {0, 1}, {0, 4}, {0, 0}, {0, 1}},
         {{4, 1, 0}}},
        {"same key in consecutive rows", 3, {{0, 2}, {1, 2}, {1, 2}, {2, 2}}, {{2}, {2}, {2}}},
        {"empty rows between", 4, {{3, 1}, {0, 3}, {3, 1}, {0, 3}}, {{3}, {}, {}, {1}}},
    };
    for (const Case& c : cases) {
        Builder builder(c.rows);
        for (auto [row, value] : c.entries) builder.count(row);
        builder.startFill();
        for (auto [row, value] : c.entries) builder.fill(row, value);
        Rows seen(c.rows);
        const size_t kept = builder.keepFirstPerKey(
            10, [](int v) { return v; }, [&](size_t row, int v) { seen[row].push_back(v); });
        const auto built = builder.finish();
        Rows got;
        for (size_t r = 0; r < built.size(); ++r)
            got.emplace_back(built[r].begin(), built[r].end());
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(seen, c.expected) << c.name;
        EXPECT_EQ(kept, built.values().size()) << c.name;
        EXPECT_EQ(built.offsets().back(), kept) << c.name;
    }
}

}  // namespace

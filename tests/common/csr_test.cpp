#include "common/csr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/rows.h"

namespace {

using testsupport::countAndFill;
using testsupport::csrOf;
using testsupport::Entries;
using testsupport::Rows;
using testsupport::rowsOf;

// Rows built from entries given one by one, and the rows that must come out.
struct BuildCase {
    const char* name;
    size_t rows;
    Entries entries;
    Rows expected;
};

// The builder against the rows it is given entry by entry: every entry is
// counted, then filled, in the order of `entries` (row, value), so rows come
// out in fill order whatever order the rows are visited in.
TEST(CsrBuilder, RowsHoldTheirEntriesInFillOrder) {
    const BuildCase cases[] = {
        {"no rows", 0, {}, {}},
        {"only empty rows", 3, {}, {{}, {}, {}}},
        {"rows visited out of order", 3, {{2, 5}, {0, 1}, {2, 4}, {0, 3}}, {{1, 3}, {}, {5, 4}}},
        {"empty first and last rows", 4, {{1, 7}, {2, 8}, {1, 9}}, {{}, {7, 9}, {8}, {}}},
        {"one long row", 2, {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}, {{}, {1, 2, 3, 4, 5}}},
    };
    for (const BuildCase& c : cases) {
        common::CsrBuilder<int> builder(c.rows);
        countAndFill(builder, c.entries);
        const common::Csr<int> built = builder.finish();
        EXPECT_EQ(built.size(), c.rows) << c.name;
        EXPECT_EQ(rowsOf(built), c.expected) << c.name;
        EXPECT_EQ(built.values().size(), c.entries.size()) << c.name;
        EXPECT_EQ(built.offsets().size(), c.rows + 1) << c.name;
        // The same rows appended one by one make an equal container.
        EXPECT_EQ(built, csrOf(c.expected)) << c.name;
    }
}

// Rows filled as unordered multisets come out sorted with one copy of each
// value; packing rows down must not let a row read a value its predecessor
// moved, nor a repeat survive across a row boundary being taken for a repeat.
TEST(CsrBuilder, SortedUniqueRowsAreAscendingWithoutRepeats) {
    const BuildCase cases[] = {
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
    for (const BuildCase& c : cases) {
        common::CsrBuilder<int> builder(c.rows);
        countAndFill(builder, c.entries);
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
    const BuildCase cases[] = {
        {"no rows", 0, {}, {}},
        {"no repeats", 2, {{1, 3}, {0, 2}, {1, 0}}, {{2}, {3, 0}}},
        {"repeats after the first, order kept",
         1,
         {{0, 4}, {0, 1}, {0, 4}, {0, 0}, {0, 1}},
         {{4, 1, 0}}},
        {"same key in consecutive rows", 3, {{0, 2}, {1, 2}, {1, 2}, {2, 2}}, {{2}, {2}, {2}}},
        {"empty rows between", 4, {{3, 1}, {0, 3}, {3, 1}, {0, 3}}, {{3}, {}, {}, {1}}},
    };
    for (const BuildCase& c : cases) {
        Builder builder(c.rows);
        countAndFill(builder, c.entries);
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

TEST(Csr, AppendedRowsStayAsStoredThroughGrowthAndShrink) {
    common::Csr<int> rows = {{4}, {}};
    std::vector<int> row;
    for (int i = 0; i < 1000; ++i) {
        row.assign(static_cast<size_t>(i % 4), i);
        rows.appendRow(row);
    }
    rows.shrink();
    ASSERT_EQ(rows.size(), 1002u);
    EXPECT_EQ(rowsOf(rows)[0], std::vector<int>{4});
    EXPECT_TRUE(rows[1].empty());
    for (int i = 0; i < 1000; ++i) {
        const size_t r = static_cast<size_t>(i) + 2;
        ASSERT_EQ(rows.rowSize(r), static_cast<size_t>(i % 4)) << i;
        for (int x : rows[r]) ASSERT_EQ(x, i);
    }
    EXPECT_EQ(rows.heapBytes(), rows.offsets().size() * sizeof(size_t) + rows.values().size() * 4);
    rows.clear();
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(rows, common::Csr<int>());
}

}  // namespace

#include "common/csr.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "graph_fixture.h"

namespace {

// The builder against the rows it is given entry by entry: every entry is
// counted, then filled, in the order of `entries` (row, value), so rows come
// out in fill order whatever order the rows are visited in.
TEST(CsrBuilder, RowsHoldTheirEntriesInFillOrder) {
    struct Case {
        const char* name;
        size_t rows;
        std::vector<std::pair<size_t, int>> entries;
        Rows expected;
    };
    const Case cases[] = {
        {"no rows", 0, {}, {}},
        {"only empty rows", 3, {}, {{}, {}, {}}},
        {"rows visited out of order", 3, {{2, 5}, {0, 1}, {2, 4}, {0, 3}}, {{1, 3}, {}, {5, 4}}},
        {"empty first and last rows", 4, {{1, 7}, {2, 8}, {1, 9}}, {{}, {7, 9}, {8}, {}}},
        {"one long row", 2, {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}, {{}, {1, 2, 3, 4, 5}}},
    };
    for (const Case& c : cases) {
        common::CsrBuilder<int> builder(c.rows);
        for (auto [row, value] : c.entries) builder.count(row);
        builder.startFill();
        for (auto [row, value] : c.entries) builder.fill(row, value);
        const common::Csr<int> built = builder.finish();
        EXPECT_EQ(built.size(), c.rows) << c.name;
        EXPECT_EQ(rowsOf(built), c.expected) << c.name;
        EXPECT_EQ(built.values().size(), c.entries.size()) << c.name;
        EXPECT_EQ(built.offsets().size(), c.rows + 1) << c.name;
        // The same rows appended one by one make an equal container.
        EXPECT_EQ(built, csrOf(c.expected)) << c.name;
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

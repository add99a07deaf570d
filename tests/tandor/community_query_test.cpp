// Mode q: the community query with node sets, its query files and its run.
//
// The small graphs are indexed by mode "t"; the golden networks' indexes are
// read as stored. Without k the answer must be the index query's, turned into
// node sets; with k it must be the k-clique communities that a union of
// cliques sharing k - 1 nodes gives, holding every query node.
#include "tandor/community_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "graph_fixture.h"
#include "tandor/index_files.h"
#include "tandor/index_query.h"
#include "tandor/query_file.h"
#include "tandor/tandor.h"
#include "tests/support/capture.h"
#include "tests/support/case_name.h"

using namespace tandor;

namespace {

using Community = std::pair<int, std::vector<int>>;  // k, nodes ascending
using Answer = std::vector<Community>;

// Keeps the order in which the communities were found, so a comparison of two answers also checks
// their order.
Answer asPairs(const Communities& found) {
    Answer out;
    for (size_t i = 0; i < found.size(); ++i) {
        const std::span<const int> nodes = found.nodesOf(i);
        out.emplace_back(found.k[i], std::vector<int>(nodes.begin(), nodes.end()));
    }
    return out;
}

// The end is left out: range(0, 10) gives 0 to 9. It needs from <= to, since a negative difference
// would turn into a huge size.
std::vector<int> range(int from, int to) {
    std::vector<int> v(static_cast<size_t>(to - from));
    std::iota(v.begin(), v.end(), from);
    return v;
}

// The index mode "t" builds for a graph given inline.
OatIndex indexOf(int n, const EdgeList& edges) {
    ScratchDir d;
    d.writeGraph(n, edges);
    // Runs the real index build on the scratch folder and takes its printed output away from the
    // test log; loadIndex then reads the files from that same folder.
    testsupport::capture([&] { Tandor().buildOAT(d.dir()); });
    return loadIndex(d.dir());
}

// Two 4-cliques sharing node 0 ({0,1,2,3}, {0,4,5,6}), a triangle {6,7,8} on
// the second, an edge {8,9} and the isolated node 10. k = 4: the two
// 4-cliques; k = 3: those and the triangle; k = 2: nodes 0 to 9.
const OatIndex& sharedNode() {
    // Built at the first call and kept until the program ends, so the cases share one index and
    // the returned reference stays valid.
    static const OatIndex index = indexOf(11, {{0, 1},
                                               {0, 2},
                                               {0, 3},
                                               {1, 2},
                                               {1, 3},
                                               {2, 3},
                                               {0, 4},
                                               {0, 5},
                                               {0, 6},
                                               {4, 5},
                                               {4, 6},
                                               {5, 6},
                                               {6, 7},
                                               {6, 8},
                                               {7, 8},
                                               {8, 9}});
    return index;
}

// A 70-clique on nodes 0..69 and the edge {69, 70}: queries of more than 64 nodes.
const OatIndex& bigClique() {
    static const OatIndex index = [] {
        // The clique adds 70 * 69 / 2 = 2415 edges to the one given here. Node 70 hangs on node 69
        // alone, so it joins the others only at k = 2.
        EdgeList edges{{69, 70}};
        for (int u = 0; u < 70; ++u)
            for (int v = u + 1; v < 70; ++v) edges.emplace_back(u, v);
        return indexOf(71, edges);
    }();
    return index;
}

struct Case {
    const char* name;
    // A function, not an index: listing the cases builds nothing, and the index is made when the
    // first test that uses it runs.
    const OatIndex& (*index)();
    std::vector<int> query;
    // 0 stands for no k, which asks for the communities of highest k that hold the query; another
    // value asks for the communities at just that k.
    int k;
    Answer answer;
};

// gtest finds this overload through the type of its argument and prints the case name in place of
// the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Node 10 is missing on purpose: it has no edge, so it belongs to no community even at k = 2.
const std::vector<int> kAllTen = range(0, 10);

class CommunityQueryOf : public testing::TestWithParam<Case> {};

TEST_P(CommunityQueryOf, AnswersOfTheSmallGraphs) {
    const Case& c = GetParam();
    CommunityQuery query(c.index());
    EXPECT_EQ(asPairs(query.find(c.query, c.k)), c.answer);
}

// Cliques join at k when they share k - 1 nodes. {0,1,2,3} and {0,4,5,6} share only node 0, so at
// k = 3, which needs 2 shared nodes, they stay apart, and at k = 2 they merge. Nodes 1 and 4
// therefore first meet at 2. Node 9 lies only in the edge {8,9}, which shares one node with the
// triangle, so its answer is the whole level of ten nodes and not the edge.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommunityQueryOf,
    testing::Values(
        Case{"no k, two level tops share their smallest node",
             sharedNode,
             {0},
             0,
             {{4, {0, 1, 2, 3}}, {4, {0, 4, 5, 6}}}},
        Case{"no k, the cliques meet at k 2", sharedNode, {1, 4}, 0, {{2, kAllTen}}},
        Case{"no k, a triangle", sharedNode, {7}, 0, {{3, {6, 7, 8}}}},
        Case{"no k, an edge passes to its level", sharedNode, {9}, 0, {{2, kAllTen}}},
        Case{"no k, a lone node is no community", sharedNode, {10}, 0, {}},
        Case{"no k, a lone node blocks the others", sharedNode, {3, 10}, 0, {}},
        Case{"k, overlapping communities",
             sharedNode,
             {0},
             3,
             {{3, {0, 1, 2, 3}}, {3, {0, 4, 5, 6}}}},
        Case{"k, node in two", sharedNode, {6}, 3, {{3, {0, 4, 5, 6}}, {3, {6, 7, 8}}}},
        Case{"k, no community holds both", sharedNode, {1, 4}, 3, {}},
        Case{"k, all at 2", sharedNode, {1, 9}, 2, {{2, kAllTen}}},
        Case{"k above the node's cliques", sharedNode, {7}, 4, {}},
        Case{"k above every clique", sharedNode, {0}, 5, {}},
        Case{"k, a lone node", sharedNode, {10}, 2, {}},
        Case{"k, no node: every community",
             sharedNode,
             {},
             3,
             {{3, {0, 1, 2, 3}}, {3, {0, 4, 5, 6}}, {3, {6, 7, 8}}}},
        Case{"no k, 70 nodes of one clique", bigClique, range(0, 70), 0, {{70, range(0, 70)}}},
        // Ordinals 64 and beyond, and those 32 apart, stay apart: node 70 is
        // ordinal 68, which shares a 32-bit mask bit with node 6.
        Case{"no k, 69 nodes, the last outside the clique",
             bigClique,
             range(2, 71),
             0,
             {{2, range(0, 71)}}},
        Case{"k, 69 nodes, the last outside the clique", bigClique, range(2, 71), 3, {}},
        Case{"k, 70 nodes of one clique", bigClique, range(0, 70), 70, {{70, range(0, 70)}}}),
    testsupport::CaseName());

TEST(CommunityQuery, RepeatedQueriesOnOneObjectAgreeWithFreshOnes) {
    // The first two queries come again at the end, after others with and without k and one without
    // nodes, so anything a query leaves behind in the shared object would show as a different
    // answer.
    const std::vector<std::pair<std::vector<int>, int>> queries = {
        {{0}, 0}, {{6}, 3}, {{1, 9}, 2}, {{0}, 3}, {{7}, 0}, {{}, 3}, {{0}, 0}, {{6}, 3}};
    CommunityQuery shared(sharedNode());
    for (const auto& [q, k] : queries) {
        CommunityQuery fresh(sharedNode());
        EXPECT_EQ(asPairs(shared.find(q, k)), asPairs(fresh.find(q, k)));
    }
}

// The node sets are read down the child links: an inner node must have two
// children below it that name it as their parent, or the walk could leave
// the tree or go round in it.
TEST(CommunityQuery, RefusesBrokenChildLinks) {
    // In these initialisers the first number is the parent and the last two are the children. In
    // the third case the inner node is sound, but leaf 1 names 3 as its parent while node 2 claims
    // it as a child.
    const struct {
        const char* name;
        OATNode second;  // leaf 1
        OATNode inner;   // node 2
        const char* message;
    } cases[] = {
        {"no right child", {2, 1, 1, -1, -1}, {3, 1, 0, 0, -1}, "tree node 2 has child -1"},
        {"itself as a child", {2, 1, 1, -1, -1}, {3, 1, 0, 2, 1}, "tree node 2 has child 2"},
        {"a child naming another parent",
         {3, 1, 0, -1, -1},
         {3, 1, 0, 0, 1},
         "tree node 2 has child 1"},
    };
    for (const auto& c : cases) {
        // A tree made by hand: leaves 0 and 1 are the two cliques, node 2 is the inner node under
        // test and node 3 stands above it.
        OatIndex index;
        index.path = "mem/";
        index.cliques = {{0, 1}, {1, 2}};
        index.node2clique = cliquesOfNodes(index.cliques, 3);
        index.num = 2;
        index.index = 3;
        index.nodes = {{2, 1, 1, -1, -1}, c.second, c.inner, {-1, 0, -1, -1, -1}};
        try {
            // The constructor itself has to throw; no query is run, so the links are checked
            // before any walk can follow them.
            CommunityQuery query(index);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const common::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
}

// The node set of the cliques below tree node x.
std::vector<int> nodesBelow(const OatIndex& index, int x) {
    std::set<int> nodes;
    // The order of the visits does not matter, because the set merges nodes shared by several
    // cliques and keeps them ascending.
    std::vector<int> stack{x};
    while (!stack.empty()) {
        const int y = stack.back();
        stack.pop_back();
        // Tree numbers below num are leaves and double as clique rows. The other nodes must have
        // two valid children, as both are pushed unchecked.
        if (y < index.num) {
            nodes.insert(index.cliques[y].begin(), index.cliques[y].end());
            continue;
        }
        stack.push_back(index.nodes[y].lChild);
        stack.push_back(index.nodes[y].rChild);
    }
    return {nodes.begin(), nodes.end()};
}

// The k-clique communities of the index's cliques holding every query node,
// from scratch: cliques of at least k nodes joined when they share k - 1.
Answer unionOfCliques(const OatIndex& index, const std::vector<int>& query, int k) {
    const int c = index.num;
    std::vector<int> link(static_cast<size_t>(c));
    std::iota(link.begin(), link.end(), 0);
    // Finds the representative of a group and shortens the path on the way by pointing each
    // visited entry at its grandparent.
    auto top = [&](int x) {
        while (link[x] != x) x = link[x] = link[link[x]];
        return x;
    };
    for (int a = 0; a < c; ++a) {
        // Cliques below k nodes take no part. With c cliques up to c * (c - 1) / 2 pairs are
        // compared, which limits this reference to small networks.
        if (static_cast<int>(index.cliques.rowSize(a)) < k) continue;
        for (int b = a + 1; b < c; ++b) {
            if (static_cast<int>(index.cliques.rowSize(b)) < k) continue;
            const std::span<const int> x = index.cliques[a], y = index.cliques[b];
            std::vector<int> shared;
            // set_intersection needs both rows ascending, as the index holds them.
            std::set_intersection(x.begin(), x.end(), y.begin(), y.end(),
                                  std::back_inserter(shared));
            // For k = 3, two cliques with the common nodes {4, 5} are joined, and two with only
            // node 4 in common are not. Joining the representatives, not a and b themselves, keeps
            // earlier unions intact.
            if (static_cast<int>(shared.size()) >= k - 1) link[top(a)] = top(b);
        }
    }
    std::vector<std::set<int>> groups(static_cast<size_t>(c));
    // The size test is needed again: a clique that is too small is still its own representative
    // and would otherwise appear as a community.
    for (int a = 0; a < c; ++a)
        if (static_cast<int>(index.cliques.rowSize(a)) >= k)
            groups[top(a)].insert(index.cliques[a].begin(), index.cliques[a].end());
    Answer out;
    // Groups are stored at the number of their representative, so many places stay empty. They
    // must be skipped by name, since all_of is true for a query without nodes.
    for (const std::set<int>& g : groups)
        if (!g.empty() &&
            std::all_of(query.begin(), query.end(), [&](int v) { return g.count(v); }))
            out.emplace_back(k, std::vector<int>(g.begin(), g.end()));
    // Groups come in the order of their representatives, which depends on the unions. With k equal
    // throughout, this sorts by node list, the order find is held to.
    std::sort(out.begin(), out.end());
    return out;
}

// Queries of 1 to 40 nodes met along a walk through cliques, so that many
// answers are not empty, and some with a node drawn at random.
std::vector<std::vector<int>> walkQueries(const OatIndex& index, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::vector<int>> queries;
    // 8 sizes with 12 queries each give 96 queries per network, on both sides of the limit of 32
    // nodes used in the test below.
    for (int size : {1, 2, 3, 5, 10, 20, 33, 40}) {
        for (int i = 0; i < 12; ++i) {
            std::set<int> q;
            int c = static_cast<int>(rng() % index.cliques.size());
            // The step limit ends walks that cannot reach their size: karate has 34 nodes, so a
            // query of 40 stops after 2000 steps with what it has met.
            for (int steps = 0; static_cast<int>(q.size()) < size && steps < 50 * size; ++steps) {
                const std::span<const int> clique = index.cliques[c];
                const int v = clique[rng() % clique.size()];
                q.insert(v);
                // Never empty, because v was just taken from a clique; moving to any clique that
                // holds v keeps the walk within connected nodes.
                const std::span<const int> next = index.node2clique[v];
                c = next[rng() % next.size()];
            }
            // About one query in six gets a node from anywhere, which may lie far from the rest or
            // be in the query already.
            if (rng() % 6 == 0) q.insert(static_cast<int>(rng() % index.nodeCount()));
            queries.emplace_back(q.begin(), q.end());
        }
    }
    return queries;
}

class GoldenCommunities : public testing::TestWithParam<const char*> {};

TEST_P(GoldenCommunities, AgreeWithTheIndexQueryAndTheUnionOfCliques) {
    const OatIndex index =
        loadIndex(std::string(SUITE_TEST_DATA) + "/golden/" + GetParam() + "/expected/tandor-t/");
    CommunityQuery query(index);
    IndexQuery indexQuery(index);
    // The loop over k goes one past this size, where no clique is large enough and both sides must
    // give an empty answer.
    int largest = 0;
    for (size_t c = 0; c < index.cliques.size(); ++c)
        largest = std::max(largest, static_cast<int>(index.cliques.rowSize(c)));
    size_t nonEmpty = 0;
    for (const std::vector<int>& q : walkQueries(index, 11)) {
        std::string shown;
        for (int v : q) shown += std::to_string(v) + " ";
        // Queries of more than 32 nodes skip the index query and are checked by the loop over k
        // alone.
        if (q.size() <= 32) {
            Answer expected;
            // The weight of a tree node is one below its k, the number of nodes that neighbouring
            // cliques share: weight 3 means k = 4.
            for (int x : indexQuery.queryProcess(std::set<int>(q.begin(), q.end())))
                expected.emplace_back(index.nodes[x].weight + 1, nodesBelow(index, x));
            Answer got = asPairs(query.find(q, 0));
            // Both sides are sorted to compare only the content; the order that find promises is
            // checked separately on the unsorted answer.
            std::sort(expected.begin(), expected.end());
            Answer sorted = got;
            std::sort(sorted.begin(), sorted.end());
            ASSERT_EQ(sorted, expected) << "query " << shown;
            ASSERT_TRUE(std::is_sorted(got.begin(), got.end(),
                                       [](const Community& a, const Community& b) {
                                           // Higher k comes first, then the smaller node list: at
                                           // k = 4, {8, 30, 32, 33} stands before {23, 29, 32,
                                           // 33}.
                                           return a.first != b.first ? a.first > b.first
                                                                     : a.second < b.second;
                                       }))
                << "query " << shown;
        }
        for (int k = 2; k <= largest + 1; ++k) {
            const Answer got = asPairs(query.find(q, k));
            ASSERT_EQ(got, unionOfCliques(index, q, k)) << "query " << shown << "k " << k;
            nonEmpty += !got.empty();
        }
    }
    // Two empty answers agree trivially, so a minimum of answers with content shows that the
    // comparison tested something.
    EXPECT_GT(nonEmpty, 100u);
}

// power has some 6,000 cliques: its pairwise reference takes too long here;
// the stored networkx answers cover it.
INSTANTIATE_TEST_SUITE_P(Nets, GoldenCommunities,
                         testing::Values("karate", "dolphins", "football", "lesmis"),
                         [](const testing::TestParamInfo<const char*>& test) {
                             // The name becomes part of the test name, where gtest takes only
                             // letters, digits and underscores.
                             return std::string(test.param);
                         });

struct FileCase {
    const char* name;
    const char* text;
    // Each entry holds the line number, k with 0 for none, and the node ids in ascending order.
    std::vector<QueryLine> queries;  // when no error
    const char* error;               // a fragment of the message, or nullptr
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class QueryFileOf : public testing::TestWithParam<FileCase> {};

TEST_P(QueryFileOf, ReadsOrNamesTheLine) {
    const FileCase& c = GetParam();
    ScratchDir d;
    d.write("q.txt", c.text);
    try {
        const std::vector<QueryLine> got = readQueryFile(d.file("q.txt"));
        EXPECT_EQ(c.error, nullptr) << "accepted";
        EXPECT_TRUE(got == c.queries);
    } catch (const common::Error& e) {
        // Stops the test when an error was not expected, because the next line must not search for
        // a null pointer.
        ASSERT_NE(c.error, nullptr) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("q.txt"), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QueryFileOf,
    testing::Values(
        FileCase{"one id a line, as query1.txt", "5\n7\n", {{1, 0, {5}}, {2, 0, {7}}}, nullptr},
        FileCase{"ids with trailing blanks, as mode g writes them",
                 "3 1 \n2 2 \n",
                 {{1, 0, {1, 3}}, {2, 0, {2}}},
                 nullptr},
        FileCase{"k, tabs, a carriage return, comments and blank lines",
                 "# q\n\n  \nk=3\t4\t1\r\n\t# x\n9",
                 {{4, 3, {1, 4}}, {6, 0, {9}}},
                 nullptr},
        FileCase{"k alone", "k=2\n", {{1, 2, {}}}, nullptr},
        FileCase{"empty file", "", {}, nullptr},
        FileCase{"a word", "1 2\n3 x\n", {}, "line 2: \"x\" is not a node id"},
        FileCase{"k not first", "1 k=3\n", {}, "line 1: \"k=3\" is not a node id"},
        FileCase{"k below 2", "k=1 4\n", {}, "line 1: k=1: k must be at least 2"},
        FileCase{"k not a number", "\nk=two 4\n", {}, "line 2: \"k=two\": k is not an integer"},
        FileCase{"an id past 32 bits", "4294967296\n", {}, "is not a node id"}),
    testsupport::CaseName());

TEST(QueryFile, MissingFileIsNamed) {
    try {
        readQueryFile("/nonexistent/q.txt");
        ADD_FAILURE() << "accepted";
    } catch (const common::Error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot open /nonexistent/q.txt"), std::string::npos)
            << e.what();
    }
}

// A data folder with the karate index built by mode "t" (34 nodes).
struct KarateDir : ScratchDir {
    // The run writes its report into the data folder, so it works on a copy and the stored files
    // stay as they are.
    KarateDir() {
        const std::string from = std::string(SUITE_TEST_DATA) + "/golden/karate/expected/tandor-t/";
        for (const char* f : {"index.bin", "meta.bin", "mc.bin", "imci.bin", "index.sum"})
            write(f, readPath(from + f));
    }
};

TEST(RunCommunityQuery, PrintsLinesSummaryAndReport) {
    KarateDir d;
    d.write("q.txt", "# two queries and one without answer\n33\nk=5 0 1\n\nk=3 9 16\n");
    d.write("cpm_query.csv", "an older report\n");
    const testsupport::Captured o =
        testsupport::capture([&] { Tandor().runCommunityQuery(d.dir(), d.file("q.txt")); });
    const std::string all =
        "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 "
        "26 27 28 29 30 31 32 33";
    // The columns are query, k, number of nodes and the nodes. A query without k lists every level
    // that applies, from k 4 down to 2, and one without an answer still gets a line with zeros.
    EXPECT_EQ(o.out,
              "1\t4\t4\t8 30 32 33\n"
              "1\t4\t4\t23 29 32 33\n"
              "1\t3\t25\t0 1 2 3 7 8 12 13 14 15 17 18 19 20 21 22 23 26 27 28 29 30 31 32 33\n"
              "1\t2\t34\t" +
                  all +
                  "\n"
                  "2\t5\t6\t0 1 2 3 7 13\n"
                  "3\t0\t0\t\n");
    // Times differ from run to run, so they are matched as digits only. The 5 communities are 4 +
    // 1 + 0.
    EXPECT_TRUE(
        std::regex_match(o.err, std::regex("3 queries, 5 communities; time per query: median "
                                           "[0-9]+ ns, mean [0-9]+ ns\n")))
        << o.err;
    // regex_match covers the whole text, so a remainder of the older report would fail. The field
    // for k stays blank when none was asked, as in 1,1,,4,4.
    EXPECT_TRUE(std::regex_match(
        d.read("cpm_query.csv"),
        std::regex("query,query size,k asked,communities found,largest k found,time\\(ns\\)\n"
                   "1,1,,4,4,[0-9]+\n2,2,5,1,5,[0-9]+\n3,2,3,0,0,[0-9]+\n")))
        << d.read("cpm_query.csv");
}

TEST(RunCommunityQuery, BadInputPrintsNothingAndKeepsTheReport) {
    // Two of the cases begin with a valid query, so the empty output below shows that the whole
    // file is checked before the first answer is printed. The index holds nodes 0 to 33, which
    // makes 34 the first id outside.
    const struct {
        const char* name;
        const char* text;
        const char* message;
    } cases[] = {
        {"node outside the index", "1\n2 34\n",
         "line 2: node 34 is outside the index of .*, which holds 34 nodes"},
        {"negative node", "-1\n", "line 1: node -1 is outside the index"},
        {"not an id", "1\n\n1.5\n", "line 3: \"1.5\" is not a node id"},
        {"k below 2", "k=0 1\n", "line 1: k=0: k must be at least 2"},
    };
    for (const auto& c : cases) {
        KarateDir d;
        d.write("q.txt", c.text);
        d.write("cpm_query.csv", "an older report\n");
        // Stays empty if the run accepts the input, and the search for the message then fails with
        // the case name.
        std::string what;
        const testsupport::Captured o = testsupport::capture([&] {
            // Caught inside the captured call, so that capture returns normally and the output can
            // still be examined.
            try {
                Tandor().runCommunityQuery(d.dir(), d.file("q.txt"));
            } catch (const common::Error& e) {
                what = e.what();
            }
        });
        EXPECT_TRUE(std::regex_search(what, std::regex(c.message))) << c.name << ": " << what;
        EXPECT_NE(what.find("q.txt"), std::string::npos) << c.name << ": " << what;
        EXPECT_EQ(o.out, "") << c.name;
        // The report may be replaced only once the input has passed, so a failed run must leave
        // the older one unchanged.
        EXPECT_EQ(d.read("cpm_query.csv"), "an older report\n") << c.name;
    }
}

}  // namespace

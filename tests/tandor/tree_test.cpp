#include <gtest/gtest.h>

#include <cstring>

#include "graph_fixture.h"
#include "tandor/index_files.h"
#include "tandor/index_manifest.h"
#include "tandor/oat_build.h"
#include "tandor/tandor.h"
#include "tests/support/capture.h"

using namespace tandor;

namespace {

using Lists = common::Csr<int>;
using Forest = std::vector<std::vector<std::pair<int, int>>>;

// The lines mode t prints for the tree build.
BuildLines lines;

std::vector<int> asInts(const OATNode& x) {
    return {x.parent, x.weight, x.depth, x.lChild, x.rChild};
}

std::vector<std::vector<int>> allNodes(const OatIndex& index) {
    std::vector<std::vector<int>> out;
    for (const OATNode& x : index.nodes) out.push_back(asInts(x));
    return out;
}

std::string bytesOf(const std::vector<int>& values) {
    std::string out(values.size() * 4, '\0');
    std::memcpy(out.data(), values.data(), out.size());
    return out;
}

// Writes the manifest that matches the index files now in d (a missing file
// counts as empty), so that a load reaches the checks of the files' contents.
void writeManifestOf(const ScratchDir& d) {
    indexsum::Manifest m;
    for (size_t i = 0; i < indexsum::kFiles.size(); ++i) {
        const std::string bytes = d.exists(indexsum::kFiles[i]) ? d.read(indexsum::kFiles[i]) : "";
        std::vector<int> words(bytes.size() / 4);
        if (!words.empty()) std::memcpy(words.data(), bytes.data(), words.size() * 4);
        indexsum::Checksum c;
        c.add(words.data(), words.size());
        m[i] = {bytes.size(), c.value()};
    }
    d.write(indexsum::kManifest, indexsum::format(m));
}

// Builds the tree of `cliques` with `forest` and writes it into d (output
// captured and dropped), then loads what was written.
struct Built {
    Lists cliques;
    Lists node2clique;
    Forest forest;
    OatIndex index;
    Built(const ScratchDir& d, Lists c, Lists n2c, Forest f)
        : cliques(std::move(c)), node2clique(std::move(n2c)), forest(std::move(f)) {
        testsupport::capture(
            [&] { writeIndex(d.dir(), buildOATTree(forest, cliques), cliques, node2clique); });
        index = loadIndex(d.dir());
    }
};

// Writes the loaded `index` into a new folder: each of the four index files
// must come out as the one in `first`.
void expectRewrittenAsIn(const ScratchDir& first, const OatIndex& index) {
    ScratchDir second;
    writeIndex(second.dir(), index);
    for (const char* f : {"index.bin", "meta.bin", "mc.bin", "imci.bin"})
        EXPECT_EQ(first.read(f), second.read(f)) << f;
}

TEST(OATTree, NodesOfTheExamples) {
    struct Case {
        const char* name;
        Lists cliques;
        Lists node2clique;
        Forest forest;
        std::vector<std::vector<int>> nodes;
    };
    const Case cases[] = {
        {"no cliques", {}, {{}, {}}, {{}, {}}, {{-1, 0, -1, -1, -1}}},
        {"one clique",
         {{0, 1, 2}},
         {{0}, {0}, {0}},
         {{}, {}, {}},
         {{1, 2, 0, -1, -1}, {-1, 0, -1, -1, -1}}},
        {"two cliques",
         {{0, 1, 2}, {1, 2, 3}},
         {{0}, {0, 1}, {0, 1}, {1}},
         {{}, {}, {{0, 1}}},
         {{2, 2, 1, -1, -1}, {2, 2, 1, -1, -1}, {3, 2, 0, 0, 1}, {-1, 0, -1, -1, -1}}},
        {"three cliques",
         {{1, 2, 3}, {1, 4, 5}, {1, 6, 7}},
         {{}, {0, 1, 2}, {0}, {0}, {1}, {1}, {2}, {2}},
         {{}, {{0, 1}, {0, 2}}, {}},
         {{3, 2, 2, -1, -1},
          {3, 2, 2, -1, -1},
          {4, 2, 1, -1, -1},
          {4, 1, 1, 0, 1},
          {5, 1, 0, 3, 2},
          {-1, 0, -1, -1, -1}}},
        {"isolated clique beside a pair",
         {{0, 1}, {1, 2}, {3, 4}},
         {{0}, {0, 1}, {1}, {2}, {2}},
         {{}, {{0, 1}}},
         {{3, 1, 1, -1, -1},
          {3, 1, 1, -1, -1},
          {4, 1, 0, -1, -1},
          {4, 1, 0, 0, 1},
          {-1, 0, -1, -1, -1}}},
    };
    for (const Case& c : cases) {
        ScratchDir d;
        Built b(d, c.cliques, c.node2clique, c.forest);
        EXPECT_EQ(allNodes(b.index), c.nodes) << c.name;
        EXPECT_EQ(b.index.index, static_cast<int>(c.nodes.size()) - 1) << c.name;
        EXPECT_EQ(b.index.num, static_cast<int>(c.cliques.size())) << c.name;
    }
}

TEST(OATTree, PrintsItsLinesInOrder) {
    ScratchDir d;
    Lists cliques = {{0, 1, 2}, {1, 2, 3}};
    Lists node2clique = {{0}, {0, 1}, {0, 1}, {1}};
    Forest forest = {{}, {}, {{0, 1}}};
    const testsupport::Captured shown = testsupport::capture([&] {
        writeIndex(d.dir(), buildTree(forest, cliques, node2clique, lines), cliques, node2clique);
    });
    EXPECT_EQ(shown.err, "finish building\n");
    const std::string& out = shown.out;
    // 4 x 6 clique entries + 4 x 6 list entries + 20 x 3 nodes = 108 bytes.
    EXPECT_TRUE(out.starts_with("Building OAT Tree\noat processing time, ")) << out;
    EXPECT_TRUE(out.ends_with(" us\nmemory size: 0.000108 M\n")) << out;
}

TEST(IndexFiles, BytesOfTheTwoCliqueExample) {
    ScratchDir d;
    Built b(d, {{0, 1, 2}, {1, 2, 3}}, {{0}, {0, 1}, {0, 1}, {1}}, {{}, {}, {{0, 1}}});
    EXPECT_EQ(d.read("index.bin"),
              bytesOf({4, 2, 2, 1, -1, -1, 2, 2, 1, -1, -1, 3, 2, 0, 0, 1, -1, 0, -1, -1, -1}));
    EXPECT_EQ(d.read("meta.bin"), bytesOf({2, 3}));
    EXPECT_EQ(d.read("mc.bin"), bytesOf({2, 3, 0, 1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(d.read("imci.bin"), bytesOf({4, 1, 0, 2, 0, 1, 2, 0, 1, 1, 1}));
    // The first record as the hexadecimal dump shows it.
    EXPECT_EQ(d.read("index.bin").substr(0, 8), std::string("\x04\0\0\0\x02\0\0\0", 8));

    const OatIndex loaded = loadIndex(d.dir());
    EXPECT_EQ(loaded.num, 2);
    EXPECT_EQ(loaded.index, 3);
    EXPECT_EQ(allNodes(loaded), allNodes(b.index));
    EXPECT_EQ(loaded.cliques, b.cliques);
    EXPECT_EQ(loaded.node2clique, b.node2clique);
}

TEST(IndexFiles, EmptyBuild) {
    ScratchDir d;
    Built b(d, {}, {{}, {}, {}}, {});
    EXPECT_EQ(d.read("index.bin"), bytesOf({1, -1, 0, -1, -1, -1}));
    EXPECT_EQ(d.read("meta.bin"), bytesOf({0, 0}));
    EXPECT_EQ(d.read("mc.bin"), bytesOf({0}));
    EXPECT_EQ(d.read("imci.bin"), bytesOf({3, 0, 0, 0}));
}

TEST(IndexFiles, WriteLoadWriteGivesIdenticalBytes) {
    ScratchDir first;
    for (const char* f : {"graph.meta", "graph.e"})
        first.write(f, ScratchDir::readPath(std::string(SUITE_TEST_DATA) + "/data/polbooks/" + f));
    testsupport::capture([&] { Tandor().buildOAT(first.dir()); });
    for (const char* f : {"index.bin", "meta.bin", "mc.bin", "imci.bin"})
        EXPECT_GT(first.read(f).size(), 4u) << f;
    expectRewrittenAsIn(first, loadIndex(first.dir()));
}

// Files of several read chunks (a path of 40,000 nodes: 39,999 cliques,
// some 400,000 words in index.bin): rows cross chunk ends, the node records
// are read in one long run, and damage far from the start is still reported
// as a mismatch with the manifest, or, with a matching manifest, by what it breaks.
TEST(IndexFiles, LargeFilesLoadWholeAndDamageFarInIsFound) {
    ScratchDir first;
    EdgeList path;
    for (int v = 0; v + 1 < 40000; ++v) path.emplace_back(v, v + 1);
    first.writeGraph(40000, path);
    testsupport::capture([&] { Tandor().buildOAT(first.dir()); });
    {
        const OatIndex loaded = loadIndex(first.dir());
        EXPECT_EQ(loaded.cliques.size(), 39999u);
        EXPECT_EQ(rowsOf(loaded.cliques)[39998], (std::vector<int>{39998, 39999}));
        expectRewrittenAsIn(first, loaded);
    }
    struct Case {
        const char* name;
        const char* file;
        size_t word;    // the word replaced
        int value;      // by this value
        bool manifest;  // the manifest is rewritten to match
        const char* fragment;
    };
    const Case cases[] = {
        {"node record", "index.bin", 300001, 7, false, "does not match"},
        {"clique entry", "mc.bin", 100001, 3, false, "does not match"},
        {"clique entry, manifest matching", "mc.bin", 100001, 3, true, "lacks its clique"},
        {"child link, manifest matching", "index.bin", 300004, 1 << 30, true, "links to"},
    };
    for (const Case& c : cases) {
        ScratchDir d;
        for (const char* f : {"index.bin", "meta.bin", "mc.bin", "imci.bin", "index.sum"})
            d.write(f, first.read(f));
        std::string bytes = d.read(c.file);
        ASSERT_LT(c.word * 4 + 4, bytes.size()) << c.name;
        std::memcpy(bytes.data() + c.word * 4, &c.value, 4);
        d.write(c.file, bytes);
        if (c.manifest) writeManifestOf(d);
        try {
            loadIndex(d.dir());
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const common::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
}

TEST(IndexFiles, ModeTWritesTheNodeListsOfThePath) {
    ScratchDir d;
    d.writeGraph(3, {{0, 1}, {1, 2}});
    const std::string err = testsupport::capture([&] { Tandor().buildOAT(d.dir()); }).err;
    EXPECT_NE(err.find("clique size: 2\n"), std::string::npos) << err;
    EXPECT_EQ(d.read("mc.bin"), bytesOf({2, 2, 0, 1, 2, 1, 2}));
    EXPECT_EQ(d.read("imci.bin"), bytesOf({3, 1, 0, 2, 0, 1, 1, 1}));
}

// Descriptors open in this process.
size_t openDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// Every rejection names the file and leaves nothing loaded and no descriptor
// open (where fatal errors are exceptions, a leak per rejected file adds up).
TEST(IndexFiles, LoadRejectsBrokenIndexes) {
    const std::vector<int> index = {4, 2, 2, 1, -1, -1, 2, 2,  1,  -1, -1,
                                    3, 2, 0, 0, 1,  -1, 0, -1, -1, -1};
    const std::vector<int> meta = {2, 3};
    const std::vector<int> mc = {2, 3, 0, 1, 2, 3, 1, 2, 3};
    const std::vector<int> imci = {4, 1, 0, 2, 0, 1, 2, 0, 1, 1, 1};
    struct Case {
        const char* name;
        const char* file;   // the file replaced
        std::string bytes;  // its new contents; empty: the file is removed
        const char* fragment;
    };
    const Case cases[] = {
        {"missing index", "index.bin", "", "cannot open"},
        {"missing imci", "imci.bin", "", "imci.bin: No such file"},
        {"odd size", "meta.bin", std::string("\x02\0\0\0\x03", 5), "not a multiple of 4"},
        {"truncated nodes", "index.bin", bytesOf({4, 2, 2, 1}), "node count 4 exceeds"},
        {"huge node count", "index.bin", bytesOf({0x7fffffff}), "node count 2147483647 exceeds"},
        {"negative count", "mc.bin", bytesOf({-1}), "negative clique count"},
        {"N is not index + 1", "meta.bin", bytesOf({2, 2}), "do not fit the 4 nodes"},
        {"C differs from num", "mc.bin", bytesOf({1, 3, 0, 1, 2}), "1 cliques, meta.bin says 2"},
        {"list longer than the file", "mc.bin", bytesOf({2, 3, 0, 1, 2, 1000000, 1}),
         "list length 1000000 exceeds"},
        {"clique id out of range", "imci.bin", bytesOf({1, 1, 2}),
         "entry 2 of list 0 out of range"},
        {"child out of range", "index.bin", bytesOf({2, 1, 0, 0, 5, -1, -1, 0, -1, -1, -1}),
         "node 0 links to 5"},
        {"trailing bytes", "meta.bin", bytesOf({2, 3, 0}), "trailing bytes"},
        {"node outside the lists", "mc.bin", bytesOf({2, 3, 0, 1, 2, 3, 1, 2, 9}),
         "node 9 of clique 1 has no node-to-clique list"},
    };
    for (const Case& c : cases) {
        ScratchDir d;
        d.write("index.bin", bytesOf(index));
        d.write("meta.bin", bytesOf(meta));
        d.write("mc.bin", bytesOf(mc));
        d.write("imci.bin", bytesOf(imci));
        if (c.bytes.empty()) {
            std::filesystem::remove(d.dir() + c.file);
        } else {
            d.write(c.file, c.bytes);
        }
        writeManifestOf(d);
        const size_t descriptors = openDescriptors();
        try {
            loadIndex(d.dir());
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const common::Error& e) {
            std::string what = e.what();
            EXPECT_NE(what.find(c.fragment), std::string::npos) << c.name << ": " << what;
            EXPECT_NE(what.find(c.file), std::string::npos) << c.name << ": " << what;
        }
        EXPECT_EQ(openDescriptors(), descriptors) << c.name << ": a descriptor left open";
    }
}

// What an interrupted build can leave: each of the five files either from
// build A or from build B. Both builds have two cliques over four nodes, so
// every count agrees across the files; only the manifest tells them apart.
TEST(IndexFiles, MixedSetsAreRefused) {
    ScratchDir a;
    ScratchDir b;
    Built builtA(a, {{0, 1, 2}, {1, 2, 3}}, {{0}, {0, 1}, {0, 1}, {1}}, {{}, {}, {{0, 1}}});
    Built builtB(b, {{0, 1}, {2, 3}}, {{0}, {0}, {1}, {1}}, {{}, {}});
    const std::vector<std::string> names = {"index.bin", "meta.bin", "mc.bin", "imci.bin",
                                            "index.sum"};
    for (unsigned fromB = 0; fromB < (1u << names.size()); ++fromB) {
        ScratchDir d;
        std::string set;
        for (size_t i = 0; i < names.size(); ++i) {
            const bool b_ = (fromB >> i) & 1;
            d.write(names[i], (b_ ? b : a).read(names[i]));
            set += b_ ? 'B' : 'A';
        }
        const bool whole = fromB == 0 || fromB == (1u << names.size()) - 1;
        try {
            const OatIndex loaded = loadIndex(d.dir());
            EXPECT_TRUE(whole) << set << ": a mixed set loaded";
            EXPECT_EQ(loaded.cliques, (fromB ? builtB : builtA).cliques) << set;
        } catch (const common::Error& e) {
            EXPECT_FALSE(whole) << set << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("the index build was interrupted"),
                      std::string::npos)
                << set << ": " << e.what();
        }
    }
}

TEST(IndexFiles, UnwritableDirectoryLeavesNoFile) {
    ScratchDir d;
    std::string missing = d.dir() + "absent/";
    Lists cliques = {{0, 1}};
    Lists node2clique = {{0}, {0}};
    Forest forest = {{}, {}};
    const BuiltTree tree = buildOATTree(forest, cliques);
    EXPECT_THROW(writeIndex(missing, tree, cliques, node2clique), common::Error);
    EXPECT_FALSE(std::filesystem::exists(missing));

    // A final name taken by a directory: the rename fails and no temporary stays.
    std::filesystem::create_directory(d.dir() + "mc.bin");
    EXPECT_THROW(writeIndex(d.dir(), tree, cliques, node2clique), common::Error);
    for (const auto& entry : std::filesystem::directory_iterator(d.dir()))
        EXPECT_EQ(entry.path().string().find(".tmp."), std::string::npos) << entry.path();
}

}  // namespace

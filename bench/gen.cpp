// gen: deterministic graph generator for the benchmarks.
//
// Usage:
//   gen rmat SCALE EDGE_FACTOR SEED DIR [--tandor]
//       R-MAT (a = 0.57, b = 0.19, c = 0.19, d = 0.05): EDGE_FACTOR * 2^SCALE edge draws
//       over 2^SCALE nodes, node ids shuffled. Scale 20, edge factor 16 gives about
//       15.7 million distinct edges.
//   gen pa N M SEED DIR [--tandor]
//       Preferential attachment: nodes 0..M form a clique, then every new node links to M
//       distinct earlier nodes chosen with probability proportional to their degree.
//       N M - M(M+1)/2 edges.
//   gen planted N CLIQUES DEGREE SEED DIR [--tandor]
//       Planted cliques: CLIQUES cliques of 3 to 30 nodes over N nodes; every odd-numbered
//       clique takes a random part (1 to size - 1 nodes) of a random earlier clique, the rest
//       of its nodes uniformly; plus a uniform random background of N * DEGREE / 2 draws.
//   gen email N CORE SEED DIR [--tandor]
//       E-mail shape: a core of CORE nodes (the hubs) and N - CORE correspondents. Core node
//       i has weight w_i = 1 / sqrt(i + 1); core nodes i and j are linked with probability
//       min(1, 15 w_i w_j), so the first fifteen form a clique and the heaviest are in most
//       core cliques. Each correspondent writes to 1 + a geometric number (mean 1.6, at most
//       18 more) of distinct core nodes, node i with probability proportional to w_i^2, and
//       to one earlier correspondent of its first core node. N 36692, CORE 2200 gives the
//       e-mail network's shape: 186,829 edges, 149,143 maximal cliques of
//       up to 20 nodes, hubs in tens of thousands of them, 2.4 billion pairs of cliques
//       sharing a node. Node ids shuffled.
//   gen tandor DIR [SEED]
//       Converts an existing DIR/graph.txt (pairs of integers; lines starting with '#' or '%'
//       skipped; self loops and repeated edges dropped).
//
// Every generator writes DIR/graph.txt: one "u v" line per edge, u < v, sorted by u then v,
// deduplicated, no self loops, 0-based ids. With --tandor (and always for `gen tandor`) it
// also writes DIR/graph.meta ("n m", n = largest id + 1), DIR/graph.e (the same edge lines)
// and DIR/query1.txt (ten node ids of degree >= 4, one per line; distinct when there are
// ten such nodes). Every file is written under a temporary name and renamed into place, so
// a file that exists is complete. The same arguments give byte-identical files on every
// platform: the random numbers come from xoshiro256** seeded through splitmix64, not from
// the standard library's distributions. A summary goes to standard error.
//
// Build (from the repository root; bench/build_gen.sh does this):
//   g++ -std=c++20 -O2 -Wall -Wextra -I. bench/gen.cpp common/error.cpp
//       common/atomic_file.cpp common/file_read.cpp -o build-bench/gen
// Memory: about 12 bytes per edge draw (the draws plus the sorted adjacency).
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/atomic_file.h"
#include "common/error.h"
#include "common/file_read.h"

namespace {

// xoshiro256** with splitmix64 seeding: fast, and identical everywhere.
class Rng {
   public:
    explicit Rng(uint64_t seed) {
        for (uint64_t& word : s_) {
            seed += 0x9e3779b97f4a7c15ULL;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            word = z ^ (z >> 31);
        }
    }
    uint64_t next() {
        const uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }
    // Uniform in [0, bound) by the multiply-shift reduction (bias below 2^-32 for our bounds).
    uint64_t below(uint64_t bound) {
        return static_cast<uint64_t>((static_cast<unsigned __int128>(next()) * bound) >> 64);
    }

   private:
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t s_[4];
};

// Undirected edge draws, in any orientation, possibly repeated or self loops.
struct EdgeDraws {
    std::vector<uint32_t> u, v;
    void add(uint32_t a, uint32_t b) {
        u.push_back(a);
        v.push_back(b);
    }
};

// The simple graph of a set of draws: for each node the ascending list of its larger
// neighbours (so every edge appears once, as u < v).
struct EdgeSet {
    uint32_t n = 0;                // largest id + 1 over the kept edges (0 when none)
    std::vector<uint64_t> offset;  // n + 1 entries into `higher`
    std::vector<uint32_t> higher;
    uint64_t edges() const { return higher.size(); }
};

// Counting sort by the smaller end, then a sort of each (short) bucket, then removal of
// repeats: O(draws + sum of bucket sort costs), far faster than one global sort.
EdgeSet simplify(EdgeDraws& draws) {
    uint32_t bound = 0;
    for (size_t i = 0; i < draws.u.size(); ++i)
        bound = std::max({bound, draws.u[i] + 1, draws.v[i] + 1});
    std::vector<uint64_t> start(static_cast<size_t>(bound) + 1, 0);
    for (size_t i = 0; i < draws.u.size(); ++i)
        if (draws.u[i] != draws.v[i]) ++start[std::min(draws.u[i], draws.v[i]) + 1];
    for (uint32_t i = 0; i < bound; ++i) start[i + 1] += start[i];
    std::vector<uint32_t> bucket(start[bound]);
    std::vector<uint64_t> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < draws.u.size(); ++i) {
        const uint32_t a = draws.u[i], b = draws.v[i];
        if (a != b) bucket[fill[std::min(a, b)]++] = std::max(a, b);
    }
    draws = EdgeDraws{};

    EdgeSet set;
    set.offset.assign(static_cast<size_t>(bound) + 1, 0);
    uint64_t out = 0;
    uint32_t largest = 0;
    for (uint32_t a = 0; a < bound; ++a) {
        auto first = bucket.begin() + start[a], last = bucket.begin() + start[a + 1];
        std::sort(first, last);
        last = std::unique(first, last);
        set.offset[a] = out;
        for (auto it = first; it != last; ++it) {
            bucket[out++] = *it;
            largest = std::max(largest, *it);
        }
    }
    set.offset[bound] = out;
    bucket.resize(out);
    bucket.shrink_to_fit();
    set.higher = std::move(bucket);
    set.n = out == 0 ? 0 : largest + 1;
    set.offset.resize(static_cast<size_t>(set.n) + 1, out);
    return set;
}

// Uniform in [0, 1) with 53 random bits.
double unit(Rng& rng) { return static_cast<double>(rng.next() >> 11) * 0x1.0p-53; }

// Replaces every id of `draws` below n by its image under a random permutation.
void shuffleIds(EdgeDraws& draws, uint32_t n, Rng& rng) {
    std::vector<uint32_t> perm(n);
    for (uint32_t i = 0; i < n; ++i) perm[i] = i;
    for (uint32_t i = n - 1; i > 0; --i) std::swap(perm[i], perm[rng.below(uint64_t{i} + 1)]);
    for (size_t i = 0; i < draws.u.size(); ++i) {
        draws.u[i] = perm[draws.u[i]];
        draws.v[i] = perm[draws.v[i]];
    }
}

// R-MAT: each draw descends SCALE levels of the adjacency matrix, choosing a quadrant with
// probabilities a, b, c, d; two levels use one 64-bit random word (32 bits each).
EdgeDraws rmat(int scale, uint64_t edgeFactor, Rng& rng) {
    const uint64_t n = uint64_t{1} << scale;
    const uint64_t count = edgeFactor * n;
    constexpr double kA = 0.57, kB = 0.19, kC = 0.19;
    constexpr uint64_t kOne = uint64_t{1} << 32;
    constexpr auto kTa = static_cast<uint64_t>(kA * kOne);
    constexpr auto kTb = static_cast<uint64_t>((kA + kB) * kOne);
    constexpr auto kTc = static_cast<uint64_t>((kA + kB + kC) * kOne);
    EdgeDraws draws;
    draws.u.reserve(count);
    draws.v.reserve(count);
    for (uint64_t e = 0; e < count; ++e) {
        uint32_t u = 0, v = 0;
        uint64_t word = 0;
        for (int level = 0; level < scale; ++level) {
            if (level % 2 == 0) word = rng.next();
            const uint64_t r = (level % 2 == 0) ? (word & 0xffffffffULL) : (word >> 32);
            const uint32_t bit = uint32_t{1} << level;
            if (r >= kTc) {
                u |= bit;
                v |= bit;
            } else if (r >= kTb) {
                u |= bit;
            } else if (r >= kTa) {
                v |= bit;
            }
        }
        draws.add(u, v);
    }
    // Shuffle the ids so that node number says nothing about degree.
    shuffleIds(draws, static_cast<uint32_t>(n), rng);
    return draws;
}

// Preferential attachment: `ends` lists both ends of every edge so far, so a uniform pick
// from it chooses a node with probability proportional to its degree.
EdgeDraws preferentialAttachment(uint32_t n, uint32_t m, Rng& rng) {
    EdgeDraws draws;
    const uint64_t expected = static_cast<uint64_t>(n) * m;
    draws.u.reserve(expected);
    draws.v.reserve(expected);
    std::vector<uint32_t> ends;
    ends.reserve(2 * expected);
    std::vector<uint32_t> chosen;
    for (uint32_t node = 1; node < n; ++node) {
        chosen.clear();
        if (node <= m) {
            for (uint32_t t = 0; t < node; ++t) chosen.push_back(t);
        } else {
            while (chosen.size() < m) {
                const uint32_t t = ends[rng.below(ends.size())];
                if (std::find(chosen.begin(), chosen.end(), t) == chosen.end()) chosen.push_back(t);
            }
        }
        for (uint32_t t : chosen) {
            draws.add(t, node);
            ends.push_back(t);
            ends.push_back(node);
        }
    }
    return draws;
}

// Planted cliques over a uniform background.
EdgeDraws plantedCliques(uint32_t n, uint32_t cliques, double degree, Rng& rng) {
    constexpr uint32_t kMinSize = 3, kMaxSize = 30;
    if (n < kMaxSize) common::fatal("planted: N must be at least %u", kMaxSize);
    EdgeDraws draws;
    std::vector<std::vector<uint32_t>> planted;
    planted.reserve(cliques);
    auto contains = [](const std::vector<uint32_t>& c, uint32_t x) {
        return std::find(c.begin(), c.end(), x) != c.end();
    };
    for (uint32_t i = 0; i < cliques; ++i) {
        const auto size = static_cast<uint32_t>(kMinSize + rng.below(kMaxSize - kMinSize + 1));
        std::vector<uint32_t> members;
        if (i % 2 == 1) {
            std::vector<uint32_t> source = planted[rng.below(planted.size())];
            const uint64_t limit = std::min<uint64_t>(source.size() - 1, size - 1);
            const uint64_t shared = 1 + rng.below(limit);
            for (uint64_t j = 0; j < shared; ++j) {  // partial Fisher-Yates draw
                std::swap(source[j], source[j + rng.below(source.size() - j)]);
                members.push_back(source[j]);
            }
        }
        while (members.size() < size) {
            const auto x = static_cast<uint32_t>(rng.below(n));
            if (!contains(members, x)) members.push_back(x);
        }
        for (size_t a = 0; a < members.size(); ++a)
            for (size_t b = a + 1; b < members.size(); ++b) draws.add(members[a], members[b]);
        planted.push_back(std::move(members));
    }
    const auto background = static_cast<uint64_t>(static_cast<double>(n) * degree / 2.0);
    for (uint64_t e = 0; e < background; ++e)
        draws.add(static_cast<uint32_t>(rng.below(n)), static_cast<uint32_t>(rng.below(n)));
    return draws;
}

// The e-mail shape: a weighted core of hubs and correspondents writing to a few of them.
EdgeDraws emailShape(uint32_t n, uint32_t core, Rng& rng) {
    constexpr double kCoreScale = 15;  // the first 15 core nodes link surely
    constexpr double kMoreContacts = 0.62;
    constexpr uint32_t kMaxContacts = 19;
    if (core < kMaxContacts || n <= core)
        common::fatal("email: needs %u <= CORE < N", kMaxContacts);
    std::vector<double> weight(core), cumulative(core);
    double sum = 0;
    for (uint32_t i = 0; i < core; ++i) {
        weight[i] = 1.0 / std::sqrt(static_cast<double>(i) + 1.0);
        sum += weight[i] * weight[i];
        cumulative[i] = sum;
    }
    EdgeDraws draws;
    for (uint32_t i = 0; i < core; ++i)
        for (uint32_t j = i + 1; j < core; ++j)
            if (unit(rng) < kCoreScale * weight[i] * weight[j]) draws.add(i, j);
    // Per core node, the correspondents that wrote to it first.
    std::vector<std::vector<uint32_t>> circle(core);
    std::vector<uint32_t> contacts;
    for (uint32_t x = core; x < n; ++x) {
        uint32_t wanted = 1;
        while (wanted < kMaxContacts && unit(rng) < kMoreContacts) ++wanted;
        contacts.clear();
        while (contacts.size() < wanted) {
            const double at = unit(rng) * sum;
            const auto h = static_cast<uint32_t>(
                std::upper_bound(cumulative.begin(), cumulative.end(), at) - cumulative.begin());
            const uint32_t pick = std::min(h, core - 1);
            if (std::find(contacts.begin(), contacts.end(), pick) == contacts.end())
                contacts.push_back(pick);
        }
        for (uint32_t h : contacts) draws.add(h, x);
        std::vector<uint32_t>& peers = circle[contacts[0]];
        if (!peers.empty()) draws.add(peers[rng.below(peers.size())], x);
        peers.push_back(x);
    }
    shuffleIds(draws, n, rng);
    return draws;
}

// Node ids are 32-bit signed in the programs' formats.
constexpr uint32_t kMaxId = 0x7ffffffe;

// Reads pairs of non-negative integers, one pair per line; blank lines and lines starting
// with '#' or '%' are skipped, anything else ends the run with the line number.
EdgeDraws readEdgeList(const std::string& path) {
    const std::string data = common::readFileOrDie(path);
    EdgeDraws draws;
    const char* p = data.data();
    const char* end = p + data.size();
    uint64_t line = 0;
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', end - p));
        if (!eol) eol = end;
        ++line;
        uint32_t ids[2];
        const char* q = p;
        int got = 0;
        for (; got < 2; ++got) {
            while (q < eol && (*q == ' ' || *q == '\t' || *q == '\r')) ++q;
            const auto [next, ec] = std::from_chars(q, eol, ids[got]);
            if (ec != std::errc() || next == q) break;
            q = next;
        }
        if (got == 2) {
            if (ids[0] > kMaxId || ids[1] > kMaxId)
                common::fatal("%s:%llu: node id above %u", path.c_str(),
                              static_cast<unsigned long long>(line), kMaxId);
            draws.add(ids[0], ids[1]);
        } else if (q < eol && *q != '#' && *q != '%') {
            common::fatal("%s:%llu: expected two node ids", path.c_str(),
                          static_cast<unsigned long long>(line));
        }
        p = eol + 1;
    }
    return draws;
}

// Buffered decimal writer over an AtomicFile.
class TextWriter {
   public:
    explicit TextWriter(const std::string& path) : file_(path) { buf_.reserve(kChunk + 64); }
    void number(uint64_t x) {
        char tmp[24];
        const auto r = std::to_chars(tmp, tmp + sizeof tmp, x);
        buf_.append(tmp, r.ptr);
    }
    void put(char c) { buf_.push_back(c); }
    void endLine() {
        buf_.push_back('\n');
        if (buf_.size() >= kChunk) flush();
    }
    void commit() {
        flush();
        file_.commit();
    }

   private:
    static constexpr size_t kChunk = size_t{1} << 20;
    void flush() {
        file_.write(buf_.data(), buf_.size());
        buf_.clear();
    }
    common::AtomicFile file_;
    std::string buf_;
};

void writeEdges(const EdgeSet& set, const std::string& path) {
    TextWriter out(path);
    for (uint32_t a = 0; a < set.n; ++a) {
        for (uint64_t i = set.offset[a]; i < set.offset[a + 1]; ++i) {
            out.number(a);
            out.put(' ');
            out.number(set.higher[i]);
            out.endLine();
        }
    }
    out.commit();
}

std::vector<uint32_t> degrees(const EdgeSet& set) {
    std::vector<uint32_t> deg(set.n, 0);
    for (uint32_t a = 0; a < set.n; ++a) {
        deg[a] += static_cast<uint32_t>(set.offset[a + 1] - set.offset[a]);
        for (uint64_t i = set.offset[a]; i < set.offset[a + 1]; ++i) ++deg[set.higher[i]];
    }
    return deg;
}

// Ten query nodes of degree >= 4, uniform over such nodes, distinct when possible.
std::vector<uint32_t> queryNodes(const EdgeSet& set, Rng& rng) {
    constexpr size_t kQueries = 10;
    const std::vector<uint32_t> deg = degrees(set);
    std::vector<uint32_t> eligible;
    for (uint32_t x = 0; x < set.n; ++x)
        if (deg[x] >= 4) eligible.push_back(x);
    if (eligible.empty()) common::fatal("no node has degree 4 or more; cannot write query1.txt");
    std::vector<uint32_t> picked;
    if (eligible.size() >= kQueries) {
        for (size_t j = 0; j < kQueries; ++j) {
            std::swap(eligible[j], eligible[j + rng.below(eligible.size() - j)]);
            picked.push_back(eligible[j]);
        }
    } else {
        for (size_t j = 0; j < kQueries; ++j)
            picked.push_back(eligible[rng.below(eligible.size())]);
    }
    return picked;
}

void writeTandorFiles(const EdgeSet& set, const std::string& dir, Rng& rng) {
    writeEdges(set, dir + "graph.e");
    {
        TextWriter meta(dir + "graph.meta");
        meta.number(set.n);
        meta.put(' ');
        meta.number(set.edges());
        meta.endLine();
        meta.commit();
    }
    TextWriter query(dir + "query1.txt");
    for (uint32_t x : queryNodes(set, rng)) {
        query.number(x);
        query.endLine();
    }
    query.commit();
}

template <typename T>
T parseNumber(std::string_view text, const char* what) {
    T value{};
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || p != text.data() + text.size())
        common::fatal("bad %s '%.*s'", what, static_cast<int>(text.size()), text.data());
    return value;
}

double parseDouble(std::string_view text, const char* what) {
    double value = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || p != text.data() + text.size() || !(value >= 0))
        common::fatal("bad %s '%.*s'", what, static_cast<int>(text.size()), text.data());
    return value;
}

std::string directory(std::string dir) {
    if (dir.empty()) common::fatal("empty DIR");
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) common::fatal("cannot create %s: %s", dir.c_str(), ec.message().c_str());
    if (dir.back() != '/') dir += '/';
    return dir;
}

[[noreturn]] void usage() {
    common::fatal(
        "usage: gen rmat SCALE EDGE_FACTOR SEED DIR [--tandor]\n"
        "       gen pa N M SEED DIR [--tandor]\n"
        "       gen planted N CLIQUES DEGREE SEED DIR [--tandor]\n"
        "       gen email N CORE SEED DIR [--tandor]\n"
        "       gen tandor DIR [SEED]");
}

}  // namespace

int run(int argc, char** argv) {
    common::setProgramName("gen");
    std::vector<std::string_view> args(argv + 1, argv + argc);
    bool tandor = false;
    if (!args.empty() && args.back() == "--tandor") {
        tandor = true;
        args.pop_back();
    }
    if (args.empty()) usage();
    const auto start = std::chrono::steady_clock::now();
    const std::string_view kind = args[0];
    EdgeDraws draws;
    std::string dir;
    uint64_t seed = 1;
    if (kind == "rmat" && args.size() == 5) {
        const int scale = parseNumber<int>(args[1], "SCALE");
        if (scale < 1 || scale > 31) common::fatal("SCALE must lie in 1..31");
        const auto factor = parseNumber<uint64_t>(args[2], "EDGE_FACTOR");
        seed = parseNumber<uint64_t>(args[3], "SEED");
        dir = directory(std::string(args[4]));
        Rng rng(seed);
        draws = rmat(scale, factor, rng);
    } else if (kind == "pa" && args.size() == 5) {
        const auto n = parseNumber<uint32_t>(args[1], "N");
        const auto m = parseNumber<uint32_t>(args[2], "M");
        if (m == 0 || n <= m) common::fatal("pa needs 0 < M < N");
        seed = parseNumber<uint64_t>(args[3], "SEED");
        dir = directory(std::string(args[4]));
        Rng rng(seed);
        draws = preferentialAttachment(n, m, rng);
    } else if (kind == "planted" && args.size() == 6) {
        const auto n = parseNumber<uint32_t>(args[1], "N");
        const auto cliques = parseNumber<uint32_t>(args[2], "CLIQUES");
        const double degree = parseDouble(args[3], "DEGREE");
        seed = parseNumber<uint64_t>(args[4], "SEED");
        dir = directory(std::string(args[5]));
        Rng rng(seed);
        draws = plantedCliques(n, cliques, degree, rng);
    } else if (kind == "email" && args.size() == 5) {
        const auto n = parseNumber<uint32_t>(args[1], "N");
        const auto core = parseNumber<uint32_t>(args[2], "CORE");
        seed = parseNumber<uint64_t>(args[3], "SEED");
        dir = directory(std::string(args[4]));
        Rng rng(seed);
        draws = emailShape(n, core, rng);
    } else if (kind == "tandor" && (args.size() == 2 || args.size() == 3)) {
        if (args.size() == 3) seed = parseNumber<uint64_t>(args[2], "SEED");
        dir = directory(std::string(args[1]));
        draws = readEdgeList(dir + "graph.txt");
        tandor = true;
    } else {
        usage();
    }
    const EdgeSet set = simplify(draws);
    if (kind != "tandor") writeEdges(set, dir + "graph.txt");
    if (tandor) {
        Rng queryRng(seed ^ 0x5175657279ULL);  // a stream of its own, apart from the graph's
        writeTandorFiles(set, dir, queryRng);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "gen: %s: n %u, edges %llu, %.2f s\n", dir.c_str(), set.n,
                 static_cast<unsigned long long>(set.edges()), seconds);
    return 0;
}

// An error raised by a reader or writer is reported once, here.
int main(int argc, char** argv) {
    return common::runProgram([&] { return run(argc, argv); });
}

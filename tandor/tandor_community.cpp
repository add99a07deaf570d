// Mode q: the communities of the queries of a query file, as node sets.
//
// The query file is read and checked whole, then the index is loaded and
// every query node checked against it, so that a bad input prints nothing on
// standard output and writes no report. Each query is timed (steady clock,
// nanoseconds) around finding its communities and their node sets in memory
// only; its lines are printed after its interval:
//   <query number>\t<k>\t<node count>\t<node ids ascending, blank-separated>
// one per community, or "<query number>\t0\t0\t" for a query that finds none.
// Query numbers count the query lines of the file from 1. Standard error gets
// one summary line; dir + "cpm_query.csv" is replaced whole (through a
// temporary) by a header and one row per query.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "tandor/community_query.h"
#include "tandor/query_file.h"
#include "tandor/tandor.h"

namespace tandor {

namespace {

constexpr const char* kReportName = "cpm_query.csv";
constexpr const char* kReportHeader =
    "query,query size,k asked,communities found,largest k found,time(ns)\n";

void appendInt(std::string& out, long long v) {
    char buf[24];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// The lines of query number q's communities.
void appendLines(std::string& out, size_t q, const Communities& found) {
    if (found.size() == 0) {
        appendInt(out, static_cast<long long>(q));
        out += "\t0\t0\t\n";
        return;
    }
    for (size_t i = 0; i < found.size(); ++i) {
        const std::span<const int> nodes = found.nodesOf(i);
        appendInt(out, static_cast<long long>(q));
        out += '\t';
        appendInt(out, found.k[i]);
        out += '\t';
        appendInt(out, static_cast<long long>(nodes.size()));
        out += '\t';
        for (size_t j = 0; j < nodes.size(); ++j) {
            if (j > 0) out += ' ';
            appendInt(out, nodes[j]);
        }
        out += '\n';
    }
}

// The median of `times` (the mean of the middle two for an even count); not empty.
long long medianOf(std::vector<int64_t> times) {
    const size_t mid = times.size() / 2;
    std::nth_element(times.begin(), times.begin() + static_cast<ptrdiff_t>(mid), times.end());
    if (times.size() % 2 == 1) return times[mid];
    const int64_t upper = times[mid];
    const int64_t lower =
        *std::max_element(times.begin(), times.begin() + static_cast<ptrdiff_t>(mid));
    return (lower + upper) / 2;
}

}  // namespace

void Tandor::runCommunityQuery(std::string dir, std::string queryFile) {
    const std::vector<QueryLine> queries = readQueryFile(queryFile);
    const OatIndex index = loadShownIndex(dir);
    checkQueryLines(queries, queryFile, index.nodeCount(), dir);
    CommunityQuery query(index);

    std::vector<int64_t> times;
    times.reserve(queries.size());
    std::string report = kReportHeader;
    std::string out;
    size_t communities = 0;
    for (size_t q = 0; q < queries.size(); ++q) {
        const QueryLine& line = queries[q];
        const auto before = std::chrono::steady_clock::now();
        const Communities& found = query.find(line.nodes, line.k);
        const auto after = std::chrono::steady_clock::now();
        const int64_t ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(after - before).count();
        times.push_back(ns);
        communities += found.size();

        out.clear();
        appendLines(out, q + 1, found);
        std::fwrite(out.data(), 1, out.size(), stdout);

        appendInt(report, static_cast<long long>(q + 1));
        report += ',';
        appendInt(report, static_cast<long long>(line.nodes.size()));
        report += ',';
        if (line.k != 0) appendInt(report, line.k);
        report += ',';
        appendInt(report, static_cast<long long>(found.size()));
        report += ',';
        appendInt(report,
                  found.size() == 0 ? 0 : *std::max_element(found.k.begin(), found.k.end()));
        report += ',';
        appendInt(report, ns);
        report += '\n';
    }
    std::fflush(stdout);

    common::AtomicFile csv(dir + kReportName);
    csv.write(report);
    csv.commit();

    if (times.empty()) {
        std::fprintf(stderr, "0 queries, 0 communities\n");
    } else {
        int64_t sum = 0;
        for (int64_t t : times) sum += t;
        std::fprintf(stderr,
                     "%zu queries, %zu communities; time per query: median %lld ns, "
                     "mean %lld ns\n",
                     times.size(), communities, medianOf(times),
                     static_cast<long long>(sum / static_cast<int64_t>(times.size())));
    }
    std::fflush(stderr);
}

}  // namespace tandor

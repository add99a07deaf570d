/*
 * Appends a query's result to two files: a CSV row with the number of communities and the time,
 * and a listing of their edges in a file named after the query's id. The two public print
 * functions differ only in the CSV's name and share one routine, which consumes `s.comm`. Failures
 * come back as false, so the caller can go on.
 */
#include "coretruss/community_report.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "common/append_file.h"
#include "common/error.h"
#include "common/text_sink.h"

namespace coretruss {

namespace {

// The records of the CSV reports are lines; a community file's records are
// communities, each closed by its "-1" line.
constexpr common::AppendFile::Records kCsvRecords{"record", nullptr};
constexpr common::AppendFile::Records kCommunityRecords{"record", "-1"};
constexpr auto kReport = common::AppendFile::OnFailure::kReport;

// Writes every community of s.comm as "<u> <v>" lines and a "-1" line, in 64 KiB blocks.
void writeListings(common::AppendFile& out, const State& s) {
    common::Sink<common::AppendFile, size_t{1} << 16> sink(out);
    for (const std::vector<int>& community : s.comm) {
        for (int e : community) sink.pairLine(s.eg[e].u, s.eg[e].v);
        sink.text("-1\n");
    }
    // The Sink's destructor does not flush: without this call the last block would be lost.
    sink.flush();
}

bool printCommunities(State& s, const std::string& csvPath, const std::string& folder, int id,
                      int k, double ms) {
    bool ok = true;
    {
        common::AppendFile csv(csvPath, kCsvRecords, kReport);
        if (csv.isOpen()) {
            // The row needs at most 59 characters: 11 for each int, 20 for the count, 13 for the
            // time, three commas and the line feed.
            char row[96];
            const int len =
                std::snprintf(row, sizeof row, "%d,%d,%zu,%g\n", id, k, s.comm.size(), ms);
            csv.write(row, static_cast<size_t>(len));
        }
        ok = csv.close() && ok;
    }
    {
        common::AppendFile out(folder + std::to_string(id) + ".txt", kCommunityRecords, kReport);
        if (out.isOpen()) writeListings(out, s);
        // `close` stands left of `&&` so that it runs even when the CSV has already failed.
        ok = out.close() && ok;
    }
    // Both outputs read `s.comm`, so it is emptied only after them, and on failure too.
    s.comm.clear();
    return ok;
}

}  // namespace

bool createResultFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0777) == 0) {
        std::printf("Output folder created!\n");
        return true;
    }
    // Saved at once, because printf and stat may overwrite the reason mkdir gave.
    const int err = errno;
    std::printf("Failed to create output folder.\n");
    struct stat st;
    // A folder left by an earlier run counts as success, although the failure line is already
    // printed.
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    errno = err;
    common::warn("cannot create result folder %s: %s", folder.c_str(), common::errnoText().c_str());
    return false;
}

bool writeCsvHeader(const std::string& csvPath) {
    common::AppendFile csv(csvPath, kCsvRecords, kReport);
    if (csv.isOpen()) {
        const std::string line = std::string(kCsvHeader) + "\n";
        csv.write(line.data(), line.size());
    }
    return csv.close();
}

bool Print_kcoreCommunty(State& s, const std::string& dir, const std::string& folder, int id, int k,
                         double ms) {
    return printCommunities(s, dir + "core_query_index.csv", folder, id, k, ms);
}

bool Print_ktrussCommunty(State& s, const std::string& dir, const std::string& folder, int id,
                          int k, double ms) {
    return printCommunities(s, dir + "truss_query.csv", folder, id, k, ms);
}

}  // namespace coretruss

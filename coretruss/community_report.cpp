#include "coretruss/community_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "common/append_file.h"
#include "common/error.h"
#include "common/file_read.h"
#include "common/text_sink.h"

namespace coretruss {

namespace {

// The records of the CSV reports are lines; a community file's records are
// communities, each closed by its "-1" line.
constexpr common::AppendFile::Records kCsvRecords{"record", nullptr};
constexpr common::AppendFile::Records kCommunityRecords{"record", "-1"};
constexpr auto kReport = common::AppendFile::OnFailure::kReport;

// Writes every community as "<u> <v>" lines and a "-1" line, in 64 KiB blocks.
void writeListings(common::AppendFile& out, std::span<const EdgeEnds> edges,
                   std::span<const std::vector<int>> communities) {
    common::Sink<common::AppendFile, size_t{1} << 16> sink(out);
    for (const std::vector<int>& community : communities) {
        for (int e : community) sink.pairLine(edges[e].u, edges[e].v);
        sink.text("-1\n");
    }
    sink.flush();
}

// The note "<csv>.pending" of the query being written: "<CSV length>
// <community file length> <community file path>\n", the two lengths as the
// files had them before the query. It exists from before the first byte of a
// query's communities until its CSV row is whole, so a run that finds it knows
// that the run before it was stopped inside that query.
std::string pendingPath(const std::string& csvPath) { return csvPath + ".pending"; }

bool writePending(const std::string& csvPath, long csvStart, long communityStart,
                  const std::string& communityPath) {
    const std::string path = pendingPath(csvPath);
    const std::string text = std::to_string(csvStart) + " " + std::to_string(communityStart) + " " +
                             communityPath + "\n";
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    if (!ok) common::warn("cannot write %s: %s", path.c_str(), common::errnoText().c_str());
    return ok;
}

// What a query stopped by a kill left: communities whose CSV row never came
// are cut off again (the row is written last, so a whole row means the query
// was whole). A note that was itself cut short was written before any byte of
// its query: nothing to undo.
void finishStoppedQuery(const std::string& csvPath) {
    const std::string path = pendingPath(csvPath);
    std::string text;
    if (!common::readFile(path, text)) return;
    long csvStart = -1, communityStart = -1;
    int used = 0;
    if (!text.empty() && text.back() == '\n' &&
        std::sscanf(text.c_str(), "%ld %ld %n", &csvStart, &communityStart, &used) == 2 &&
        used > 0 && static_cast<size_t>(used) < text.size()) {
        const std::string communityPath =
            text.substr(static_cast<size_t>(used), text.size() - 1 - static_cast<size_t>(used));
        struct stat csv, community;
        bool rowWhole = false;
        const int fd = ::open(csvPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 && ::fstat(fd, &csv) == 0 && csvStart >= 0 && csv.st_size > csvStart) {
            char last = 0;
            rowWhole = ::pread(fd, &last, 1, csv.st_size - 1) == 1 && last == '\n';
        }
        if (fd >= 0) ::close(fd);
        if (!rowWhole && communityStart >= 0 && ::stat(communityPath.c_str(), &community) == 0 &&
            S_ISREG(community.st_mode) && community.st_size > communityStart) {
            if (::truncate(communityPath.c_str(), communityStart) == 0)
                common::warn(
                    "%s holds communities of a query that a stopped run did not finish (no CSV row "
                    "in %s); cut back from %lld to %ld bytes",
                    communityPath.c_str(), csvPath.c_str(),
                    static_cast<long long>(community.st_size), communityStart);
            else
                common::warn("cannot cut %s back to the communities of its CSV rows: %s",
                             communityPath.c_str(), common::errnoText().c_str());
        }
    }
    ::unlink(path.c_str());
}

// A query's communities and its CSV row go together: the communities first,
// the row last, and a failure of either removes both, so a row promises only
// communities that are all there and no row is left for communities cut back.
bool writeCommunities(std::span<const EdgeEnds> edges,
                      std::span<const std::vector<int>> communities, const std::string& csvPath,
                      const std::string& folder, int id, int k, double ms) {
    const std::string communityPath = folder + std::to_string(id) + ".txt";
    common::AppendFile out(communityPath, kCommunityRecords, kReport);
    common::AppendFile csv(csvPath, kCsvRecords, kReport);
    bool ok = out.isOpen() && csv.isOpen() &&
              writePending(csvPath, csv.start(), out.start(), communityPath);
    if (ok) writeListings(out, edges, communities);
    ok = out.close() && ok;
    if (ok) {
        char row[96];
        const int len =
            std::snprintf(row, sizeof row, "%d,%d,%zu,%g\n", id, k, communities.size(), ms);
        csv.write(row, static_cast<size_t>(len));
    }
    if (!csv.close() && ok) {
        ok = false;
        if (!out.undo())
            common::warn("cannot cut %s back after its CSV row failed: %s", communityPath.c_str(),
                         common::errnoText().c_str());
    }
    ::unlink(pendingPath(csvPath).c_str());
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
    finishStoppedQuery(csvPath);
    common::AppendFile csv(csvPath, kCsvRecords, kReport);
    if (csv.isOpen()) {
        const std::string line = std::string(kCsvHeader) + "\n";
        csv.write(line.data(), line.size());
    }
    return csv.close();
}

bool reportCoreCommunities(std::span<const EdgeEnds> edges,
                           std::span<const std::vector<int>> communities, const std::string& dir,
                           const std::string& folder, int id, int k, double ms) {
    return writeCommunities(edges, communities, dir + "core_query_index.csv", folder, id, k, ms);
}

bool reportTrussCommunities(std::span<const EdgeEnds> edges,
                            std::span<const std::vector<int>> communities, const std::string& dir,
                            const std::string& folder, int id, int k, double ms) {
    return writeCommunities(edges, communities, dir + "truss_query.csv", folder, id, k, ms);
}

}  // namespace coretruss

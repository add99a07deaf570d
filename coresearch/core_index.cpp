#include "coresearch/core_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/atomic_file.h"
#include "common/error.h"
#include "common/file_read.h"
#include "common/folder_lock.h"
#include "common/progress.h"
#include "coretruss/core_decomposition.h"
#include "coretruss/graph.h"

namespace coresearch {

namespace {

// The index file to extend: a link is followed to its target, so that the
// rename replaces the file the link names and the link stays.
std::string indexTarget(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return path;
        common::fatal("cannot open %s: %s", path.c_str(), common::errnoText().c_str());
    }
    if (S_ISDIR(st.st_mode))
        common::fatal("cannot open %s: %s", path.c_str(), std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode)) common::fatal("cannot write %s: not a regular file", path.c_str());
    char resolved[PATH_MAX];
    struct stat lst;
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode) && ::realpath(path.c_str(), resolved))
        return resolved;
    return path;
}

// The lines already in the index, up to its last line end.
std::string oldLines(const std::string& path) {
    std::string text;
    if (!common::readFile(path, text)) {
        if (errno == ENOENT) return text;
        common::fatal("cannot open %s: %s", path.c_str(), common::readFailureText().c_str());
    }
    const size_t whole = text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1;
    if (whole != text.size()) {
        common::warn("%s ended inside a line (left by a run that was stopped); cut back from %zu "
                     "to %zu bytes",
                     path.c_str(), text.size(), whole);
        text.resize(whole);
    }
    return text;
}

std::string formatIndex(const std::vector<int>& coreness) {
    std::string text;
    text.reserve(coreness.size() * 12);
    char buf[48];  // two decimal ints, a blank and a line end always fit
    for (size_t i = 0; i < coreness.size(); ++i) {
        char* p = std::to_chars(buf, buf + 20, i).ptr;
        *p++ = ' ';
        p = std::to_chars(p, p + 20, coreness[i]).ptr;
        *p++ = '\n';
        text.append(buf, p);
    }
    return text;
}

}  // namespace

int buildcoreIndex(const std::string& dir) {
    common::FolderLock lock(dir);
    const std::string path = dir + "core_index.txt";
    const std::string target = indexTarget(path);
    common::AtomicFile index(target);
    coretruss::State s;
    std::printf("Graph loading...\n");
    {
        common::Progress shown("coresearch: loading " + dir + "graph.txt");
        coretruss::Readin_Graph(s, dir + "graph.txt", coretruss::GraphParts::neighbours);
    }
    std::printf("Building Core Index...\n");
    std::clock_t start, stop;
    {
        common::Progress shown("coresearch: core decomposition");
        start = std::clock();
        coretruss::core_decompostion(s);
        stop = std::clock();
    }
    const double ms = static_cast<double>(stop - start) / 1000000.0 * 1000.0;
    std::printf("Index Time (ms): %g\n", ms);
    std::fflush(stdout);
    common::Progress shown("coresearch: writing " + dir + "core_index.txt");
    index.write(oldLines(target));
    index.write(formatIndex(s.coreness));
    index.commit();
    return 0;
}

}  // namespace coresearch

/*
 * Answers help and version requests from argv[1] alone, and builds data-directory prefixes to
 * which callers append a file name directly.
 */
#include "common/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/error.h"

#ifndef SUITE_VERSION
#define SUITE_VERSION "unknown"
#endif

namespace common {

bool handleHelpAndVersion(int argc, char** argv, const char* usage) {
    if (argc < 2) return false;
    const char* arg = argv[1];
    if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
        std::fputs(usage, stdout);
        std::fflush(stdout);
        return true;
    }
    if (std::strcmp(arg, "--version") == 0) {
        std::printf("%s %s\n", programName(), SUITE_VERSION);
        std::fflush(stdout);
        return true;
    }
    return false;
}

std::string dataDirArgument(const std::string& arg, const std::string& inputName) {
    if (arg.empty() || arg.back() == '/') return arg;
    struct stat st;
    if (::stat(arg.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return arg;
    // An existing entry, even a dangling link, keeps the plain prefix: with directory "d" and
    // input "g.txt", a "dg.txt" leaves "d" unchanged.
    if (::lstat((arg + inputName).c_str(), &st) == 0) return arg;
    return arg + "/";
}

std::string defaultDataDir(const std::string& program) {
    std::string exe(4096, '\0');
    const ssize_t len = ::readlink("/proc/self/exe", exe.data(), exe.size());
    std::string root = "..";  // unknown location: the parent of the current folder
    // readlink cuts a long target silently, so a result that fills the buffer may be incomplete
    // and the fallback stays.
    if (len > 0 && static_cast<size_t>(len) < exe.size()) {
        exe.resize(static_cast<size_t>(len));
        const size_t bin = exe.rfind('/');
        // "/opt/x/bin/prog" gives bin 10 and top 6, so root is "/opt/x"; "/bin/prog" gives an
        // empty root, hence "/share/...".
        const size_t top =
            bin == std::string::npos || bin == 0 ? std::string::npos : exe.rfind('/', bin - 1);
        if (top != std::string::npos) root = exe.substr(0, top);
    }
    return root + "/share/communitysearch/" + program + "/";
}

}  // namespace common

#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzz {

std::vector<std::string_view> splitInput(const uint8_t* data, size_t size, size_t parts) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> out;
    while (out.size() + 1 < parts) {
        size_t at = rest.find(kSeparator);
        if (at == std::string_view::npos) break;
        out.push_back(rest.substr(0, at));
        rest.remove_prefix(at + kSeparator.size());
    }
    out.push_back(rest);
    out.resize(parts);
    return out;
}

namespace {

std::string makeScratchDir() {
    std::string base = "/tmp";
    if (const char* t = std::getenv("TMPDIR")) {
        base = t;
    } else if (::access("/dev/shm", W_OK) == 0) {
        base = "/dev/shm";
    }
    std::string templ = base + "/suite-fuzz-XXXXXX";
    if (!::mkdtemp(templ.data())) {
        std::perror("fuzz: mkdtemp");
        std::abort();
    }
    return templ + "/";
}

void removeScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(scratchDir(), ec);
}

}  // namespace

const std::string& scratchDir() {
    // Never destroyed, so the exit handler that removes it can still read it.
    static const std::string* dir = [] {
        auto* d = new std::string(makeScratchDir());
        std::atexit(removeScratchDir);
        return d;
    }();
    return *dir;
}

void writeScratch(const std::string& name, std::string_view bytes) {
    std::string path = scratchDir() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

void clearScratch() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(scratchDir(), ec))
        std::filesystem::remove_all(e.path(), ec);
}

bool namesLargeId(std::string_view text, int64_t low, int64_t high) {
    for (size_t i = 0; i < text.size();) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        int64_t v = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            if (v <= high) v = v * 10 + (text[i] - '0');
        if (v >= low && v <= high) return true;
    }
    return false;
}

void initReaders(const char* program) {
    common::setProgramName(program);
    common::setFatalThrows(true);
}

}  // namespace fuzz

#include "fuzz_support.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "tests/support/scratch_dir.h"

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

// TMPDIR when set, else /dev/shm when writable (the targets write their
// inputs on every run), else /tmp.
std::filesystem::path scratchParent() {
    if (const char* t = std::getenv("TMPDIR")) return t;
    if (::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return "/tmp";
}

const testsupport::ScratchDir& scratch() {
    // Destroyed at process exit, which removes the folder with its files.
    static const testsupport::ScratchDir dir = [] {
        try {
            return testsupport::ScratchDir(scratchParent());
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "fuzz: %s\n", e.what());
            std::abort();
        }
    }();
    return dir;
}

}  // namespace

const std::string& scratchDir() { return scratch().dir(); }

// Written through stdio, with no stream or exception object on the way: a
// write that fails here has most often found no free file descriptor (a
// reader that leaks them), and the sanitizer's check of an object's dynamic
// type, which probes the vtable through a pipe, then fails as well and would
// report an invalid vptr in place of this message.
void writeScratch(const std::string& name, std::string_view bytes) {
    const std::string path = scratch().file(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
        std::fclose(f) != 0) {
        std::fprintf(stderr, "fuzz: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        std::abort();
    }
}

void clearScratch() { scratch().clear(); }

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

bool writeBatchInput(const uint8_t* data, size_t size, std::initializer_list<const char*> names) {
    const std::vector<std::string_view> parts = splitInput(data, size, names.size());
    if (namesLargeId(parts[0], 1000000, 2147483646)) return false;
    clearScratch();
    size_t i = 0;
    for (const char* name : names) writeScratch(name, parts[i++]);
    return true;
}

}  // namespace fuzz

// Run once per process, by libFuzzer or the replay driver, before any input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    common::setProgramName(fuzz::kProgram);
    return 0;
}

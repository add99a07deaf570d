// Checked, all-or-nothing file writes.
//
// An AtomicFile writes to "<path>.tmp.<pid>" in the same directory and
// renames it over `path` only in `commit`, after every write, the flush and
// the close have succeeded. A file under its final name is therefore either
// the old one or the complete new one, never half-written. Any failure ends
// the process with a message naming the final path; the temporary is removed.
#pragma once

#include <cstdio>
#include <string>

namespace common {

class AtomicFile {
public:
    // Creates the temporary file; ends the process if it cannot be created.
    explicit AtomicFile(std::string path);
    ~AtomicFile();  // removes the temporary when `commit` was never reached
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Writes `n` bytes; ends the process on a failed write.
    void write(const void* data, size_t n);
    void write(const std::string& s) { write(s.data(), s.size()); }
    // Formatted write; ends the process on failure.
    void printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    // Flushes, closes and renames into place; ends the process on failure.
    void commit();

    FILE* stream() { return fp_; }
    const std::string& path() const { return path_; }

private:
    [[noreturn]] void fail(const char* what);

    std::string path_;
    std::string tmp_;
    FILE* fp_ = nullptr;
};

}  // namespace common

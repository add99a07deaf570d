// Checked, all-or-nothing file writes.
//
// An AtomicFile writes to a temporary "<path>.tmp.<pid>.<16 random hex
// digits>" in the same directory, created exclusively and never through a
// link, and renames it over `path` only in `commit`, after every write, the
// flush, the sync to disk and the close have succeeded. A file under its final
// name is therefore either the old one or the complete new one, never
// half-written, even when the process is killed or (for a synced file) the
// machine stops. Any
// failure ends the process with a message naming the final path; the
// temporary is removed. Creating the first AtomicFile in a directory removes
// the temporaries there whose writing process is gone.
#pragma once

#include <cstdio>
#include <string>

namespace common {

class AtomicFile {
   public:
    // Whether `finish` syncs the data and `commit` the directory to disk.
    // kKilled guards against a killed process only (the page cache holds what
    // was written); it is for files written inside a timed interval, where a
    // sync of several milliseconds would swamp what the interval measures.
    enum Durability { kSynced, kKilled };

    // Creates the temporary file; ends the process if it cannot be created.
    explicit AtomicFile(std::string path, Durability durability = kSynced);
    ~AtomicFile();  // removes the temporary when `commit` was never reached
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Writes `n` bytes; ends the process on a failed write.
    void write(const void* data, size_t n);
    void write(const std::string& s) { write(s.data(), s.size()); }
    // Formatted write; ends the process on failure.
    void printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    // Flushes, syncs to disk (kSynced) and closes; the file keeps its temporary name.
    // Ends the process on failure. Called by `commit` when not called before.
    void finish();
    // Finishes, renames into place and syncs the directory (kSynced); ends
    // the process on failure.
    void commit();

    const std::string& path() const { return path_; }

   private:
    [[noreturn]] void fail(const char* what);

    std::string path_;
    std::string tmp_;
    FILE* fp_ = nullptr;
    bool finished_ = false;
    bool sync_ = true;
};

// Syncs the directory holding `path`, so that renames into it survive a
// crash of the machine. Failures are ignored (some file systems refuse it).
void syncParentDirectory(const std::string& path);

}  // namespace common

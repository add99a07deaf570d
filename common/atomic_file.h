// Checked, all-or-nothing file writes.
//
// An AtomicFile writes to a temporary "<path>.tmp.<pid>.<16 random hex
// digits>" in the same directory, created exclusively and never through a
// link, and renames it over `path` only in `commit`, after every write, the
// flush, the sync to disk and the close have succeeded. A file under its final
// name is therefore either the old one or the complete new one, never
// half-written, even when the process is killed or (for a synced file) the
// machine stops. A file it replaces hands its permission bits on to the new
// one. Any failure ends the process with a message naming the final path; the
// temporary is removed.
//
// The writer holds an exclusive flock(2) on its temporary from its creation
// until the rename or removal, so that other processes can tell a live
// writer's temporary from a dead one's, in any PID namespace. Creating an
// AtomicFile for `path` removes the temporaries of `path` left by writers that
// are gone for certain: names of exactly the form above (with this `path`),
// regular files of this user, whose pid runs no process here and whose lock
// nobody holds. Any other name is left alone, however much it looks like a
// temporary ("notes.tmp.2024", "x.tmp.4000000.<16 hex>" beside "y").
#pragma once

#include <cstdio>
#include <initializer_list>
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

    // Renames finished or unfinished files into place as one set, so that
    // readers of the set never see members of two runs side by side. The last
    // file is the set's guard, which every reader of the set opens (graph.meta
    // beside graph.e, node_ids.txt beside graph.txt). All are finished first,
    // so a failed write leaves the old set whole. Then the old guard is moved
    // aside, the other members are renamed into place in order, and the new
    // guard last: a process stopped in between leaves the set without its
    // guard, which its readers refuse, until the writer runs again. A failed
    // rename puts the old members back (their old contents kept through hard
    // links) and ends the process with a message; when they cannot all be put
    // back the guard stays away and the message says so.
    static void commitTogether(std::initializer_list<AtomicFile*> files);

   private:
    [[noreturn]] void fail(const char* what);
    void keepPermissions();
    void releaseLock();

    std::string path_;
    std::string tmp_;
    FILE* fp_ = nullptr;
    int lock_ = -1;  // a duplicate of the temporary's descriptor, holding its flock
    bool finished_ = false;
    bool sync_ = true;
};

// Syncs the directory holding `path`, so that renames into it survive a
// crash of the machine. Failures are ignored (some file systems refuse it).
void syncParentDirectory(const std::string& path);

}  // namespace common

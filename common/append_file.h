// Appending writes with rollback, for the files that every run extends.
//
// An AppendFile adds a block of whole records after the records already in a
// file. A record ends with a line end, or, when `Records::closingLine` is
// set, with a line that is exactly that text (the "-1" that closes a
// community). A file found ending inside a record, as a killed run leaves it,
// is cut back to its last whole record before anything is added, with the note
// "<program>: <path> ended inside a <noun> (left by a run that was stopped);
// cut back from <size> to <whole> bytes" on standard error.
//
// What a failure does is the caller's policy:
//   - kReport: the file is opened for appending and written in place. A file
//     that cannot be opened or written is reported ("cannot open <path>:
//     <reason>", "cannot write <path>: <reason>") and `close` returns false,
//     so the caller can go on and exit with status 1 at the end; writes to a
//     file that did not open are dropped. A failed append is cut back to the
//     length the file had when opened. A file that may only be written is
//     appended to as it is; one that is not a regular file is neither checked
//     nor cut. A killed run may leave part of a record, which the next open
//     cuts back.
//   - kExit: the block and the old records are written to a temporary that
//     `close` renames over the file (common/atomic_file.h), so the file is at
//     every moment as before or with the whole block, even when the run is
//     killed. A link is followed to the file it names, which the rename
//     replaces. The file must be absent or regular; every failure ends the
//     process. The temporary is created by the constructor, the old records
//     are read at the first write.
// Cost: O(block) for kReport (the tail check reads back from the end only as
// far as the last record end); O(file + block) for kExit.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace common {

class AtomicFile;

class AppendFile {
   public:
    enum class OnFailure { kReport, kExit };
    struct Records {
        const char* noun;         // the word of the cut-back note: "line", "record"
        const char* closingLine;  // nullptr: every line end closes a record
    };

    AppendFile(std::string path, Records records, OnFailure policy);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Whether writes reach the file (false after a failed open under kReport).
    bool isOpen() const;

    // Appends `n` bytes (a kill point of the crash tests).
    void write(const char* data, size_t n);
    void write(std::string_view text) { write(text.data(), text.size()); }

    // Ends the block. kReport: closes the file, true when it opened and every
    // write and the close succeeded (otherwise the block is cut back and
    // reported). kExit: renames the block into place; returns true.
    bool close();

    // kReport: the file's length when it was opened, after any cut-back (-1
    // when unknown: not a regular file, or not opened).
    long start() const { return start_; }
    // kReport, after `close`: removes the block again, for a block that
    // belongs with one in another file that could not be written. True when
    // the file is back at `start()` (or is no regular file, which is never cut).
    bool undo();

   private:
    void copyOldRecords();

    std::string path_;
    Records records_;
    OnFailure policy_;
    FILE* fp_ = nullptr;                  // kReport
    long start_ = -1;                     // kReport: length at open; -1 when unknown
    std::unique_ptr<AtomicFile> staged_;  // kExit
    bool copied_ = false;                 // kExit: the old records are in `staged_`
};

}  // namespace common

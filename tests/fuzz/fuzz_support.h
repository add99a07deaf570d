// Helpers shared by the fuzz targets of the suite's file readers.
//
// A target receives one byte string. Readers of several files (graph.meta and
// graph.e, the four index files) get it cut at the separator `kSeparator`
// into one piece per file; readers that take a data directory get the pieces
// written into a scratch directory that lives as long as the process. Readers
// end through `common::fatal`, which the targets switch to throwing, so a
// rejected input ends one call and the fuzzer goes on.
//
// The library defines `LLVMFuzzerInitialize`, which sets up the readers under
// the name each target gives in `kProgram`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace fuzz {

// Cuts a multi-file input between files. Chosen to be rare inside real
// files, text or binary.
inline constexpr std::string_view kSeparator = "=#=#";

// Splits `data` at the first `parts` - 1 separators: exactly `parts` pieces,
// missing ones empty, and the last piece keeps any further separators.
std::vector<std::string_view> splitInput(const uint8_t* data, size_t size, size_t parts);

// A private directory, created on first use under TMPDIR (or /dev/shm, or
// /tmp), with a trailing "/"; removed with its files at process exit.
const std::string& scratchDir();

// Writes `bytes` to scratchDir() + name, replacing the file; aborts if the
// scratch file system fails, since then the run proves nothing.
void writeScratch(const std::string& name, std::string_view bytes);

// True when some run of decimal digits in `text` reads as a value in
// [`low`, `high`]. Formats whose node ids size the graph (n = largest id + 1)
// accept such ids by design; targets skip inputs that name them, since the
// allocation they ask for is the intended result, while values above `high`
// must still be rejected by the reader.
bool namesLargeId(std::string_view text, int64_t low, int64_t high);

// Removes everything inside the scratch directory (result folders and
// files an earlier run left), keeping the directory.
void clearScratch();

// The name of the program whose readers a target runs, as its messages
// start; each target defines it.
extern const char kProgram[];

// The input of a coresearch or trusssearch batch: the pieces of `data`, the
// first a graph.txt, written under `names` (graph.txt first) into the emptied
// scratch directory. Returns false, writing nothing, when graph.txt names an
// id of a million or more (see namesLargeId).
bool writeBatchInput(const uint8_t* data, size_t size, std::initializer_list<const char*> names);

// Runs `read`; a `common::Error` is a rejected input and ends quietly.
template <class Read>
void runReader(Read&& read) {
    try {
        read();
    } catch (const common::Error&) {
    }
}

}  // namespace fuzz

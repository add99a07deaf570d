// The four index files of a data directory, written and read as one set.
// Every number is a 32-bit signed little-endian integer, with no header or
// padding:
//   "index.bin": N, then N records of parent, weight, depth, lChild, rChild;
//   "meta.bin":  num, index;
//   "mc.bin":    C, then per clique its length L and L node ids;
//   "imci.bin":  V, then per node its list length L and L clique ids.
// Each name is appended to the data-directory argument, with no separator.
// Beside them the manifest "index.sum" (index_manifest.h) records each
// file's size and checksum.
#pragma once

#include <string>

#include "tandor/cliques.h"
#include "tandor/oat_build.h"
#include "tandor/oat_index.h"

namespace tandor {

// Writes the index of a build into `dir`. All four files are written and
// synced under temporary names first; the manifest is renamed into place
// before them, so a failed or killed write leaves either the previous index
// whole or a set that loadIndex refuses. Ends the process with a message when
// a file cannot be written.
void writeIndex(const std::string& dir, const BuiltTree& tree, const CliqueList& cliques,
                const NodeCliqueLists& node2clique);
// The same for a loaded index: the files come out byte for byte as the ones it
// was loaded from.
void writeIndex(const std::string& dir, const OatIndex& index);

// Reads the index of `dir`. Ends the process with a message naming the file
// when one is missing, truncated, inconsistent (N = index + 1, C = num, ids in
// range, the node-to-clique lists the cliques' memberships) or not the one
// the manifest records (an interrupted build: mode t must run again); no
// allocation is sized by a count before the count is checked against the
// file size.
OatIndex loadIndex(const std::string& dir);

}  // namespace tandor

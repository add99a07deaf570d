// graph.txt read as an edge list of node names, for `graph-compact --labels`.
//
// Every line that does not start with "#" or "%" gives an edge between its
// first two fields, taken as names: a field is any run of bytes other than
// blanks, tabs and carriage returns (a comma is part of a name). Lines with
// fewer than two fields are skipped, self loops are dropped, and repeated
// edges (in either orientation) are merged by the adjacency builder. Nodes
// are numbered 0 to n-1 in the order in which their names first end an
// edge; a name met only in self loops is no node. Lines are whole lines, of
// any length. The file is read through InputStream (compressed files as their
// text); a NUL byte ends the process as in the numeric loader, and so do more
// than kMaxNodeId + 1 names. O(file size) expected time; memory 8 bytes per
// kept line plus each distinct name once and about 40 bytes per name.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "graphprep/adjacency_build.h"

namespace graphprep {

// Names numbered in order of first appearance; views stay valid while the table lives.
class NameTable {
   public:
    // The number of `name`, the next free one when it is new.
    int idOf(std::string_view name);
    int size() const { return static_cast<int>(names_.size()); }
    std::string_view name(int id) const { return names_[static_cast<size_t>(id)]; }

   private:
    std::string_view store(std::string_view name);

    std::vector<std::unique_ptr<char[]>> chunks_;
    size_t chunkUsed_ = 0;
    size_t chunkSize_ = 0;
    std::vector<std::string_view> names_;
    std::unordered_map<std::string_view, int> ids_;
};

struct LabelCounts {
    long long lines = 0;     // lines of the file
    long long comments = 0;  // lines starting with "#" or "%"
    long long short_ = 0;    // other lines of fewer than two fields
    long long loops = 0;     // lines whose two names are equal
    long long accepted = 0;  // lines that gave an edge (repeats included)
};

struct LabelledEdges {
    std::string path;
    EdgeList edges;  // ends in 0..names.size()-1
    NameTable names;
    LabelCounts counts;
};

LabelledEdges readLabelledEdges(const std::string& dir);

// The summary line on standard error,
//   graphprep: D/graph.txt: L lines read, E edges kept; skipped: C comment lines,
//   F with fewer than two names, S self loops, R repeats
// then, for a file of lines that gave no edge, the end of the process with
// "D/graph.txt gives no edge: <why>", status 1.
void reportLabelledLoad(const LabelledEdges& read, long long distinctEdges);

}  // namespace graphprep

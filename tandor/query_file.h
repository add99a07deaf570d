// Query files of mode q: one query per line, node ids separated by blanks or
// tabs, any number of them, the line optionally starting with "k=K" (K >= 2)
// to ask for K-clique communities. Blank lines and lines whose first
// non-blank character is '#' are skipped; a carriage return before a line
// end is taken as a blank. "query1.txt" and the files of mode g are query
// files as they stand.
#pragma once

#include <string>
#include <vector>

namespace tandor {

struct QueryLine {
    int line = 0;            // the line of the file, counted from 1
    int k = 0;               // the k asked, 0 when none
    std::vector<int> nodes;  // distinct node ids, ascending

    bool operator==(const QueryLine&) const = default;
};

// A node id of a query file (and of "query1.txt"): one whole token, an
// optional '+' or '-', then decimal digits (leading zeros allowed), with a
// value from -2^31 to 2^31 - 1. False for anything else.
bool parseNodeId(const std::string& token, int& value);

// The queries of `path` in file order. Ends the process with a message naming
// the file and the line on a file that cannot be read, a token that is not a
// node id (a decimal integer of 32 bits) or a k that is not an integer of at
// least 2.
std::vector<QueryLine> readQueryFile(const std::string& path);

// Ends the process with a message naming the file and the line of the first
// query node that is not below `nodeCount` (the nodes of the index of `dir`).
void checkQueryLines(const std::vector<QueryLine>& queries, const std::string& path,
                     size_t nodeCount, const std::string& dir);

}  // namespace tandor

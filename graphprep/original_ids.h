// `to-original` and `from-original`: a file of the suite with its node ids
// replaced, compact ids by the original ids or names of NET/node_ids.txt
// (line i holds node i's), or the reverse.
//
// Only the node ids of a file change; every other byte (counts, k, -1 lines,
// CSV fields, separators, line ends) is copied as it is. A token is a run of
// bytes other than blanks, tabs, carriage returns and line feeds. The layouts:
//   nodes      every token (query1.txt, query_100_S.txt, graph.txt, graph.e)
//   counted    every token after the first, a count (output_clique_J.txt,
//              gen-graph's node-set and induced edge files)
//   header     every token after the first line (edges.txt)
//   node-k     the first of each pair of tokens, taken two at a time
//              (core_querynodes.txt, truss_querynodes.txt, core_index.txt)
//   community  every token of a line other than "-1" (corecom/ID.txt, trusscom/ID.txt)
//   csv        the first comma-separated field of each line but the header
//              lines "node id,..." (core_query_index.csv, truss_query.csv);
//              a name holding a comma or a double quote is written quoted
//   queries    tandor q's query files: every token but a first "k=K"; blank
//              lines and lines whose first non-blank byte is "#" are copied
//   answers    tandor q's output: the tokens after the third tab of each line
//   none       nothing (cpm_query.csv has no node column)
// A compact id is decimal digits naming a line of node_ids.txt; an original
// is one of its lines, byte for byte. A token that is neither, a line of
// another layout, an unknown file name without a layout, and (from-original)
// a node_ids.txt with an empty or repeated line each end the process with a
// message naming the file and line; the output is written only whole.
// O(size of both files) expected time and memory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace graphprep {

enum class Layout {
    kNodes,
    kCounted,
    kHeader,
    kNodeK,
    kCommunity,
    kCsv,
    kQueries,
    kAnswers,
    kNone
};

// The layout of a --layout name.
std::optional<Layout> layoutNamed(std::string_view name);
// The layout of a file of the suite, by its name (and its folder's).
std::optional<Layout> layoutOfFile(const std::string& path);
// "nodes, counted, ...": the names that layoutNamed takes.
const char* layoutNames();

// The text of a file named `file` in messages, with its node ids mapped
// through `idsText`, the text of the node_ids.txt named `idsPath`.
std::string mapIdsText(std::string_view text, const std::string& file, Layout layout,
                       const std::string& idsPath, std::string_view idsText, bool toOriginal);

// Writes `file` with its node ids mapped to standard output; `net` is the
// folder prefix of node_ids.txt; `job` names the job in messages.
void mapOriginalIds(const char* job, const std::string& net, const std::string& file,
                    std::optional<Layout> layout, bool toOriginal);

}  // namespace graphprep

// Up-front check of a "graph.txt" for coresearch and trusssearch.
//
// `checkGraphFile` reads the file and applies every check of `Readin_Graph`
// that concerns the text (the file opens, integers only and in pairs, ids in
// 0 to 2147483645, at most UINT32_MAX / 2 pairs), with the same messages, and
// returns n (largest id + 1, 1 for an empty file). It keeps nothing: the entry
// points call it before they create any result folder, CSV report or index
// file, so that a run rejected for its graph changes no file. O(file size)
// time; memory: the file text, released on return.
#pragma once

#include <string>

namespace coretruss {

int checkGraphFile(const std::string& path);

}  // namespace coretruss

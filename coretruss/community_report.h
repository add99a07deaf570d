// Community report writers of coresearch and trusssearch, and the two setup
// steps of their batch runs (result folder, CSV header).
//
// Every file is opened for appending, written and closed per call. Nothing is
// truncated, except a file found ending inside a record (a CSV row or header
// line, or a community closed by its "-1" line), as a killed run leaves it:
// it is cut back to its last whole record, with a note on standard error,
// before anything is appended. A query's communities and its CSV row change
// together: the communities are appended first and the row last, a failure of
// either removes both, and a run stopped between them leaves the note
// "<csv>.pending" by which the next run's `writeCsvHeader` cuts the
// communities that got no row (with a note on standard error). Callers hold the data folder's lock
// (common/folder_lock.h), so two runs never interleave their appends. A file that cannot be opened
// or written is reported on standard error ("<program>: cannot open <path>: <reason>") and the call
// returns false so that the program can exit with status 1 at the end; the
// remaining outputs of the call are still attempted.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "coretruss/graph.h"

namespace coretruss {

// The header line written at the start of every batch run (without line end).
inline constexpr const char* kCsvHeader = "node id,query k,community number,running time(ms)";

// Creates `folder` with permission bits 0777 and prints "Output folder created!"
// or, when creation fails (for instance because it exists), "Failed to create
// output folder." to standard output. Returns false, with a message on standard
// error, when `folder` is not a usable folder afterwards.
bool createResultFolder(const std::string& folder);

// Finishes what a stopped run left of its last query (see above), then
// appends the header line and a line end to the CSV at `csvPath`.
bool writeCsvHeader(const std::string& csvPath);

// Writes the communities (edge ids) of query (id, k):
//   - appends to folder + id + ".txt", per community in order, one line
//     "<smaller> <larger>" per edge id (its ends in `edges`) in the community's order,
//     then "-1";
//   - then appends "id,k,<number of communities>,<ms>\n" to dir + "core_query_index.csv"
//     (ms in %g formatting, as default stream output of a double).
// When either file cannot be written, neither keeps anything of the query.
// `folder` is the result folder path including its trailing separator.
bool reportCoreCommunities(std::span<const EdgeEnds> edges,
                           std::span<const std::vector<int>> communities, const std::string& dir,
                           const std::string& folder, int id, int k, double ms);

// The same as reportCoreCommunities with the CSV dir + "truss_query.csv".
bool reportTrussCommunities(std::span<const EdgeEnds> edges,
                            std::span<const std::vector<int>> communities, const std::string& dir,
                            const std::string& folder, int id, int k, double ms);

}  // namespace coretruss

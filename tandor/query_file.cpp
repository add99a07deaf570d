// The reader of mode q's query files (see query_file.h). One pass over the
// file's bytes; a token is a maximal run of bytes other than blank, tab,
// carriage return and line end.
#include "tandor/query_file.h"

#include <algorithm>
#include <cstdint>

#include "common/error.h"
#include "common/file_read.h"
#include "common/int_scan.h"

namespace tandor {

namespace {

// The tokenizer takes magnitudes up to 2^31, so that -2^31 passes; +2^31 is
// refused by parseNodeId. Negative ids are refused afterwards as ids outside
// the index, with the line.
constexpr common::IntRules kIdRules{common::IntRules::Sign::kPlusMinus, uint64_t{1} << 31,
                                    common::IntRules::Overflow::kReject,
                                    common::IntRules::Ending::kAnyByte};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A token as a message shows it: at most 20 bytes.
std::string shown(const std::string& token) {
    return token.size() > 20 ? token.substr(0, 20) + "..." : token;
}

}  // namespace

bool parseNodeId(const std::string& token, int& value) {
    int64_t v;
    if (!common::parseInt(token, kIdRules, v) || v > INT32_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

std::vector<QueryLine> readQueryFile(const std::string& path) {
    std::string text;
    if (!common::readFile(path, text))
        common::fatal("cannot open %s: %s", path.c_str(), common::readFailureText().c_str());
    std::vector<QueryLine> queries;
    std::vector<std::string> tokens;
    int lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        ++lineNo;
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        tokens.clear();
        for (size_t i = pos; i < end;) {
            while (i < end && isBlank(text[i])) ++i;
            size_t j = i;
            while (j < end && !isBlank(text[j])) ++j;
            if (j > i) tokens.emplace_back(text, i, j - i);
            i = j;
        }
        pos = end + 1;
        if (tokens.empty() || tokens[0][0] == '#') continue;
        QueryLine q;
        q.line = lineNo;
        size_t first = 0;
        if (tokens[0].starts_with("k=")) {
            first = 1;
            if (!parseNodeId(tokens[0].substr(2), q.k))
                common::fatal("%s line %d: \"%s\": k is not an integer", path.c_str(), lineNo,
                              shown(tokens[0]).c_str());
            if (q.k < 2)
                common::fatal("%s line %d: k=%d: k must be at least 2", path.c_str(), lineNo, q.k);
        }
        for (size_t t = first; t < tokens.size(); ++t) {
            int id;
            if (!parseNodeId(tokens[t], id))
                common::fatal("%s line %d: \"%s\" is not a node id", path.c_str(), lineNo,
                              shown(tokens[t]).c_str());
            q.nodes.push_back(id);
        }
        std::sort(q.nodes.begin(), q.nodes.end());
        q.nodes.erase(std::unique(q.nodes.begin(), q.nodes.end()), q.nodes.end());
        queries.push_back(std::move(q));
    }
    return queries;
}

void checkQueryLines(const std::vector<QueryLine>& queries, const std::string& path,
                     size_t nodeCount, const std::string& dir) {
    for (const QueryLine& q : queries)
        for (int v : q.nodes)
            if (v < 0 || static_cast<size_t>(v) >= nodeCount)
                common::fatal(
                    "%s line %d: node %d is outside the index of %s, which holds %zu "
                    "nodes",
                    path.c_str(), q.line, v, dir.c_str(), nodeCount);
}

}  // namespace tandor

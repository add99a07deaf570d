// Query sets of `tandor`: loading "query1.txt" and printing the loaded sets.
//
// "query1.txt" holds decimal node ids separated by white space; the first 10
// are the queries, each a one-node query set, in file order, and anything
// after the tenth is ignored. A file that ends early, or a token that is not
// a 32-bit decimal integer, ends the reading: the ids read before it are
// loaded and the count is reported on standard error. A file without any id
// ends the process with status 1, and so does a missing file (with the
// message "generate query node set please" on standard output).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/file_read.h"
#include "tandor/tandor.h"

namespace {

constexpr int kQueriesPerFile = 10;
// The label of query group i is the query size of the generated file it would come from.
constexpr int kGroupLabels[] = {2, 5, 10, 20, 30};

// Why the scan of "query1.txt" stopped early, for the message.
struct ScanStop {
    bool badToken = false;
    int line = 1;
    std::string token;
};

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Parses one whole token as a 32-bit signed decimal integer.
bool parseNodeId(const std::string& token, int& value) {
    size_t i = (token[0] == '-' || token[0] == '+') ? 1 : 0;
    if (i == token.size()) return false;
    long long v = 0;
    for (; i < token.size(); ++i) {
        if (token[i] < '0' || token[i] > '9') return false;
        v = v * 10 + (token[i] - '0');
        if (v > 2147483648LL) return false;
    }
    if (token[0] == '-') v = -v;
    if (v > 2147483647LL || v < -2147483648LL) return false;
    value = static_cast<int>(v);
    return true;
}

// Reads up to `limit` ids from `text` into `ids`; fills `stop` when fewer were found.
void scanIds(const std::string& text, int limit, std::vector<int>& ids, ScanStop& stop) {
    size_t pos = 0;
    while (static_cast<int>(ids.size()) < limit) {
        while (pos < text.size() && isBlank(text[pos])) {
            if (text[pos] == '\n') ++stop.line;
            ++pos;
        }
        if (pos == text.size()) return;
        size_t end = pos;
        while (end < text.size() && !isBlank(text[end])) ++end;
        std::string token = text.substr(pos, end - pos);
        int id;
        if (!parseNodeId(token, id)) {
            stop.badToken = true;
            stop.token = token.size() > 20 ? token.substr(0, 20) + "..." : token;
            return;
        }
        ids.push_back(id);
        pos = end;
    }
}

void printAndFlush(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

}  // namespace

void Tandor::loadQuery(std::string dir) {
    if (queryNodeSets.empty()) queryNodeSets.emplace_back();
    queryNodeSets.resize(1);
    std::string path = dir + "query" + std::to_string(1) + ".txt";
    std::string text;
    if (!common::readFile(path, text)) {
        printAndFlush("generate query node set please\n");
        std::exit(1);
    }
    std::vector<int> ids;
    ScanStop stop;
    scanIds(text, kQueriesPerFile, ids, stop);
    if (ids.empty()) {
        if (stop.badToken)
            common::fatal("%s line %d: \"%s\" is not a node id; no query loaded", path.c_str(),
                          stop.line, stop.token.c_str());
        common::fatal("%s holds no query node id", path.c_str());
    }
    if (static_cast<int>(ids.size()) < kQueriesPerFile) {
        if (stop.badToken)
            common::warn("%s line %d: \"%s\" is not a node id; %zu queries loaded", path.c_str(),
                         stop.line, stop.token.c_str(), ids.size());
        else
            common::warn("%s holds %zu query node ids, not %d; %zu queries loaded", path.c_str(),
                         ids.size(), kQueriesPerFile, ids.size());
    }
    for (int id : ids) queryNodeSets[0].push_back(QueryNodeSet{id});
}

void Tandor::printQueryNodeSet() {
    size_t groups = std::min(queryNodeSets.size(), std::size(kGroupLabels));
    for (size_t i = 0; i < groups; ++i) {
        std::printf("SIZE: %d\n", kGroupLabels[i]);
        std::fflush(stdout);
        const QueryGroup& group = queryNodeSets[i];
        size_t shown = std::min<size_t>(group.size(), 20);
        for (size_t k = 0; k < shown; ++k) {
            for (int v : group[k]) std::printf("%d, ", v);
            printAndFlush("\n");
        }
        printAndFlush("\n");
    }
}

void Tandor::runOAT(std::string) { common::fatal("mode o is not built yet"); }

void Tandor::runOATIndex(std::string) { common::fatal("mode i is not built yet"); }

void Tandor::generateQuery(std::string) { common::fatal("mode g is not built yet"); }

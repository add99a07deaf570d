/*
 * Translates the node ids in a text file between compact numbers and the original ids listed in
 * node_ids.txt. mapOriginalIds settles the layout, reads both files whole and prints the result
 * only after every line was mapped, so a bad line leaves standard output empty. In between,
 * mapText walks the lines, decides by layout which tokens are nodes and hands those to
 * Mapper::node, which looks them up in the IdTable; other text is copied as it stands. The table
 * holds views into the text of node_ids.txt, which must therefore outlive it.
 */
#include "graphprep/original_ids.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <unordered_map>
#include <vector>

#include "common/error.h"
#include "graphprep/input_stream.h"

namespace graphprep {

namespace {

struct NamedLayout {
    const char* name;
    Layout layout;
};

constexpr NamedLayout kLayouts[] = {
    {"nodes", Layout::kNodes},     {"counted", Layout::kCounted},     {"header", Layout::kHeader},
    {"node-k", Layout::kNodeK},    {"community", Layout::kCommunity}, {"csv", Layout::kCsv},
    {"queries", Layout::kQueries}, {"answers", Layout::kAnswers},     {"none", Layout::kNone},
};

// The carriage return is blank so that a CRLF line keeps it as spacing instead of joining it to
// the last token. Line feeds do not occur here: mapText has cut them off.
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The length test comes first because the subtraction would wrap for a shorter `s`.
bool endsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// An empty string is refused, so neither an empty token nor a file named just ".txt" passes as a
// number.
bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Whether `name` ends with `stem` + digits + `tail` (query_100_5.txt, output_clique_3.txt).
bool endsWithNumbered(std::string_view name, std::string_view stem, std::string_view tail) {
    // For "query_100_5.txt" the tail is cut, one digit is counted, and "query_100_" is left to
    // match the stem. At least one digit is required, and text before the stem is allowed.
    if (!endsWith(name, tail)) return false;
    name.remove_suffix(tail.size());
    size_t digits = 0;
    while (digits < name.size() && name[name.size() - 1 - digits] >= '0' &&
           name[name.size() - 1 - digits] <= '9')
        ++digits;
    return digits > 0 && endsWith(name.substr(0, name.size() - digits), stem);
}

// The ids of NET/node_ids.txt in both directions.
class IdTable {
   public:
    // `needNames` is set for the direction from original to compact. Only then is the hash map
    // filled, and only then are empty and repeated lines refused, since each name must lead to
    // exactly one id.
    IdTable(std::string path, std::string_view text, bool needNames) : path_(std::move(path)) {
        std::string_view rest = text;
        // Stops when nothing is left, so a final line feed adds no extra entry: "a\nb\n" gives two
        // ids, 0 and 1.
        while (!rest.empty()) {
            const size_t end = rest.find('\n');
            const std::string_view line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            if (!needNames) {
                originals_.push_back(line);
                continue;
            }
            const long long number = static_cast<long long>(originals_.size()) + 1;
            if (line.empty()) common::fatal("%s line %lld is empty", path_.c_str(), number);
            auto [at, fresh] = compact_.emplace(line, static_cast<int>(originals_.size()));
            if (!fresh)
                common::fatal("%s line %lld repeats line %d (\"%.*s\")", path_.c_str(), number,
                              at->second + 1, static_cast<int>(line.size()), line.data());
            originals_.push_back(line);
        }
    }
    const std::string& path() const { return path_; }
    size_t size() const { return originals_.size(); }
    // The original of compact id `token`; false when it names no line.
    bool original(std::string_view token, std::string_view& out) const {
        // Ten digits hold any 32-bit id and cannot overflow the 64-bit value, so the result of
        // from_chars needs no check. Leading zeros are accepted: "007" is node 7.
        if (!allDigits(token) || token.size() > 10) return false;
        unsigned long long id = 0;
        std::from_chars(token.data(), token.data() + token.size(), id);
        if (id >= originals_.size()) return false;
        out = originals_[id];
        return true;
    }
    // The compact id of original `token`; -1 when no line holds it.
    int compact(std::string_view token) const {
        // Names are compared byte by byte, so "007" and "7" differ here. The map is empty unless
        // the table was built with `needNames`.
        auto found = compact_.find(token);
        return found == compact_.end() ? -1 : found->second;
    }

   private:
    std::string path_;
    // Position i holds the original of compact id i.
    std::vector<std::string_view> originals_;
    std::unordered_map<std::string_view, int> compact_;
};

// Maps single tokens in one fixed direction and words the errors. It keeps references to the table
// and the file name, so both must outlive it; setLine has to be called before the tokens of a line
// so that messages name the right one.
class Mapper {
   public:
    Mapper(const IdTable& ids, const std::string& file, bool toOriginal)
        : ids_(ids), file_(file), toOriginal_(toOriginal) {}

    void setLine(long long line) { line_ = line; }
    // Appends the mapping of node token `t` to `out`; `csvField` quotes a name
    // that a CSV reader would split.
    void node(std::string_view t, std::string& out, bool csvField = false) const {
        if (toOriginal_) {
            std::string_view name;
            if (!ids_.original(t, name)) notCompact(t);
            // Inner quotes are doubled and the whole is quoted: a"b becomes "a""b". A name without
            // comma or quote is written bare.
            if (csvField && name.find_first_of(",\"") != std::string_view::npos) {
                out += '"';
                for (char c : name) {
                    if (c == '"') out += '"';
                    out += c;
                }
                out += '"';
                return;
            }
            out.append(name);
            return;
        }
        // Declared outside the `if` because `t` may view it until the lookup and the error message
        // below.
        std::string unquoted;
        if (csvField && t.size() >= 2 && t.front() == '"' && t.back() == '"') {
            // The reverse of the quoting above: the outer quotes are skipped and the second of two
            // quotes is dropped, so "a""b" is looked up as a"b.
            for (size_t i = 1; i + 1 < t.size(); ++i) {
                unquoted += t[i];
                if (t[i] == '"' && t[i + 1] == '"') ++i;
            }
            t = unquoted;
        }
        const int id = ids_.compact(t);
        if (id < 0) notOriginal(t);
        // An id is a non-negative int of at most ten digits, so the buffer is always large enough.
        char digits[16];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, id).ptr);
    }
    [[noreturn]] void notCompact(std::string_view t) const {
        // Handled apart because size() - 1 would wrap for an empty table.
        if (ids_.size() == 0)
            common::fatal("%s line %lld: \"%.*s\" is not a compact node id: %s lists no node",
                          file_.c_str(), line_, shown(t), t.data(), ids_.path().c_str());
        common::fatal("%s line %lld: \"%.*s\" is not a compact node id of %s (0 to %zu)",
                      file_.c_str(), line_, shown(t), t.data(), ids_.path().c_str(),
                      ids_.size() - 1);
    }
    [[noreturn]] void notOriginal(std::string_view t) const {
        common::fatal("%s line %lld: \"%.*s\" is not in %s", file_.c_str(), line_, shown(t),
                      t.data(), ids_.path().c_str());
    }
    // A token is quoted in messages up to its first 80 bytes.
    static int shown(std::string_view t) {
        return static_cast<int>(std::min<size_t>(t.size(), 80));
    }
    // mapText relies on this not returning: the code after its checks takes the line as well
    // formed.
    [[noreturn]] void badLine(const char* why) const {
        common::fatal("%s line %lld: %s", file_.c_str(), line_, why);
    }

   private:
    const IdTable& ids_;
    const std::string& file_;
    bool toOriginal_;
    long long line_ = 0;
};

// Copies `line` to `out` with the tokens for which `isNode(index in line)`
// holds mapped.
template <class IsNode>
void mapTokens(std::string_view line, const Mapper& m, std::string& out, IsNode isNode) {
    // Runs of blanks are copied byte for byte, so spacing and tabs survive. `isNode` is called
    // exactly once per token, from left to right, which lets callers count tokens inside it.
    size_t i = 0;
    int index = 0;
    while (i < line.size()) {
        const size_t start = i;
        while (i < line.size() && isBlank(line[i])) ++i;
        out.append(line.substr(start, i - start));
        // Only trailing blanks were left, so there is no token to pass on.
        if (i == line.size()) break;
        const size_t begin = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        const std::string_view token = line.substr(begin, i - begin);
        if (isNode(index++, token))
            m.node(token, out);
        else
            out.append(token);
    }
}

constexpr std::string_view kCsvHeader = "node id,";

std::string mapText(std::string_view text, Layout layout, Mapper& m) {
    std::string out;
    // Only a guess that saves regrowth; the text may become longer or shorter.
    out.reserve(text.size() + text.size() / 2);
    std::string_view rest = text;
    long long tokensBefore = 0;  // node-k and counted: the tokens of the lines before
    for (long long number = 1; !rest.empty(); ++number) {
        m.setLine(number);
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        const bool lineFeed = end != std::string_view::npos;
        rest = lineFeed ? rest.substr(end + 1) : std::string_view();
        int tokens = 0;
        switch (layout) {
            case Layout::kNodes:
                mapTokens(line, m, out, [](int, std::string_view) { return true; });
                break;
            case Layout::kCounted:
                // Only the very first token of the file is the count: in "3" followed by "0 4 7"
                // the 3 is copied and the other three are mapped. Blank lines before it do not
                // matter.
                mapTokens(line, m, out, [&](int i, std::string_view) {
                    ++tokens;
                    return tokensBefore + i > 0;
                });
                break;
            case Layout::kHeader:
                mapTokens(line, m, out, [&](int, std::string_view) { return number > 1; });
                break;
            case Layout::kNodeK:
                // Nodes and k values alternate over the whole file, whatever the line breaks: in
                // "5 3 8 2" the tokens 5 and 8 are mapped. An odd number of tokens on one line
                // shifts the roles on the next.
                mapTokens(line, m, out, [&](int i, std::string_view) {
                    ++tokens;
                    return (tokensBefore + i) % 2 == 0;
                });
                break;
            case Layout::kCommunity:
                // A token "-1" is never looked up, in either direction.
                mapTokens(line, m, out, [&](int, std::string_view t) { return t != "-1"; });
                break;
            case Layout::kQueries:
                // A line whose first non-blank byte is # is copied whole, so words in it are not
                // taken for nodes.
                if (const size_t first = line.find_first_not_of(" \t\r");
                    first != std::string_view::npos && line[first] == '#') {
                    out.append(line);
                    break;
                }
                // Only a leading token can set k: "k=4 10 11" keeps "k=4" and maps 10 and 11,
                // while a "k=" token further on is looked up as a node.
                mapTokens(line, m, out, [](int i, std::string_view t) {
                    return i > 0 || t.substr(0, 2) != "k=";
                });
                break;
            case Layout::kCsv: {
                // A header row is copied wherever it stands, not just on the first line.
                if (line.substr(0, kCsvHeader.size()) == kCsvHeader) {
                    out.append(line);
                    break;
                }
                size_t comma = line.find(',');
                // A quoted name may hold commas, so the search for the separator starts at its
                // closing quote; doubled quotes are stepped over. In "a,""b",3 the quotes at 3 and
                // 4 are skipped, the one at 6 closes, and the comma at 7 is found. Without a
                // closing quote the row is refused below.
                if (!line.empty() && line[0] == '"') {
                    size_t close = 1;
                    while ((close = line.find('"', close)) != std::string_view::npos &&
                           close + 1 < line.size() && line[close + 1] == '"')
                        close += 2;
                    comma = close == std::string_view::npos ? close : line.find(',', close);
                }
                if (comma == std::string_view::npos) m.badLine("not a CSV row \"node,...\"");
                m.node(line.substr(0, comma), out, true);
                // The rest of the row is copied from the comma on, so the other columns stay
                // unchanged.
                out.append(line.substr(comma));
                break;
            }
            case Layout::kAnswers: {
                // `at` ends on the third tab. The three columns before it are copied as they are,
                // and only the node list after it is mapped.
                size_t at = 0;
                int tabs = 0;
                for (size_t i = 0; i < line.size() && tabs < 3; ++i)
                    if (line[i] == '\t') {
                        ++tabs;
                        at = i;
                    }
                if (tabs < 3) m.badLine("not a line of tandor q's output (query, k, count, nodes)");
                out.append(line.substr(0, at + 1));
                mapTokens(line.substr(at + 1), m, out, [](int, std::string_view) { return true; });
                break;
            }
            case Layout::kNone:
                out.append(line);
                break;
        }
        // Added after the line because the lambdas above need the count of earlier lines only.
        // Layouts that do not count add 0.
        tokensBefore += tokens;
        // A last line without a line feed stays without one.
        if (lineFeed) out += '\n';
    }
    return out;
}

// write() may take only part of the text, so the loop goes on from what was accepted and repeats a
// call that a signal interrupted.
void writeAll(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            common::fatal("cannot write to standard output: %s", common::errnoText().c_str());
        }
        done += static_cast<size_t>(wrote);
    }
}

}  // namespace

std::optional<Layout> layoutNamed(std::string_view name) {
    for (const NamedLayout& l : kLayouts)
        if (name == l.name) return l.layout;
    return std::nullopt;
}

// Written by hand, so it must be kept in step with kLayouts.
const char* layoutNames() {
    return "nodes, counted, header, node-k, community, csv, queries, answers, none";
}

// Guesses the layout from the path alone, without looking at the content. The result is empty when
// nothing fits, and the caller then asks for --layout.
std::optional<Layout> layoutOfFile(const std::string& path) {
    std::string_view p = path;
    const size_t slash = p.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? p : p.substr(slash + 1);
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : p.substr(0, slash);
    // Here the folder decides, because the file names are bare numbers: "net/corecom/12.txt" is a
    // community file. Other names in such a folder go on to the tests below.
    if (endsWith(folder, "corecom") || endsWith(folder, "trusscom")) {
        std::string_view stem = name;
        if (endsWith(stem, ".txt") && allDigits(stem.substr(0, stem.size() - 4)))
            return Layout::kCommunity;
    }
    if (endsWithNumbered(name, "output_clique_", ".txt")) return Layout::kCounted;
    if (endsWithNumbered(name, "query_100_", ".txt")) return Layout::kNodes;
    struct Fixed {
        std::string_view name;
        Layout layout;
    };
    constexpr Fixed kFixed[] = {
        {"core_query_index.csv", Layout::kCsv},
        {"truss_query.csv", Layout::kCsv},
        {"cpm_query.csv", Layout::kNone},
        {"core_querynodes.txt", Layout::kNodeK},
        {"truss_querynodes.txt", Layout::kNodeK},
        {"core_index.txt", Layout::kNodeK},
        {"query1.txt", Layout::kNodes},
        {"graph.txt", Layout::kNodes},
        {"graph.e", Layout::kNodes},
        {"edges.txt", Layout::kHeader},
    };
    // The end of the name is compared, so a prefixed "x_graph.txt" counts too. No entry is the end
    // of another, so their order does not matter.
    for (const Fixed& f : kFixed)
        if (endsWith(name, f.name)) return f.layout;
    return std::nullopt;
}

std::string mapIdsText(std::string_view text, const std::string& file, Layout layout,
                       const std::string& idsPath, std::string_view idsText, bool toOriginal) {
    // The name map is built just for the direction that looks names up.
    const IdTable ids(idsPath, idsText, !toOriginal);
    Mapper m(ids, file, toOriginal);
    return mapText(text, layout, m);
}

void mapOriginalIds(const char* job, const std::string& net, const std::string& file,
                    std::optional<Layout> layout, bool toOriginal) {
    // A layout given by the caller wins over the file name.
    if (!layout) layout = layoutOfFile(file);
    if (!layout)
        common::fatal(
            "%s: %s is no file of the suite that it knows by name; name its layout "
            "with --layout (%s)",
            job, file.c_str(), layoutNames());
    const std::string text = readText(file);
    // No separator is inserted, so `net` must bring its own trailing slash when it is a folder.
    const std::string idsPath = net + "node_ids.txt";
    const std::string idsText = readText(idsPath);
    writeAll(mapIdsText(text, file, *layout, idsPath, idsText, toOriginal));
}

}  // namespace graphprep

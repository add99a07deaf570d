// Fuzz target: to-original and from-original over one file and one
// node_ids.txt, in every layout. The input's first byte picks the layout;
// the rest is node_ids.txt and the file, cut at the separator. A mapping that
// succeeds must give the file back when mapped the other way whenever the
// file's tokens are all that the inverse reads back: checked for to-original
// of the nodes layout with canonical ids (no leading zeros).
#include <cstdlib>
#include <string>

#include "graphprep/original_ids.h"
#include "tests/fuzz/fuzz_support.h"

using namespace graphprep;

const char fuzz::kProgram[] = "graphprep";

namespace {

constexpr Layout kLayouts[] = {Layout::kNodes,   Layout::kCounted,   Layout::kHeader,
                               Layout::kNodeK,   Layout::kCommunity, Layout::kCsv,
                               Layout::kQueries, Layout::kAnswers,   Layout::kNone};

// Whether every token of `text` is a decimal number without a leading zero.
bool canonicalIds(const std::string& text) {
    bool start = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\n') {
            start = true;
            continue;
        }
        if (c < '0' || c > '9') return false;
        if (start && c == '0' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9')
            return false;
        start = false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Layout layout = kLayouts[data[0] % std::size(kLayouts)];
    auto parts = fuzz::splitInput(data + 1, size - 1, 2);
    const std::string ids(parts[0]), file(parts[1]);
    std::string forward;
    bool mapped = false;
    fuzz::runReader([&] {
        forward = mapIdsText(file, "f.txt", layout, "node_ids.txt", ids, true);
        mapped = true;
    });
    fuzz::runReader([&] { mapIdsText(file, "f.txt", layout, "node_ids.txt", ids, false); });
    if (!mapped || layout != Layout::kNodes || !canonicalIds(file)) return 0;
    std::string back;
    bool unique = false;
    fuzz::runReader([&] {
        back = mapIdsText(forward, "f.txt", layout, "node_ids.txt", ids, false);
        unique = true;
    });
    // Names with blanks split into several tokens; such node_ids.txt files give no round trip.
    if (unique && ids.find_first_of(" \t\r") == std::string::npos && back != file) std::abort();
    return 0;
}

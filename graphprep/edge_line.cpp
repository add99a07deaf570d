#include "graphprep/edge_line.h"

#include <cstdint>

#include "common/int_scan.h"
#include "graphprep/graph.h"

namespace graphprep {

namespace {

inline bool isTokenByte(unsigned char c) {
    return static_cast<unsigned char>(c - '0') < 10 || c == '.';
}

// The leading digits of a token, at most kMaxNodeId; whatever follows them
// ends the number (12.5 reads as 12).
constexpr common::IntRules kIdRules{common::IntRules::Sign::kNone, kMaxNodeId,
                                    common::IntRules::Overflow::kReject,
                                    common::IntRules::Ending::kAnyByte};

// Reads the id that starts the token at `t`, within the piece [s, s + len);
// false when it exceeds kMaxNodeId. A piece that ends with its line feed
// needs no check of its end.
inline bool readId(const char* t, const char* s, size_t len, int& out) {
    int64_t value;
    const common::IntStatus status = s[len - 1] == '\n'
                                         ? common::scanTerminatedInt(t, kIdRules, value)
                                         : common::scanInt(t, s + len, kIdRules, value);
    if (status != common::IntStatus::kOk) return false;
    out = static_cast<int>(value);
    return true;
}

}  // namespace

int countTokens(const char* s, size_t len) {
    int count = 0;
    bool inToken = false;
    for (size_t i = 0; i < len && s[i] != '\0'; ++i) {
        bool t = isTokenByte(static_cast<unsigned char>(s[i]));
        count += t && !inToken;
        inToken = t;
    }
    return count;
}

LineKind classifyLine(const char* s, size_t len, int numCnt, int& u, int& v) {
    if (numCnt < 2 || !startsWithDigit(s, len)) return LineKind::NoEdge;
    const char* starts[2] = {s, nullptr};
    int count = 0;
    bool inToken = false;
    for (size_t i = 0; i < len && s[i] != '\0'; ++i) {
        bool t = isTokenByte(static_cast<unsigned char>(s[i]));
        if (t && !inToken) {
            if (count < 2) starts[count] = s + i;
            if (++count > numCnt) return LineKind::NoEdge;
        }
        inToken = t;
    }
    if (count != numCnt || *starts[1] == '.') return LineKind::NoEdge;
    int a, b;
    if (!readId(starts[0], s, len, a) || !readId(starts[1], s, len, b))
        return LineKind::IdOutOfRange;
    u = a;
    v = b;
    return LineKind::Edge;
}

}  // namespace graphprep

#include "graphprep/edge_line.h"

#include <cstdint>

#include "graphprep/graph.h"

namespace {

inline bool isTokenByte(unsigned char c) {
    return static_cast<unsigned char>(c - '0') < 10 || c == '.';
}

// Reads the leading digits of a token; false when they exceed kMaxNodeId.
inline bool readId(const char* t, int& out) {
    int64_t value = 0;
    for (unsigned char d; (d = static_cast<unsigned char>(*t - '0')) < 10; ++t) {
        value = value * 10 + d;
        if (value > kMaxNodeId) return false;
    }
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
    if (!readId(starts[0], a) || !readId(starts[1], b)) return LineKind::IdOutOfRange;
    u = a;
    v = b;
    return LineKind::Edge;
}

// The token rules of the raw edge-list parser, applied to one line piece.
//
// A piece's text ends at its length or at its first NUL byte, whichever comes
// first. A token is a maximal run of decimal digits and periods; every other
// byte separates tokens. Neither function writes to the piece.
#pragma once

#include <cstddef>

namespace graphprep {

// Whether the piece starts with a decimal digit (the only pieces that count).
inline bool startsWithDigit(const char* s, size_t len) {
    return len > 0 && static_cast<unsigned char>(s[0] - '0') < 10;
}

// The number of tokens in the piece.
int countTokens(const char* s, size_t len);

enum class LineKind {
    NoEdge,  // does not start with a digit, wrong token count, or second token starts with "."
    Edge,    // u and v are set
    IdOutOfRange,  // the right shape, but an end is above kMaxNodeId
};

// Classifies a piece for a file of `numCnt` columns; on Edge stores the first
// two tokens, read as decimal integers up to their first non-digit, in u and v.
// Self loops count as edges here; with `numCnt` below 2 no piece holds an edge.
// Stops scanning once the count is exceeded. u and v change only on Edge.
LineKind classifyLine(const char* s, size_t len, int numCnt, int& u, int& v);

}  // namespace graphprep

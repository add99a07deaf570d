/*
 * Handles the tokens that the eight-byte path of `next` passes on: each is scanned under the
 * reader's rules and comes back as value and end, or ends the process with a message.
 */
#include "common/int_scan.h"

#include <cstddef>

#include "common/error.h"

namespace common {

namespace {
// The token as shown in a message: at most 40 bytes, control bytes as '?'.
std::string shown(const char* begin, const char* end) {
    constexpr std::ptrdiff_t kShown = 40;
    std::string token(begin, end - begin > kShown ? kShown : end - begin);
    for (char& c : token)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    return token;
}
}  // namespace

IntTokens::Token IntTokens::readToken(const char* p, const char* end) const {
    int64_t value;
    const char* token = p;
    const IntStatus status = scanInt(p, end, rules_, value);
    if (status == IntStatus::kOk) return {p, value};
    // `p` has not moved after a failure, so the message shows everything up to the next white
    // space: "12x4 5" is reported as "12x4".
    const char* stop = token;
    while (stop != end && !isSpace(*stop)) ++stop;
    const std::string text = shown(token, stop);
    if (status == IntStatus::kOutOfRange)
        fatal("%s line %lld: %s is out of range", path_.c_str(), static_cast<long long>(line_),
              text.c_str());
    fatal("%s line %lld: \"%s\" is not an integer", path_.c_str(), static_cast<long long>(line_),
          text.c_str());
}

}  // namespace common

#include "coretruss/int_pairs.h"

#include <cstddef>

namespace coretruss::detail {

namespace {
// The token as shown in a message: at most 40 characters, control bytes as '?'.
std::string shown(const char* begin, const char* end) {
    constexpr std::ptrdiff_t kShown = 40;
    std::string token(begin, end - begin > kShown ? kShown : end - begin);
    for (char& c : token)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    return token;
}
}  // namespace

void badToken(const std::string& path, int64_t line, const char* begin, const char* end) {
    common::fatal("%s line %lld: \"%s\" is not an integer", path.c_str(),
                  static_cast<long long>(line), shown(begin, end).c_str());
}

void outOfRange(const std::string& path, int64_t line, const char* begin, const char* end) {
    common::fatal("%s line %lld: %s is out of range", path.c_str(), static_cast<long long>(line),
                  shown(begin, end).c_str());
}

void unpaired(const std::string& path, int64_t line) {
    common::fatal("%s line %lld: the last integer has no partner (integers come in pairs)",
                  path.c_str(), static_cast<long long>(line));
}

}  // namespace coretruss::detail

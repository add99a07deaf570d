// The manifest of an index build, "index.sum": one line per index file,
//   "<name> <size in bytes> <checksum, 16 lower-case hex digits>"
// for "index.bin", "meta.bin", "mc.bin" and "imci.bin", in that order.
//
// The build syncs the four files under temporary names, then renames the
// manifest into place, then the four files. Whatever moment a build is
// stopped at, the four files under their final names match the manifest only
// when they all come from the one build it describes; a set that does not
// match is refused, so a loaded index is never a mix of two builds. The four
// files keep their bytes: the manifest is the only addition.
//
// The checksum runs over the files' 32-bit words (every index file is a
// whole number of them) in four independent lanes: about 1 ns per word.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tandor {

namespace indexsum {

inline constexpr const char* kManifest = "index.sum";
inline constexpr std::array<const char*, 4> kFiles = {"index.bin", "meta.bin", "mc.bin",
                                                      "imci.bin"};

// Streaming checksum of a sequence of 32-bit words; chunks may be of any size.
class Checksum {
   public:
    void add(const int* words, size_t n);
    uint64_t value() const;
    uint64_t bytes() const { return count_ * 4; }

   private:
    uint64_t lane_[4] = {0x243f6a8885a308d3ULL, 0x13198a2e03707344ULL, 0xa4093822299f31d0ULL,
                         0x082efa98ec4e6c89ULL};
    uint64_t count_ = 0;
};

struct Entry {
    uint64_t size = 0;
    uint64_t sum = 0;
};
using Manifest = std::array<Entry, 4>;

// The manifest's text for the four entries, in the order of kFiles.
std::string format(const Manifest& m);

// Reads dir + kManifest; ends the process with a message naming it when it
// is missing or malformed.
Manifest read(const std::string& dir);

// Ends the process with the message of a dir + kFiles[i] that does not match
// its manifest entry (in size or checksum), for the readers, which checksum a
// file while they read it.
[[noreturn]] void mismatch(const std::string& dir, size_t i);

}  // namespace indexsum

}  // namespace tandor

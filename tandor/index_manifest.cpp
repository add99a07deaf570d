/*
 * Computes the index files' checksums and converts the manifest to and from its text. A Checksum
 * takes words through add in chunks and folds its lanes and word count in value. format and read
 * both walk kFiles in order, so entry i describes kFiles[i].
 */
#include "tandor/index_manifest.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "common/error.h"
#include "common/file_read.h"

namespace tandor {

namespace indexsum {

namespace {

// Going through uint32_t keeps a negative word from sign-extending into the upper half of h.
inline uint64_t step(uint64_t h, int word) {
    h = (h ^ static_cast<uint32_t>(word)) * 0x9e3779b97f4a7c15ULL;
    return h ^ (h >> 29);
}

}  // namespace

// Word i of the whole sequence goes to lane i mod 4; the four lanes are kept
// in registers over runs of four words, so their chains overlap.
void Checksum::add(const int* words, size_t n) {
    size_t i = 0;
    // Fills up the group of four that an earlier call left open, so chunk borders do not affect
    // the sum: with count_ at 6, the next two words go to lanes 2 and 3.
    for (; i < n && (count_ & 3) != 0; ++i, ++count_)
        lane_[count_ & 3] = step(lane_[count_ & 3], words[i]);
    uint64_t a = lane_[0], b = lane_[1], c = lane_[2], d = lane_[3];
    const size_t runs = (n - i) / 4;
    for (size_t r = 0; r < runs; ++r, i += 4) {
        a = step(a, words[i]);
        b = step(b, words[i + 1]);
        c = step(c, words[i + 2]);
        d = step(d, words[i + 3]);
    }
    count_ += runs * 4;
    lane_[0] = a, lane_[1] = b, lane_[2] = c, lane_[3] = d;
    // At most three words are left here, and they start at lane 0.
    for (; i < n; ++i, ++count_) lane_[count_ & 3] = step(lane_[count_ & 3], words[i]);
}

uint64_t Checksum::value() const {
    // Starting from the word count brings the sequence's length into the sum.
    uint64_t h = count_;
    for (uint64_t lane : lane_) {
        h = (h ^ lane) * 0xbf58476d1ce4e5b9ULL;
        h ^= h >> 31;
    }
    return h;
}

std::string format(const Manifest& m) {
    std::string text;
    char line[96];
    for (size_t i = 0; i < kFiles.size(); ++i) {
        // The longest line takes 9 + 1 + 20 + 1 + 16 + 1 = 48 characters, which fits the buffer.
        // Zero padding gives the 16 digits that read insists on.
        std::snprintf(line, sizeof line, "%s %" PRIu64 " %016" PRIx64 "\n", kFiles[i], m[i].size,
                      m[i].sum);
        text += line;
    }
    return text;
}

Manifest read(const std::string& dir) {
    const std::string path = dir + kManifest;
    std::string text;
    if (!common::readTextFile(path, text))
        common::fatal(
            "cannot open %s: %s; the index is missing or its build did not finish: "
            "run mode t again",
            path.c_str(), common::readFailureText().c_str());
    Manifest m;
    const char* p = text.c_str();
    for (size_t i = 0; i < kFiles.size(); ++i) {
        char name[16];
        char sum[17];
        int used = 0;
        // %n is not counted in the result, so 3 means all fields matched and `used` is set. A
        // seventeenth digit fails the newline test.
        if (std::sscanf(p, "%15s %" SCNu64 " %16[0-9a-f]%n", name, &m[i].size, sum, &used) != 3 ||
            std::strcmp(name, kFiles[i]) != 0 || std::strlen(sum) != 16 || p[used] != '\n')
            common::fatal("bad index file %s: line %zu is not \"%s <size> <checksum>\"",
                          path.c_str(), i + 1, kFiles[i]);
        m[i].sum = std::strtoull(sum, nullptr, 16);
        p += used + 1;
    }
    if (*p != '\0')
        common::fatal("bad index file %s: trailing text after the four lines", path.c_str());
    return m;
}

void mismatch(const std::string& dir, size_t i) {
    common::fatal(
        "%s%s does not match %s%s: the index build was interrupted or the file "
        "was changed; run mode t again",
        dir.c_str(), kFiles[i], dir.c_str(), kManifest);
}

}  // namespace indexsum

}  // namespace tandor

/*
 * Serves text as views into one buffer, so no piece is copied. A refill happens when fewer than
 * kPieceMax unread bytes remain, which keeps a block's end from cutting a piece short.
 */
#include "graphprep/piece_reader.h"

#include <cstring>

#include "common/error.h"

namespace graphprep {

PieceReader::PieceReader(std::string path) : path_(path), in_(std::move(path)), buf_(1 << 20) {}

void PieceReader::refill() {
    // The unread tail, under 1023 bytes, moves to the front, which overwrites the piece handed out
    // last.
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    while (!eof_ && end_ < buf_.size()) {
        const size_t got = in_.read(buf_.data() + end_, buf_.size() - end_);
        if (got == 0) eof_ = true;
        if (!sawNul_ && std::memchr(buf_.data() + end_, '\0', got)) sawNul_ = true;
        end_ += got;
    }
}

bool PieceReader::next(const char*& data, size_t& len) {
    if (end_ - pos_ < kPieceMax && !eof_) refill();
    if (pos_ == end_) return false;
    const char* start = buf_.data() + pos_;
    size_t limit = std::min(kPieceMax, end_ - pos_);
    const void* lf = std::memchr(start, '\n', limit);
    len = lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) + 1 : limit;
    data = start;
    pos_ += len;
    // A 2000-byte line comes as pieces of 1023 and 977 bytes; the second finds lastEndedLine_
    // false, so line_ stays and startsLine_ turns false.
    startsLine_ = lastEndedLine_;
    if (lastEndedLine_) ++line_;
    lastEndedLine_ = lf != nullptr;
    // sawNul_ may stem from bytes further on in the buffer, so each piece is then searched itself.
    if (sawNul_ && std::memchr(start, '\0', len)) rejectBinary();
    return true;
}

void PieceReader::rejectBinary() const {
    // A tar header holds "ustar" at byte 257; its NUL bytes come first, so the
    // first block is still in the buffer's first bytes when line 1 is refused.
    constexpr size_t kTarMagic = 257;
    // The size test keeps the comparison within bytes that were read.
    if (line_ == 1 && end_ >= kTarMagic + 5 &&
        std::memcmp(buf_.data() + kTarMagic, "ustar", 5) == 0)
        common::fatal(
            "%s is a tar archive, not a text edge list; extract the edge list from it first "
            "(tar -xf %s)",
            path_.c_str(), path_.c_str());
    common::fatal("%s line %lld: a NUL byte; this is a binary file, not a text edge list",
                  path_.c_str(), line_);
}

}  // namespace graphprep

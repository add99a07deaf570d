/*
 * Serves pieces from a sliding window: pos_ to end_ holds the bytes read but not yet handed out,
 * and next() has it refilled when it could cut a piece short.
 */
#include "graphprep/piece_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/error.h"
#include "common/file_read.h"

namespace graphprep {

PieceReader::PieceReader(std::string path) : path_(std::move(path)), buf_(1 << 20) {
    fd_ = common::openRegularFile(path_);
    if (fd_ < 0)
        common::fatal("cannot open %s: %s", path_.c_str(), common::readFailureText().c_str());
}

PieceReader::~PieceReader() { ::close(fd_); }

void PieceReader::refill() {
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    // read() may return fewer bytes than asked, hence the loop.
    while (!eof_ && end_ < buf_.size()) {
        ssize_t got = ::read(fd_, buf_.data() + end_, buf_.size() - end_);
        if (got < 0) {
            if (errno == EINTR) continue;
            common::fatal("cannot read %s: %s", path_.c_str(), common::errnoText().c_str());
        }
        if (got == 0) eof_ = true;
        if (!sawNul_ && std::memchr(buf_.data() + end_, '\0', static_cast<size_t>(got)))
            sawNul_ = true;
        end_ += static_cast<size_t>(got);
    }
}

bool PieceReader::next(const char*& data, size_t& len) {
    // With 1023 bytes in hand no piece can be cut by a block border; after the end of the file a
    // shorter rest is final.
    if (end_ - pos_ < kPieceMax && !eof_) refill();
    if (pos_ == end_) return false;
    const char* start = buf_.data() + pos_;
    size_t limit = std::min(kPieceMax, end_ - pos_);
    const void* lf = std::memchr(start, '\n', limit);
    len = lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) + 1 : limit;
    data = start;
    pos_ += len;
    // Takes the previous piece's flag before it is overwritten: a 2000-byte line gives pieces of
    // 1023 and 977 bytes, the second with startsLine_ false and line_ unchanged.
    startsLine_ = lastEndedLine_;
    if (lastEndedLine_) ++line_;
    lastEndedLine_ = lf != nullptr;
    return true;
}

}  // namespace graphprep

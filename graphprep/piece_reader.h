// Reads a text file in the pieces that fgets with a 1024-byte buffer returns:
// each piece runs up to and including the next line feed, or holds 1023 bytes
// when no line feed comes sooner; the last piece may end without one.
//
// The file is read in 1 MiB blocks through InputStream, so a compressed file
// gives the pieces of its text; each piece costs one memchr over at most 1023
// bytes and no copy. Pieces are views into the reader's buffer, valid until
// the next call of `next`. Open, read and decompression failures end the
// process with a message naming the file, and so does a piece holding a NUL
// byte (a binary file, never text): "<path> line L: a NUL byte; ..." (one
// memchr per 1 MiB block finds whether any piece needs the check), or
// "<path> is a tar archive ..." when the text starts with a tar header (a
// published .tar.gz or .tar.bz2 holds its edge list inside one).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "graphprep/input_stream.h"

namespace graphprep {

class PieceReader {
   public:
    static constexpr size_t kPieceMax = 1023;

    explicit PieceReader(std::string path);

    // Hands out the next piece; returns false at the end of the file.
    bool next(const char*& data, size_t& len);

    // The 1-based number of the line the last piece handed out belongs to.
    long long lineNumber() const { return line_; }

    // Whether the last piece handed out starts its line; false for the
    // continuation pieces of a line longer than kPieceMax bytes.
    bool startsLine() const { return startsLine_; }

   private:
    void refill();
    // Ends the process for a piece holding a NUL byte, naming a tar archive as such.
    [[noreturn]] void rejectBinary() const;

    std::string path_;
    InputStream in_;
    std::vector<char> buf_;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool eof_ = false;
    long long line_ = 0;
    bool lastEndedLine_ = true;
    bool startsLine_ = true;
    bool sawNul_ = false;  // some block read so far holds a NUL byte
};

}  // namespace graphprep

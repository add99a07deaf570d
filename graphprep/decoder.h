// The decoders behind InputStream (input_stream.h): one per compressed format,
// each in its own file, built only when its library was found.
//
// A decoder pulls compressed blocks from a RawBlocks and writes the text into
// the caller's buffer. It ends the process through RawBlocks::fail on damaged
// or cut-short data, so it returns 0 only after the last member ended whole.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace graphprep {

// The compressed bytes of one open file, handed out a block at a time.
class RawBlocks {
   public:
    RawBlocks(int fd, std::string path, const char* format);

    // The next block of the file; false at its end. The block stays valid
    // until the next call.
    bool next(const unsigned char*& data, size_t& size);

    // Ends the process: "<path>: cannot decompress its <format> data: <reason>".
    [[noreturn]] void fail(const char* reason) const;

   private:
    int fd_;
    std::string path_;
    const char* format_;
    std::vector<unsigned char> buf_;
};

class Decoder {
   public:
    virtual ~Decoder() = default;
    // Up to `size` bytes of text; 0 only at the end of the last member.
    virtual size_t read(char* out, size_t size) = 0;
};

std::unique_ptr<Decoder> makeGzipDecoder(RawBlocks& in);
std::unique_ptr<Decoder> makeBzip2Decoder(RawBlocks& in);
std::unique_ptr<Decoder> makeXzDecoder(RawBlocks& in);
std::unique_ptr<Decoder> makeZstdDecoder(RawBlocks& in);

}  // namespace graphprep

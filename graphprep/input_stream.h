// The text of an input file, read in blocks and decompressed on the fly when
// the file starts with the magic bytes of gzip, bzip2, xz or zstd.
//
// Only regular files are opened (folders, devices, FIFOs and sockets are
// refused, as common::openRegularFile says). A compressed file is decoded as
// a stream into the caller's buffer: memory is the decoder's state (xz at most
// kXzMemoryLimit, zstd at most its default 128 MiB window) and one 256 KiB block
// of compressed bytes; nothing is written to disk. Concatenated members or
// streams (pigz, bgzip, pbzip2, xz and zstd multi-stream files) read as one
// text. Every failure ends the process with a message naming the file: a
// file that cannot be opened or read; a format whose library this build
// lacks (naming the format, the package and the command that decompresses
// it); compressed data that is damaged, cut short, or followed by bytes that
// start no further member.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace graphprep {

class Decoder;
class RawBlocks;

// The largest memory an xz stream may ask for (its dictionary); xz -9 needs 65 MiB.
constexpr uint64_t kXzMemoryLimit = uint64_t{1} << 30;

class InputStream {
   public:
    explicit InputStream(std::string path);
    ~InputStream();
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;

    // Reads up to `size` bytes of the text into `out`; returns 0 only at its end.
    size_t read(char* out, size_t size);

    // "plain", "gzip", "bzip2", "xz" or "zstd".
    const char* format() const { return format_; }

   private:
    std::string path_;
    int fd_ = -1;
    const char* format_ = "plain";
    std::unique_ptr<RawBlocks> raw_;
    std::unique_ptr<Decoder> decoder_;
};

// The whole text of `path`, read through an InputStream (so decompressed).
std::string readText(const std::string& path);

}  // namespace graphprep

/*
 * Serves the text of one file, plain or compressed, through a single read call. The InputStream
 * constructor compares the file's first bytes with the magic numbers in kFormats; on a match it
 * puts a decoder, fed by a RawBlocks, in front of the descriptor, otherwise decoder_ stays null
 * and read() goes straight to the descriptor. Failures go to common::fatal, so a caller handles
 * only bytes and the end.
 */
#include "graphprep/input_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/error.h"
#include "common/file_read.h"
#include "graphprep/decoder.h"

namespace graphprep {

namespace {

using Factory = std::unique_ptr<Decoder> (*)(RawBlocks&);

// A factory is null when the build found no library for its format.
#ifdef GRAPHPREP_WITH_GZIP
constexpr Factory kGzip = makeGzipDecoder;
#else
constexpr Factory kGzip = nullptr;
#endif
#ifdef GRAPHPREP_WITH_BZIP2
constexpr Factory kBzip2 = makeBzip2Decoder;
#else
constexpr Factory kBzip2 = nullptr;
#endif
#ifdef GRAPHPREP_WITH_XZ
constexpr Factory kXz = makeXzDecoder;
#else
constexpr Factory kXz = nullptr;
#endif
#ifdef GRAPHPREP_WITH_ZSTD
constexpr Factory kZstd = makeZstdDecoder;
#else
constexpr Factory kZstd = nullptr;
#endif

struct Format {
    const char* magic;
    size_t size;
    const char* name;
    const char* package;  // Debian's development package of its library
    Factory make;
};

// Sizes are explicit because the xz magic ends in a NUL byte; its literal is split so that the 7
// is not taken into the hex escape.
constexpr Format kFormats[] = {
    {"\x1f\x8b", 2, "gzip", "zlib1g-dev", kGzip},
    {"BZh", 3, "bzip2", "libbz2-dev", kBzip2},
    {"\xfd"
     "7zXZ\0",
     6, "xz", "liblzma-dev", kXz},
    {"\x28\xb5\x2f\xfd", 4, "zstd", "libzstd-dev", kZstd},
};

constexpr size_t kBlock = size_t{256} << 10;

// Reads into `out` until it is full or the file ends; ends the process on a read error.
size_t readSome(int fd, const std::string& path, void* out, size_t size) {
    // One successful read() is returned even when it is shorter than `size`; only a call
    // interrupted by a signal is repeated.
    for (;;) {
        const ssize_t got = ::read(fd, out, size);
        if (got >= 0) return static_cast<size_t>(got);
        if (errno != EINTR)
            common::fatal("cannot read %s: %s", path.c_str(), common::errnoText().c_str());
    }
}

}  // namespace

RawBlocks::RawBlocks(int fd, std::string path, const char* format)
    : fd_(fd), path_(std::move(path)), format_(format), buf_(kBlock) {}

// `data` points into buf_, which the next call overwrites, so a block must be used up before the
// next is asked for.
bool RawBlocks::next(const unsigned char*& data, size_t& size) {
    size = readSome(fd_, path_, buf_.data(), buf_.size());
    data = buf_.data();
    return size > 0;
}

void RawBlocks::fail(const char* reason) const {
    common::fatal("%s: cannot decompress its %s data: %s", path_.c_str(), format_, reason);
}

InputStream::InputStream(std::string path) : path_(std::move(path)) {
    fd_ = common::openRegularFile(path_);
    if (fd_ < 0)
        common::fatal("cannot open %s: %s", path_.c_str(), common::readFailureText().c_str());
    // Six bytes cover the longest magic. pread leaves the file offset at 0, so later reads still
    // begin with these bytes.
    unsigned char head[6] = {};
    ssize_t got;
    do got = ::pread(fd_, head, sizeof head, 0);
    while (got < 0 && errno == EINTR);
    if (got < 0) common::fatal("cannot read %s: %s", path_.c_str(), common::errnoText().c_str());
    for (const Format& f : kFormats) {
        if (static_cast<size_t>(got) < f.size || std::memcmp(head, f.magic, f.size) != 0) continue;
        if (!f.make)
            common::fatal(
                "%s is %s-compressed, and this graphprep was built without %s (install %s "
                "and build it again, or decompress the file: %s -dc %s > FILE)",
                path_.c_str(), f.name, f.name, f.package, f.name, path_.c_str());
        format_ = f.name;
        // The decoder is given a reference to *raw_, so raw_ is made first and the destructor
        // drops the decoder before it.
        raw_ = std::make_unique<RawBlocks>(fd_, path_, f.name);
        decoder_ = f.make(*raw_);
        return;
    }
}

InputStream::~InputStream() {
    decoder_.reset();
    ::close(fd_);
}

size_t InputStream::read(char* out, size_t size) {
    if (decoder_) return decoder_->read(out, size);
    return readSome(fd_, path_, out, size);
}

std::string readText(const std::string& path) {
    InputStream in(path);
    std::string text;
    size_t used = 0;
    for (;;) {
        // The room offered is never zero, so a read of 0 means the end. Past 512 KiB the step is
        // half the text (1 MiB used gives 512 KiB more), which keeps the total copying linear.
        text.resize(used + std::max<size_t>(kBlock, used / 2));
        const size_t got = in.read(text.data() + used, text.size() - used);
        if (got == 0) break;
        used += got;
    }
    text.resize(used);
    return text;
}

}  // namespace graphprep

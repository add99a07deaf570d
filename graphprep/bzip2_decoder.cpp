// bzip2 through libbz2: each stream is decompressed in turn, so the streams
// that pbzip2 writes (and any concatenation) read as one text.
#include <bzlib.h>

#include "common/error.h"
#include "graphprep/decoder.h"

namespace graphprep {

namespace {

class Bzip2Decoder final : public Decoder {
   public:
    explicit Bzip2Decoder(RawBlocks& in) : in_(in) { start(); }
    ~Bzip2Decoder() override { BZ2_bzDecompressEnd(&s_); }

    size_t read(char* out, size_t size) override {
        s_.next_out = out;
        s_.avail_out = static_cast<unsigned>(size);
        while (s_.avail_out == size) {
            if (s_.avail_in == 0 && !eof_) {
                const unsigned char* data;
                size_t got;
                eof_ = !in_.next(data, got);
                s_.next_in = const_cast<char*>(reinterpret_cast<const char*>(data));
                s_.avail_in = static_cast<unsigned>(got);
            }
            if (s_.avail_in == 0 && eof_ && !inStream_) break;
            const bool starved = s_.avail_in == 0;
            const int status = BZ2_bzDecompress(&s_);
            if (status == BZ_STREAM_END) {
                BZ2_bzDecompressEnd(&s_);
                start();
            } else if (status == BZ_OK) {
                inStream_ = true;
                // Without input, a call that gives no text will never give any.
                if (starved && s_.avail_out == size)
                    in_.fail("the file ends inside the compressed data");
            } else if (status == BZ_MEM_ERROR) {
                common::fatal("out of memory");
            } else {
                in_.fail(status == BZ_DATA_ERROR_MAGIC ? "bytes that start no bzip2 stream"
                                                       : "damaged data");
            }
        }
        return size - s_.avail_out;
    }

   private:
    void start() {
        const bz_stream kept = s_;  // the unread input and the room left in the caller's buffer
        s_ = bz_stream{};
        if (BZ2_bzDecompressInit(&s_, 0, 0) != BZ_OK) common::fatal("out of memory");
        s_.next_in = kept.next_in;
        s_.avail_in = kept.avail_in;
        s_.next_out = kept.next_out;
        s_.avail_out = kept.avail_out;
        inStream_ = false;
    }

    RawBlocks& in_;
    bz_stream s_{};
    bool eof_ = false;
    bool inStream_ = false;
};

}  // namespace

std::unique_ptr<Decoder> makeBzip2Decoder(RawBlocks& in) {
    return std::make_unique<Bzip2Decoder>(in);
}

}  // namespace graphprep

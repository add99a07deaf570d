// gzip through zlib's inflate: each member is inflated in turn, so the
// members that pigz or bgzip write (and any concatenation) read as one text.
#include <zlib.h>

#include "common/error.h"
#include "graphprep/decoder.h"

namespace graphprep {

namespace {

class GzipDecoder final : public Decoder {
   public:
    explicit GzipDecoder(RawBlocks& in) : in_(in) {
        if (inflateInit2(&z_, 16 + MAX_WBITS) != Z_OK) common::fatal("out of memory");
    }
    ~GzipDecoder() override { inflateEnd(&z_); }

    size_t read(char* out, size_t size) override {
        z_.next_out = reinterpret_cast<Bytef*>(out);
        z_.avail_out = static_cast<uInt>(size);
        while (z_.avail_out == size) {
            if (z_.avail_in == 0 && !eof_) {
                const unsigned char* data;
                size_t got;
                eof_ = !in_.next(data, got);
                z_.next_in = const_cast<Bytef*>(data);
                z_.avail_in = static_cast<uInt>(got);
            }
            if (z_.avail_in == 0 && eof_ && !inMember_) break;
            const int status = inflate(&z_, Z_NO_FLUSH);
            if (status == Z_STREAM_END) {
                inMember_ = false;
                inflateReset(&z_);
            } else if (status == Z_OK) {
                inMember_ = true;
            } else if (status != Z_BUF_ERROR) {
                in_.fail(z_.msg ? z_.msg : "damaged data");
            } else if (eof_) {
                in_.fail("the file ends inside the compressed data");
            }
        }
        return size - z_.avail_out;
    }

   private:
    RawBlocks& in_;
    z_stream z_{};
    bool eof_ = false;
    bool inMember_ = false;  // some bytes of a member were read, and it has not ended
};

}  // namespace

std::unique_ptr<Decoder> makeGzipDecoder(RawBlocks& in) {
    return std::make_unique<GzipDecoder>(in);
}

}  // namespace graphprep

// zstd through libzstd's streaming decoder, which reads concatenated and
// skippable frames as one text; a frame whose window passes libzstd's
// default limit (128 MiB) is refused.
#include <zstd.h>

#include "common/error.h"
#include "graphprep/decoder.h"

namespace graphprep {

namespace {

class ZstdDecoder final : public Decoder {
   public:
    explicit ZstdDecoder(RawBlocks& in) : in_(in), s_(ZSTD_createDStream()) {
        if (!s_) common::fatal("out of memory");
    }
    ~ZstdDecoder() override { ZSTD_freeDStream(s_); }

    size_t read(char* out, size_t size) override {
        ZSTD_outBuffer o{out, size, 0};
        while (o.pos == 0) {
            if (input_.pos == input_.size && !eof_) {
                const unsigned char* data;
                size_t got;
                eof_ = !in_.next(data, got);
                input_ = ZSTD_inBuffer{data, got, 0};
            }
            const bool starved = input_.pos == input_.size;
            const size_t before = input_.pos;
            const size_t status = ZSTD_decompressStream(s_, &o, &input_);
            if (ZSTD_isError(status)) in_.fail(ZSTD_getErrorName(status));
            // A call that did nothing returns the size of the next frame's header.
            if (input_.pos != before || o.pos != 0) inFrame_ = status != 0;
            if (starved && o.pos == 0) {
                if (inFrame_) in_.fail("the file ends inside the compressed data");
                break;
            }
        }
        return o.pos;
    }

   private:
    RawBlocks& in_;
    ZSTD_DStream* s_;
    ZSTD_inBuffer input_{nullptr, 0, 0};
    bool eof_ = false;
    bool inFrame_ = false;  // the last frame begun has not ended, or text is still buffered
};

}  // namespace

std::unique_ptr<Decoder> makeZstdDecoder(RawBlocks& in) {
    return std::make_unique<ZstdDecoder>(in);
}

}  // namespace graphprep

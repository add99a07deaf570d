// xz through liblzma's stream decoder with LZMA_CONCATENATED, so
// concatenated streams read as one text; a stream that asks for more memory
// than kXzMemoryLimit is refused.
#include <lzma.h>

#include "common/error.h"
#include "graphprep/decoder.h"
#include "graphprep/input_stream.h"

namespace graphprep {

namespace {

// Decompresses on demand: read pulls a block from in_ only once liblzma has used up the last one,
// since next_in points into that block. The lzma_stream carries the decoding state from one read
// to the next.
class XzDecoder final : public Decoder {
   public:
    explicit XzDecoder(RawBlocks& in) : in_(in) {
        if (lzma_stream_decoder(&s_, kXzMemoryLimit, LZMA_CONCATENATED) != LZMA_OK)
            common::fatal("out of memory");
    }
    ~XzDecoder() override { lzma_end(&s_); }

    size_t read(char* out, size_t size) override {
        s_.next_out = reinterpret_cast<uint8_t*>(out);
        s_.avail_out = size;
        // One lzma_code call may take input, such as a header, and give no text, so the loop runs
        // until some byte comes out; for a nonzero size, 0 thus means the end.
        while (s_.avail_out == size && !ended_) {
            if (s_.avail_in == 0 && !eof_) {
                const unsigned char* data;
                size_t got;
                eof_ = !in_.next(data, got);
                s_.next_in = data;
                s_.avail_in = got;
            }
            // With LZMA_CONCATENATED, liblzma reports LZMA_STREAM_END only after LZMA_FINISH, as
            // another stream could still follow.
            const lzma_ret status = lzma_code(&s_, eof_ ? LZMA_FINISH : LZMA_RUN);
            if (status == LZMA_STREAM_END) {
                ended_ = true;
            } else if (status == LZMA_MEM_ERROR) {
                common::fatal("out of memory");
            } else if (status == LZMA_MEMLIMIT_ERROR) {
                in_.fail("a stream that needs more than 1024 MiB of memory to decompress");
            } else if (status == LZMA_BUF_ERROR) {
                // Output space is left and empty input is refilled before each call, so a lack of
                // progress means the input ran out.
                in_.fail("the file ends inside the compressed data");
            } else if (status != LZMA_OK) {
                in_.fail(status == LZMA_FORMAT_ERROR ? "bytes that start no xz stream"
                                                     : "damaged data");
            }
        }
        return size - s_.avail_out;
    }

   private:
    RawBlocks& in_;
    lzma_stream s_ = LZMA_STREAM_INIT;
    bool eof_ = false;
    // Once set, further reads return 0 without calling lzma_code.
    bool ended_ = false;
};

}  // namespace

std::unique_ptr<Decoder> makeXzDecoder(RawBlocks& in) { return std::make_unique<XzDecoder>(in); }

}  // namespace graphprep

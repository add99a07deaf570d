#include "coretruss/int_pairs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/error.h"
#include "common/file_read.h"

namespace coretruss::detail {

namespace {
constexpr size_t kBlock = size_t{1} << 20;

// Closes the descriptor however the scan ends (a rejected token may throw in tests).
class InputFile {
   public:
    // Only regular files are read: a device would never end, a FIFO would block.
    explicit InputFile(const std::string& path) : path_(path) {
        fd_ = common::openRegularFile(path);
        if (fd_ < 0)
            common::fatal("cannot open %s: %s", path_.c_str(), common::readFailureText().c_str());
        struct stat st;
        if (::fstat(fd_, &st) == 0) size_ = static_cast<size_t>(st.st_size);
    }
    ~InputFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The file's size when opened.
    size_t size() const { return size_; }

    // Fills [begin, end) as far as the file allows; returns the bytes read (short only at EOF).
    size_t fill(char* begin, char* end) {
        char* p = begin;
        while (p != end) {
            const ssize_t got = ::read(fd_, p, static_cast<size_t>(end - p));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) fail();
            if (got == 0) break;
            p += got;
        }
        return static_cast<size_t>(p - begin);
    }

   private:
    // Reported as whole-file reading does, for an open and a read failure alike.
    [[noreturn]] void fail() {
        common::fatal("cannot open %s: %s", path_.c_str(), common::errnoText().c_str());
    }

    const std::string& path_;
    int fd_ = -1;
    size_t size_ = 0;
};
}  // namespace

void unpaired(const std::string& path, int64_t line) {
    common::fatalAt(path, line, "the last integer has no partner (integers come in pairs)");
}

void readBlocks(const std::string& path, std::vector<char>& buffer,
                void (*onBlock)(void* context, const char* begin, const char* end), void* context) {
    InputFile file(path);
    // A small file is read whole with its end seen at once (one byte to spare);
    // one that grows meanwhile just takes more rounds.
    buffer.resize(std::min(kBlock, file.size() + 1));
    size_t carried = 0;  // bytes of an unfinished token kept at the buffer's start
    for (;;) {
        const size_t got = file.fill(buffer.data() + carried, buffer.data() + buffer.size());
        const size_t held = carried + got;
        if (held < buffer.size()) {  // end of file
            onBlock(context, buffer.data(), buffer.data() + held);
            return;
        }
        size_t cut = held;
        while (cut > 0 && !common::isSpace(buffer[cut - 1])) --cut;
        if (cut == 0) {  // one token fills the buffer: make room for the rest of it
            carried = held;
            buffer.resize(buffer.size() * 2);
            continue;
        }
        onBlock(context, buffer.data(), buffer.data() + cut);
        carried = held - cut;
        std::memmove(buffer.data(), buffer.data() + cut, carried);
    }
}

}  // namespace coretruss::detail

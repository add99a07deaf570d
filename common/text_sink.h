// Buffered output of decimal text and binary numbers.
//
// A Sink formats into a buffer of its own of `kCapacity` bytes and
// hands it to its file's `write(const char*, size_t)` whenever it fills and on
// `flush`, so a file sees few large writes; numbers go through std::to_chars,
// nothing is allocated per item. Works over common::AtomicFile and
// common::AppendFile alike; the file's policy decides what a failed write
// does. A FileSink is a Sink that owns its AtomicFile: `finish` writes the
// rest and commits, so the file appears under its name only whole.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/atomic_file.h"

namespace common {

template <class File, size_t kCapacity = size_t{1} << 20>
class Sink {
    static_assert(kCapacity >= 64, "room for any pair of numbers");

   public:
    explicit Sink(File& file) : file_(file), buf_(new char[kCapacity]) {}
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    // Decimal text of `x`.
    Sink& number(long long x) {
        reserve(kNumberRoom);
        used_ = static_cast<size_t>(
            std::to_chars(buf_.get() + used_, buf_.get() + kCapacity, x).ptr - buf_.get());
        return *this;
    }
    // The line "<a> <b>\n" (an edge, an index entry), formatted in one go.
    Sink& pairLine(long long a, long long b) {
        reserve(2 * kNumberRoom);
        char* p = buf_.get() + used_;  // a local cursor: the stores cannot disturb it
        p = std::to_chars(p, p + kNumberRoom, a).ptr;
        *p++ = ' ';
        p = std::to_chars(p, p + kNumberRoom, b).ptr;
        *p++ = '\n';
        used_ = static_cast<size_t>(p - buf_.get());
        return *this;
    }
    Sink& put(char c) {
        reserve(1);
        buf_[used_++] = c;
        return *this;
    }
    Sink& text(std::string_view s) {
        if (s.empty()) return *this;  // it may point nowhere, which memcpy does not take
        if (s.size() > kCapacity - used_) {
            flush();
            if (s.size() > kCapacity) {
                file_.write(s.data(), s.size());
                return *this;
            }
        }
        std::memcpy(buf_.get() + used_, s.data(), s.size());
        used_ += s.size();
        return *this;
    }
    // The four bytes of `x` in the machine's byte order.
    Sink& binary(int32_t x) {
        reserve(sizeof x);
        std::memcpy(buf_.get() + used_, &x, sizeof x);
        used_ += sizeof x;
        return *this;
    }
    // The four bytes of each of `xs`, in order, copied in one go; a run
    // longer than the buffer goes to the file straight from `xs`.
    Sink& binary(std::span<const int32_t> xs) {
        return text({reinterpret_cast<const char*>(xs.data()), xs.size_bytes()});
    }

    // Hands what is buffered to the file.
    void flush() {
        if (used_ == 0) return;
        file_.write(buf_.get(), used_);
        used_ = 0;
    }

   private:
    static constexpr size_t kNumberRoom = 32;  // any decimal long long, with room to spare
    void reserve(size_t n) {
        if (kCapacity - used_ < n) flush();
    }

    File& file_;
    std::unique_ptr<char[]> buf_;
    size_t used_ = 0;
};

namespace detail {
// Holds the file so that it is built before the Sink that refers to it.
struct OwnedAtomicFile {
    AtomicFile file;
};
}  // namespace detail

class FileSink : private detail::OwnedAtomicFile, public Sink<AtomicFile> {
   public:
    explicit FileSink(std::string path, AtomicFile::Durability durability = AtomicFile::kSynced)
        : detail::OwnedAtomicFile{AtomicFile(std::move(path), durability)}, Sink(file) {}

    // Writes the rest and syncs it to disk under the temporary name.
    void sync() {
        flush();
        file.finish();
        synced_ = true;
    }
    // Syncs (when `sync` was not called) and renames the file into place.
    void finish() {
        if (!synced_) sync();
        file.commit();
    }
    // Writes the rest and hands over the file, to be renamed into place with
    // others by AtomicFile::commitTogether.
    AtomicFile& written() {
        flush();
        return file;
    }

   private:
    bool synced_ = false;
};

}  // namespace common

// Buffered decimal text output into a checked AtomicFile.
//
// Numbers are formatted with std::to_chars into a 1 MiB buffer that is handed
// to the file whenever it fills; `finish` writes the rest and commits, so the
// file appears under its name only when every byte reached the disk cache.
#pragma once

#include <charconv>
#include <string>
#include <vector>

#include "common/atomic_file.h"

class TextSink {
public:
    explicit TextSink(std::string path) : file_(std::move(path)), buf_(kSize) {}

    TextSink& number(long long x) {
        reserve();
        used_ = static_cast<size_t>(std::to_chars(buf_.data() + used_, buf_.data() + kSize, x).ptr -
                                    buf_.data());
        return *this;
    }
    TextSink& put(char c) {
        reserve();
        buf_[used_++] = c;
        return *this;
    }

    // Writes the rest and syncs it to disk under the temporary name.
    void sync() {
        file_.write(buf_.data(), used_);
        used_ = 0;
        file_.finish();
        synced_ = true;
    }
    // Syncs (when `sync` was not called) and renames the file into place.
    void finish() {
        if (!synced_) sync();
        file_.commit();
    }

private:
    static constexpr size_t kSize = 1 << 20;
    void reserve() {
        if (kSize - used_ < 32) {
            file_.write(buf_.data(), used_);
            used_ = 0;
        }
    }

    common::AtomicFile file_;
    std::vector<char> buf_;
    size_t used_ = 0;
    bool synced_ = false;
};

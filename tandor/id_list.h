// Distinct ids gathered by a walk, with room for every id and one more, so
// that an append can be written unconditionally and counted only when wanted
// (the walks then carry no branch on whether an id is new). Constant time per
// operation; 4 bytes per id of room.
#pragma once

#include <cstddef>
#include <vector>

namespace tandor {

class IdList {
   public:
    explicit IdList(size_t room) : ids_(room + 1) {}
    void clear() { size_ = 0; }
    void push_back(int c) { ids_[size_++] = c; }
    void pushIf(int c, bool wanted) {
        ids_[size_] = c;
        size_ += wanted;
    }
    size_t size() const { return size_; }
    const int* begin() const { return ids_.data(); }
    const int* end() const { return ids_.data() + size_; }

   private:
    std::vector<int> ids_;
    size_t size_ = 0;
};

}  // namespace tandor

// Advisory lock on a data folder, held by every run that appends to files of
// the folder or reads files that such runs append to.
//
// The lock is flock(2) on the folder itself, so no lock file is created and a
// killed holder releases it with its last descriptor. A second run waits for
// the first, after a note on standard error; runs on different folders never
// wait for each other.
#pragma once

#include <string>

namespace common {

class FolderLock {
   public:
    // `dir` is the data-directory prefix: the folder is `dir` itself when it
    // ends with "/", otherwise the folder its last component lies in. Ends the
    // process with a message naming `dir` when the folder cannot be opened.
    explicit FolderLock(const std::string& dir);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

   private:
    int fd_ = -1;
};

}  // namespace common

// Advisory lock on a data folder, held by every run that writes files of the
// folder or reads files that such runs write.
//
// The lock is flock(2) on the folder itself, so no lock file is created and a
// killed holder releases it with its last descriptor. Writers hold it
// exclusively; readers (kShared) hold it together with other readers, so a
// reader waits for a writer in progress (an index build, a graph conversion)
// instead of meeting its files half replaced. A run that has to wait says so
// on standard error first; runs on different folders never wait for each
// other. One process takes at most one lock per folder: a second one would
// wait for the first forever.
#pragma once

#include <string>

namespace common {

class FolderLock {
   public:
    enum Mode { kExclusive, kShared };
    // What a folder that cannot be opened means: the end of the process with
    // a message, or no lock (the run then reports the file it cannot find).
    enum Missing { kFatal, kUnlocked };

    // `dir` is the data-directory prefix: the folder is `dir` itself when it
    // ends with "/", otherwise the folder its last component lies in. With
    // kFatal, ends the process with a message naming `dir` when the folder
    // cannot be opened.
    explicit FolderLock(const std::string& dir, Mode mode = kExclusive, Missing missing = kFatal);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

   private:
    int fd_ = -1;
};

}  // namespace common

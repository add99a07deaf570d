// A scratch data directory for one test, removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Makes a uniquely named directory under the system temporary path on construction and deletes the
// whole tree on destruction. The file helpers prefix names with the stored path, and copying is
// disabled so that two objects never remove the same tree.
class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the X characters in place, so the pattern must be a mutable string.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "graphprep.XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        path_ += "/";
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory argument: the path with a trailing "/".
    const std::string& dir() const { return path_; }

    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ + name, std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path_ + name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path_ + name); }

private:
    std::string path_;
};

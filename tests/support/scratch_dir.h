// The scratch folder of the tests: one fresh folder per object, removed with
// everything in it when the object goes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace testsupport {

// A folder made by mkdtemp, so concurrent tests (ctest -j) never share one.
// `dir()` ends with '/', as the programs' data-directory arguments do; names
// given to the members are relative to it.
class ScratchDir {
   public:
    // A new folder under the system temporary folder (TMPDIR, else /tmp).
    ScratchDir() : ScratchDir(std::filesystem::temp_directory_path()) {}
    // A new folder under `parent`; throws when it cannot be made.
    explicit ScratchDir(const std::filesystem::path& parent) {
        std::string pattern = (parent / "suite_test.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a scratch folder under " + parent.string());
        dir_ = pattern + "/";
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& dir() const { return dir_; }
    std::string file(const std::string& name) const { return dir_ + name; }

    // Writes `text` byte for byte to `name`, replacing what was there; throws
    // when the file cannot be written.
    void write(const std::string& name, std::string_view text) const {
        std::ofstream out(file(name), std::ios::binary);
        if (!out.write(text.data(), static_cast<std::streamsize>(text.size())).flush())
            throw std::runtime_error("cannot write " + file(name));
    }
    // The bytes of `name`; empty when it does not exist.
    std::string read(const std::string& name) const { return readPath(file(name)); }
    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

    // Copies the folder `from`, with everything in it, into this one.
    void copyFrom(const std::string& from) const {
        std::filesystem::copy(from, dir_,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }

    // Removes everything inside the folder, keeping the folder.
    void clear() const {
        std::error_code ignored;
        for (const auto& e : std::filesystem::directory_iterator(dir_, ignored))
            std::filesystem::remove_all(e.path(), ignored);
    }

    static std::string readPath(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

   private:
    std::string dir_;
};

}  // namespace testsupport

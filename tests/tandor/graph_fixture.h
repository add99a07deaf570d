// Scratch data directories for the tandor unit tests.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "common/csr.h"
#include "common/error.h"

using EdgeList = std::vector<std::pair<int, int>>;
using Rows = std::vector<std::vector<int>>;

// The rows of a flat row container as separate lists, for comparisons, and back.
inline Rows rowsOf(const common::Csr<int>& flat) {
    Rows out;
    for (size_t i = 0; i < flat.size(); ++i) out.emplace_back(flat[i].begin(), flat[i].end());
    return out;
}
inline common::Csr<int> csrOf(const Rows& rows) {
    common::Csr<int> flat;
    for (const auto& row : rows) flat.appendRow(row);
    return flat;
}

// A fresh directory under the system temporary folder, removed on destruction.
// `dir()` ends with a separator, as the data-directory rule wants.
class ScratchDir {
   public:
    ScratchDir() {
        static int serial = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("tandor_test_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    std::string dir() const { return path_.string() + "/"; }

    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name, std::ios::binary) << text;
    }
    std::string read(const std::string& name) const { return readPath((path_ / name).string()); }
    static std::string readPath(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

    // graph.meta "n m" and graph.e with one "u v" line per edge, in order.
    void writeGraph(int n, const EdgeList& edges) const {
        write("graph.meta", std::to_string(n) + " " + std::to_string(edges.size()) + "\n");
        std::string e;
        for (auto [u, v] : edges) e += std::to_string(u) + " " + std::to_string(v) + "\n";
        write("graph.e", e);
    }

   private:
    std::filesystem::path path_;
};

// Switches common::fatal to throwing for the lifetime of the object.
struct FatalThrows {
    FatalThrows() { common::setFatalThrows(true); }
    ~FatalThrows() { common::setFatalThrows(false); }
};

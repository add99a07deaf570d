// Helpers for the coresearch unit tests: inline edge lists written to a
// scratch data directory and loaded into a fresh State.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "coretruss/graph.h"

namespace coretruss::testing {

// A scratch directory removed with its contents at the end of the test.
class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "coresearch-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
        path_ += "/";
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + name; }
    void put(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string path_;
};

// Loads `text` as graph.txt into a fresh State (stdout of the loader is not captured).
inline std::unique_ptr<State> load(const std::string& text, GraphParts parts = GraphParts::all) {
    ScratchDir dir;
    dir.put("graph.txt", text);
    auto s = std::make_unique<State>();
    Readin_Graph(*s, dir.file("graph.txt"), parts);
    return s;
}

using Entries = std::vector<std::pair<int, int>>;  // (neighbour, edge id)

inline Entries listOf(const State& s, int x) {
    Entries out;
    for (const endpoint& en : s.g[x]) out.emplace_back(en.u, en.eid);
    return out;
}

// The neighbours of x as the lists of g hold them, in list order.
inline std::vector<int> neighboursOf(const State& s, int x) {
    std::vector<int> out;
    for (const endpoint& en : s.g[x]) out.push_back(en.u);
    return out;
}

}  // namespace coretruss::testing

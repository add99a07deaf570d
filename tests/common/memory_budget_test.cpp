/*
 * Checks the memory a process may still take under its cgroup limits, using made-up file trees.
 * Each row holds the text of two /proc/self files and the limit and usage files of some groups;
 * the test writes them below a scratch folder and passes that folder as the root. The cgroup text
 * names the process's group and the mount text says where its hierarchy lies, so the two together
 * lead to the files whose numbers give the expected room.
 */
#include "common/memory_budget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace {

// Expected both when the limit file says max and when no hierarchy is mounted.
constexpr uint64_t kNone = UINT64_MAX;
constexpr const char* kV2Mount = "30 20 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n";
// The memory line has an optional field, shared:9, before the lone dash and the cpu line has none,
// so the file system type has no fixed position and must be found from the dash.
constexpr const char* kV1Mount =
    "40 36 0:36 / /sys/fs/cgroup/memory rw,relatime shared:9 - cgroup cgroup rw,memory\n"
    "41 36 0:37 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n";

// A faked /proc/self and cgroup tree: files (path below the fake root, content)
// and the room the process must be found to have.
struct CgroupCase {
    const char* name;
    const char* cgroup;     // /proc/self/cgroup
    const char* mountinfo;  // /proc/self/mountinfo
    std::vector<std::pair<const char*, const char*>> files;
    uint64_t room;
};

// The process's own group and each group above it up to the mount's top
// count; the tightest wins; inactive file pages count as room.
TEST(CgroupMemoryLeft, TheTightestGroupFromTheProcessUpToTheMount) {
    // Room is the limit less the usage, with inactive file pages taken off the usage: 1000 - (900
    // - 500) = 600. The process's group alone would give no limit in the second row, and the
    // parent alone 99600 in the third. In the nested v1 row, x gives 2000 - 500 = 1500 and the
    // limit of 1 under cpu must not count. In the container row the mount's root is the group
    // itself, so the files lie directly at the mount point.
    const CgroupCase cases[] = {
        {"no cgroup limit anywhere",
         "0::/a\n",
         kV2Mount,
         {{"sys/fs/cgroup/a/memory.max", "max\n"}, {"sys/fs/cgroup/a/memory.current", "5\n"}},
         kNone},
        {"v2: the parent is tighter than the process's group",
         "0::/a/b\n",
         kV2Mount,
         {{"sys/fs/cgroup/a/memory.max", "1000\n"},
          {"sys/fs/cgroup/a/memory.current", "400\n"},
          {"sys/fs/cgroup/a/b/memory.max", "max\n"},
          {"sys/fs/cgroup/a/b/memory.current", "100\n"}},
         600},
        {"v2: the process's group is tighter",
         "0::/a/b\n",
         kV2Mount,
         {{"sys/fs/cgroup/a/memory.max", "100000\n"},
          {"sys/fs/cgroup/a/memory.current", "400\n"},
          {"sys/fs/cgroup/a/b/memory.max", "700\n"},
          {"sys/fs/cgroup/a/b/memory.current", "100\n"}},
         600},
        {"v2: inactive file pages are room",
         "0::/a\n",
         kV2Mount,
         {{"sys/fs/cgroup/a/memory.max", "1000\n"},
          {"sys/fs/cgroup/a/memory.current", "900\n"},
          {"sys/fs/cgroup/a/memory.stat", "anon 400\nfile 500\ninactive_file 500\n"}},
         600},
        {"v2: usage above the limit leaves nothing",
         "0::/a\n",
         kV2Mount,
         {{"sys/fs/cgroup/a/memory.max", "1000\n"}, {"sys/fs/cgroup/a/memory.current", "1200\n"}},
         0},
        {"v1: the memory controller's hierarchy, nested",
         "5:cpu:/z\n4:memory:/x/y\n0::/\n",
         kV1Mount,
         {{"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
          {"sys/fs/cgroup/memory/x/memory.limit_in_bytes", "2000\n"},
          {"sys/fs/cgroup/memory/x/memory.usage_in_bytes", "500\n"},
          {"sys/fs/cgroup/memory/x/y/memory.limit_in_bytes", "9223372036854771712\n"},
          {"sys/fs/cgroup/memory/x/y/memory.usage_in_bytes", "300\n"},
          {"sys/fs/cgroup/memory/x/y/memory.stat", "inactive_file 7\ntotal_inactive_file 100\n"},
          {"sys/fs/cgroup/cpu/z/memory.limit_in_bytes", "1\n"}},
         1500},
        {"v1 and v2 side by side: the smaller",
         "4:memory:/x\n0::/a\n",
         "30 20 0:26 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n"
         "40 36 0:36 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n",
         {{"sys/fs/cgroup/memory/x/memory.limit_in_bytes", "5000\n"},
          {"sys/fs/cgroup/memory/x/memory.usage_in_bytes", "1000\n"},
          {"sys/fs/cgroup/unified/a/memory.max", "3000\n"},
          {"sys/fs/cgroup/unified/a/memory.current", "1000\n"}},
         2000},
        {"a container's mount of its own subtree",
         "0::/docker/abc\n",
         "30 20 0:26 /docker/abc /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
         {{"sys/fs/cgroup/memory.max", "3000\n"}, {"sys/fs/cgroup/memory.current", "1000\n"}},
         2000},
        {"a mount point with a blank in its name",
         "0::/a\n",
         "30 20 0:26 / /sys/fs/my\\040cgroup rw - cgroup2 cgroup2 rw\n",
         {{"sys/fs/my cgroup/a/memory.max", "800\n"}, {"sys/fs/my cgroup/a/memory.current", "0\n"}},
         800},
        {"no cgroup hierarchy mounted", "0::/a\n", "", {}, kNone},
    };
    for (const CgroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that each row builds its own tree and a limit file of one
        // row cannot tighten the next.
        testsupport::ScratchDir root;
        std::vector<std::pair<const char*, const char*>> files = c.files;
        files.emplace_back("proc/self/cgroup", c.cgroup);
        files.emplace_back("proc/self/mountinfo", c.mountinfo);
        for (const auto& [path, text] : files) {
            // The rows name files several folders deep, so the parent folders are made before the
            // file is written.
            std::filesystem::create_directories(
                std::filesystem::path(root.file(path)).parent_path());
            root.write(path, text);
        }
        EXPECT_EQ(common::cgroupMemoryLeft(root.dir().substr(0, root.dir().size() - 1)), c.room);
    }
}

}  // namespace

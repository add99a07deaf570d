// Files renamed into place as one set, and the permission bits of replaced
// files. (Kills and failed system calls at every step: tests/faults/files_test.py.)
#include "common/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "common/error.h"
#include "tests/support/scratch_dir.h"

namespace {

using common::AtomicFile;
using testsupport::ScratchDir;

// What stands at a name before the set is written: nothing, a file holding
// "old", or a folder that no file can replace.
enum class Before { kNothing, kOld, kFolder };

// One starting state for each of the two names, and whether committing the pair has to throw.
struct SetCase {
    const char* name;
    Before member;
    Before guard;
    bool fails;
};

// The failing rows put the folder at one name and an old file at the other, so a failure on either
// side must leave the other name's old text in place.
const SetCase kSetCases[] = {
    {"first_run", Before::kNothing, Before::kNothing, false},
    {"replaces_both", Before::kOld, Before::kOld, false},
    {"member_only_before", Before::kOld, Before::kNothing, false},
    {"member_is_a_folder", Before::kFolder, Before::kOld, true},
    {"guard_is_a_folder", Before::kOld, Before::kFolder, true},
};

class CommitTogetherTest : public testing::TestWithParam<SetCase> {
   protected:
    void SetUp() override { common::setProgramName("test"); }
};

// Sets up one name; kNothing leaves it absent. The folder gets a file inside, so that it is not
// empty and the test can tell afterwards that its content survived.
void place(const ScratchDir& dir, const std::string& name, Before before) {
    if (before == Before::kOld) dir.write(name, "old\n");
    if (before == Before::kFolder) {
        std::filesystem::create_directory(dir.file(name));
        dir.write(name + "/inside", "x");
    }
}

// A failure keeps what stood before, both names; success gives both new files.
TEST_P(CommitTogetherTest, LeavesTheOldSetOrTheNew) {
    const SetCase& c = GetParam();
    ScratchDir dir;
    place(dir, "graph.e", c.member);
    place(dir, "graph.meta", c.guard);
    // Shared by the throwing and the succeeding branch. Both AtomicFile objects are local to it,
    // so they are destroyed, by return or by unwinding, before the folder is inspected.
    auto commit = [&] {
        AtomicFile member(dir.file("graph.e"));
        member.write("new e\n");
        AtomicFile guard(dir.file("graph.meta"));
        guard.write("new meta\n");
        AtomicFile::commitTogether({&member, &guard});
    };
    if (c.fails) {
        EXPECT_THROW(commit(), common::Error);
        // Each name is compared with its own starting state, old text or the folder's inner file.
        for (auto [name, before] : {std::pair{"graph.e", c.member}, {"graph.meta", c.guard}}) {
            if (before == Before::kOld) {
                EXPECT_EQ(dir.read(name), "old\n") << name;
            } else if (before == Before::kFolder) {
                EXPECT_EQ(dir.read(std::string(name) + "/inside"), "x") << name;
            }
        }
    } else {
        commit();
        EXPECT_EQ(dir.read("graph.e"), "new e\n");
        EXPECT_EQ(dir.read("graph.meta"), "new meta\n");
    }
    // After success and failure alike, no name containing ".tmp." may remain in the folder.
    for (const auto& e : std::filesystem::directory_iterator(dir.dir()))
        EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(Table, CommitTogetherTest, testing::ValuesIn(kSetCases),
                         [](const testing::TestParamInfo<SetCase>& test) {
                             return std::string(test.param.name);
                         });

// The mask 07777 drops the file type and keeps the permission, set-id and sticky bits. A failed
// stat gives 0, which matches none of the modes expected below.
mode_t modeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Covers a file committed alone and a pair committed together, with three different modes so that
// bits taken from the wrong file would show. Two of the files are read-only, which must not stop
// their replacement.
TEST(AtomicFilePermissions, ReplacedFilesKeepTheirBits) {
    ScratchDir dir;
    for (const char* name : {"alone.txt", "graph.e", "graph.meta"}) dir.write(name, "old\n");
    ::chmod(dir.file("alone.txt").c_str(), 0444);
    ::chmod(dir.file("graph.e").c_str(), 0640);
    ::chmod(dir.file("graph.meta").c_str(), 0400);
    {
        AtomicFile alone(dir.file("alone.txt"));
        alone.write("new\n");
        alone.commit();
        // Nothing is written to this pair, as only their permission bits are checked afterwards.
        AtomicFile member(dir.file("graph.e"));
        AtomicFile guard(dir.file("graph.meta"));
        AtomicFile::commitTogether({&member, &guard});
    }
    EXPECT_EQ(dir.read("alone.txt"), "new\n");
    EXPECT_EQ(modeOf(dir.file("alone.txt")), 0444u);
    EXPECT_EQ(modeOf(dir.file("graph.e")), 0640u);
    EXPECT_EQ(modeOf(dir.file("graph.meta")), 0400u);
}

}  // namespace

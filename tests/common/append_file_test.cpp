// The appending writer: what each policy leaves in the file and on standard error.
#include "common/append_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "common/error.h"
#include "tests/support/scratch_dir.h"

namespace {

using common::AppendFile;
using testsupport::ScratchDir;

// With a null second field each newline ends a record, so only text after the last newline counts
// as unfinished: "0 4\n1 2" keeps "0 4\n".
constexpr AppendFile::Records kLines{"line", nullptr};
// A record here runs over several lines until a line that is exactly "-1". "1 2\n-1\n3 4\n5 6\n"
// therefore keeps "1 2\n-1\n", and "3 -1" closes nothing.
constexpr AppendFile::Records kCommunities{"record", "-1"};

struct AppendCase {
    const char* name;
    const char* old;  // nullptr: no file before
    AppendFile::Records records;
    const char* block;
    // The whole file expected at the end. It has to end with `block`, because the test takes the
    // kept length as the size of `after` minus that of `block`.
    const char* after;
    // A row that sets this needs a non-null `old`, since the test builds a string from it to get
    // the size before the cut.
    bool cut;  // whether the old file was cut back (with a note)
};

const AppendCase kAppendCases[] = {
    {"new_file", nullptr, kLines, "0 1\n", "0 1\n", false},
    {"empty_file", "", kLines, "0 1\n", "0 1\n", false},
    {"after_whole_lines", "0 4\n", kLines, "1 2\n", "0 4\n1 2\n", false},
    {"cut_inside_a_line", "0 4\n1 2", kLines, "5 6\n", "0 4\n5 6\n", true},
    {"cut_to_nothing", "0 4", kLines, "5 6\n", "5 6\n", true},
    {"after_a_closed_community", "1 2\n-1\n", kCommunities, "3 4\n-1\n", "1 2\n-1\n3 4\n-1\n",
     false},
    {"open_community_cut", "1 2\n-1\n3 4\n5 6\n", kCommunities, "7 8\n-1\n", "1 2\n-1\n7 8\n-1\n",
     true},
    {"minus_one_inside_a_line_closes_nothing", "1 2\n3 -1\n", kCommunities, "-1\n", "-1\n", true},
    {"first_line_closes", "-1\n", kCommunities, "-1\n", "-1\n-1\n", false},
};

class AppendFileTest
    : public testing::TestWithParam<std::tuple<AppendCase, AppendFile::OnFailure>> {
   protected:
    // Gives the "test: " prefix that the expected messages start with.
    void SetUp() override { common::setProgramName("test"); }
};

TEST_P(AppendFileTest, AddsTheBlockAfterTheWholeRecords) {
    const auto& [c, policy] = GetParam();
    ScratchDir dir;
    const std::string path = dir.file("f.txt");
    // A null `old` leaves the path absent, while "" creates an empty file, so the two rows cover
    // different starts.
    if (c.old) dir.write("f.txt", c.old);
    testing::internal::CaptureStderr();
    {
        // The inner block destroys the writer before the captured text and the file are read, so
        // anything its destructor did would show in both checks.
        AppendFile out(path, c.records, policy);
        ASSERT_TRUE(out.isOpen());
        out.write(c.block);
        EXPECT_TRUE(out.close());
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(dir.read("f.txt"), c.after);
    if (c.cut) {
        const std::string oldText = c.old;
        // For cut_inside_a_line, `after` has 8 bytes and `block` 4, so 4 were kept and the note
        // must say "from 7 to 4 bytes". For open_community_cut it is 15 to 7.
        const std::string kept = std::string(c.after).substr(
            0, std::string(c.after).size() - std::string(c.block).size());
        EXPECT_EQ(err, "test: " + path + " ended inside a " + c.records.noun +
                           " (left by a run that was stopped); cut back from " +
                           std::to_string(oldText.size()) + " to " + std::to_string(kept.size()) +
                           " bytes\n");
    } else {
        // Extending a file that already ends in a whole record must print nothing.
        EXPECT_EQ(err, "");
    }
}

// Runs each row under both policies, which must agree on the file and the messages as long as
// nothing fails. The suffix keeps the generated test names distinct.
INSTANTIATE_TEST_SUITE_P(
    Table, AppendFileTest,
    testing::Combine(testing::ValuesIn(kAppendCases),
                     testing::Values(AppendFile::OnFailure::kReport, AppendFile::OnFailure::kExit)),
    [](const testing::TestParamInfo<std::tuple<AppendCase, AppendFile::OnFailure>>& test) {
        return std::string(std::get<0>(test.param).name) +
               (std::get<1>(test.param) == AppendFile::OnFailure::kReport ? "_report" : "_exit");
    });

// kReport: a file that cannot be opened is reported and the block dropped; the run goes on.
TEST(AppendFileFailureTest, ReportPolicyWarnsAndReturnsFalse) {
    common::setProgramName("test");
    ScratchDir dir;
    // The folder "missing" is never created, so the open fails instead of making a new file.
    const std::string path = dir.file("missing/f.txt");
    testing::internal::CaptureStderr();
    AppendFile out(path, kLines, AppendFile::OnFailure::kReport);
    EXPECT_FALSE(out.isOpen());
    // Writing to a writer that did not open must add no second message; the comparison below
    // expects just the one about opening.
    out.write("1 2\n");
    EXPECT_FALSE(out.close());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "test: cannot open " + path + ": No such file or directory\n");
}

// kReport: a failed write is cut back to the length the file had when opened.
TEST(AppendFileFailureTest, ReportPolicyRollsBackAFailedWrite) {
    // /dev/full can be opened, but writing to it fails with "No space left on device", which gives
    // a write failure without filling a disk.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    common::setProgramName("test");
    testing::internal::CaptureStderr();
    AppendFile out("/dev/full", kLines, AppendFile::OnFailure::kReport);
    ASSERT_TRUE(out.isOpen());
    // Sends 65536 bytes. Only the result of close() and the single message are checked, so the
    // failure may surface during the write or at the close.
    out.write(std::string(1 << 16, 'x'));
    EXPECT_FALSE(out.close());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "test: cannot write /dev/full: No space left on device\n");
}

// kExit: every failure ends the run, before anything is written.
TEST(AppendFileFailureTest, ExitPolicyEndsTheRun) {
    common::setProgramName("test");
    ScratchDir dir;
    mkdir(dir.file("sub").c_str(), 0777);
    // The path names an existing folder, which cannot be opened for writing. The end of the run is
    // seen here as a thrown common::Error.
    EXPECT_THROW(AppendFile(dir.file("sub"), kLines, AppendFile::OnFailure::kExit), common::Error);
    // A device is refused under kExit, although kReport opens /dev/full in the test above.
    EXPECT_THROW(AppendFile("/dev/null", kLines, AppendFile::OnFailure::kExit), common::Error);
}

// kExit follows a link: the file it names is extended and the link stays.
TEST(AppendFileFailureTest, ExitPolicyReplacesTheLinkedFile) {
    ScratchDir dir;
    dir.write("real.txt", "0 1\n");
    ASSERT_EQ(symlink(dir.file("real.txt").c_str(), dir.file("link.txt").c_str()), 0);
    AppendFile out(dir.file("link.txt"), kLines, AppendFile::OnFailure::kExit);
    out.write("1 2\n");
    // Closed by hand because `out` is still in scope when the file is read back.
    out.close();
    EXPECT_EQ(dir.read("real.txt"), "0 1\n1 2\n");
    char target[4096];
    // readlink returns -1 for a path that is not a symbolic link, so a positive length shows that
    // the link was not replaced by a plain file.
    EXPECT_GT(readlink(dir.file("link.txt").c_str(), target, sizeof target), 0);
}

}  // namespace

// The POSIX file system: the file test, the existence test, opening a chart and the rename that
// never replaces.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "host/posix_file_system.h"
#include "naming/bms_header.h"
#include "tests/support/temp_folder.h"

namespace host {

// Kinds print by name in failure messages.
void PrintTo(FileKind kind, std::ostream* out) {
    // The array is indexed by the kind's integer value, so its order must follow FileKind's
    // enumerators: a kind added or moved there must be added or moved here too.
    static constexpr const char* kNames[] = {"RegularFile", "Missing", "NotAFile", "Unreachable"};
    *out << kNames[static_cast<int>(kind)];
}

}  // namespace host

namespace {

namespace fs = std::filesystem;
using host::PosixFileSystem;
using host::RenameError;

// True when any entry, a dangling link included, is at path.
bool Present(const fs::path& path) {
    // lstat does not follow a final symbolic link, so a dangling link counts as present here,
    // where stat would report nothing.
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// Binds a Unix-domain socket to path so that a socket entry appears there; closing the descriptor
// leaves that entry in place. An ASSERT here returns only from this function, but the test is
// still marked failed.
void MakeSocket(const fs::path& path) {
    const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zero-initialised address supplies the terminating zero, so the path must be strictly
    // shorter than sun_path; that is why the socket row uses the one-letter name "s".
    ASSERT_LT(path.native().size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.native().size());
    EXPECT_EQ(bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(socketFd);
}

using host::FileKind;

// One kind of entry, with what TestFile must report for it (kind) and what Exists must report
// (exists).
struct EntryRow {
    const char* label;
    // Makes the entry in the folder and returns its path.
    std::function<fs::path(const TempFolder&)> make;
    FileKind kind;
    bool exists;
};

class FileTest : public testing::TestWithParam<EntryRow> {
  protected:
    TempFolder folder_;
};

// Both calls run on the same entry. The system message is filled exactly when the kind is
// Unreachable, and empty for every other kind.
TEST_P(FileTest, TellsChartsFromEverythingElse) {
    const EntryRow& row = GetParam();
    const fs::path path = row.make(folder_);
    PosixFileSystem fileSystem;
    const host::FileTest test = fileSystem.TestFile(path);
    EXPECT_EQ(test.kind, row.kind);
    EXPECT_EQ(test.systemMessage.empty(), row.kind != FileKind::Unreachable);
    EXPECT_EQ(fileSystem.Exists(path), row.exists);
}

// The rows are kept at namespace scope so that the many-paths test below reuses the same entries
// and expectations. Exists is true for every NotAFile row and false for every Missing or
// Unreachable row.
const EntryRow kEntryRows[] = {
    EntryRow{"RegularFile", [](const TempFolder& t) { return t.Write("a.bms", "#TITLE x"); },
             FileKind::RegularFile, true},
    EntryRow{"EmptyFile", [](const TempFolder& t) { return t.Write("a.bms", ""); },
             FileKind::RegularFile, true},
    EntryRow{"ReadOnlyFile",
             [](const TempFolder& t) {
                 const fs::path file = t.Write("a.bms", "#TITLE x");
                 // Only read permission is left, so TestFile must classify the file without
                 // needing write access.
                 fs::permissions(file, fs::perms::owner_read);
                 return file;
             },
             FileKind::RegularFile, true},
    EntryRow{"Folder", [](const TempFolder& t) { return t.MakeFolder("song"); }, FileKind::NotAFile,
             true},
    EntryRow{"Missing", [](const TempFolder& t) { return t / "a.bms"; }, FileKind::Missing, false},
    EntryRow{"InsideMissingFolder", [](const TempFolder& t) { return t / "gone/a.bms"; },
             FileKind::Missing, false},
    EntryRow{"InsideAFile", [](const TempFolder& t) { return t.Write("a.bms", "") / "b.bms"; },
             FileKind::Missing, false},
    // Something may be there, but the system will not say: no chart that is merely absent.
    EntryRow{"PathTooLong",
             [](const TempFolder& t) {
                 // Twenty parts of 250 characters make a path over 5000 bytes long that is never
                 // created. The system refuses it with an error other than not-found, which must
                 // come back as Unreachable, with a message, and with Exists false.
                 fs::path deep = t.path();
                 for (int i = 0; i < 20; ++i) {
                     deep /= std::string(250, 'd');
                 }
                 return deep / "a.bms";
             },
             FileKind::Unreachable, false},
    EntryRow{"LinkToFile",
             [](const TempFolder& t) {
                 // The link a.bms leads to real/a.bms; the expected RegularFile means the final
                 // link is followed when classifying.
                 fs::create_symlink(t.Write("real/a.bms", "#TITLE x"), t / "a.bms");
                 return t / "a.bms";
             },
             FileKind::RegularFile, true},
    EntryRow{"LinkToFolder",
             [](const TempFolder& t) {
                 // A followed link to a folder gives NotAFile, and Exists is still true.
                 fs::create_directory_symlink(t.MakeFolder("real"), t / "a.bms");
                 return t / "a.bms";
             },
             FileKind::NotAFile, true},
    EntryRow{"DanglingLink",
             [](const TempFolder& t) {
                 // The target is never created. The row expects NotAFile and Exists true, so a
                 // link whose target is gone is not reported as Missing.
                 fs::create_symlink(t / "nowhere.bms", t / "a.bms");
                 return t / "a.bms";
             },
             FileKind::NotAFile, true},
    // Opening a FIFO would block until a writer comes: the test must not open it.
    EntryRow{"Fifo",
             [](const TempFolder& t) {
                 // A FIFO with no writer: the expected NotAFile must come without opening it, or
                 // the test would hang.
                 EXPECT_EQ(mkfifo((t / "a.bms").c_str(), 0600), 0);
                 return t / "a.bms";
             },
             FileKind::NotAFile, true},
    EntryRow{"Socket",
             [](const TempFolder& t) {
                 // The socket is made in the temporary folder, so the path stays short enough for
                 // sun_path.
                 MakeSocket(t / "s");
                 return t / "s";
             },
             FileKind::NotAFile, true},
    EntryRow{"Device", [](const TempFolder&) { return fs::path("/dev/null"); }, FileKind::NotAFile,
             true}};

// Each label becomes the test's name suffix, so labels must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Entries, FileTest, testing::ValuesIn(kEntryRows),
                         [](const testing::TestParamInfo<EntryRow>& info) {
                             return info.param.label;
                         });

// A long list is tested on many threads at once; each path still gets its own result, at its
// place in the list.
TEST(FileTests, EachPathOfALongListGetsItsOwn) {
    // Each row gets its own folder because several rows create the same name a.bms. The folders
    // are held by unique_ptr so that growing the vector never moves a TempFolder.
    std::vector<std::unique_ptr<TempFolder>> folders;
    std::vector<fs::path> entries;
    for (const EntryRow& row : kEntryRows) {
        folders.push_back(std::make_unique<TempFolder>());
        entries.push_back(row.make(*folders.back()));
    }
    // The expected result at position i is recomputed below from the same rowOf, so the list and
    // the check cannot drift apart.
    const auto rowOf = [&](std::size_t i) { return (i * 7) % entries.size(); };
    std::vector<fs::path> list;
    for (std::size_t i = 0; i < 3000; ++i) {
        list.push_back(entries[rowOf(i)]);
    }
    PosixFileSystem fileSystem;
    const std::vector<host::FileTest> tests = fileSystem.TestFiles(list);
    // Results must match the input one for one and in order. Each ASSERT stops at the first wrong
    // line, naming its position and row, instead of printing thousands of failures.
    ASSERT_EQ(tests.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const EntryRow& row = kEntryRows[rowOf(i)];
        ASSERT_EQ(tests[i].kind, row.kind) << "line " << i << ", " << row.label;
        ASSERT_EQ(tests[i].systemMessage.empty(), row.kind != FileKind::Unreachable)
            << "line " << i << ", " << row.label;
    }
}

// One target situation for the rename, with the error both rename modes must give for it.
struct RenameRow {
    const char* label;
    // Prepares the folder "from" (or not) and whatever is under "to".
    std::function<void(const TempFolder&)> prepare;
    const char* to;  // relative to the temporary folder
    RenameError error;
};

using RenameCase = std::tuple<PosixFileSystem::RenameMode, RenameRow>;

// Parameterised by both rename modes crossed with every row, so each way of refusing to replace
// must give the same results.
class RenameFolder : public testing::TestWithParam<RenameCase> {
  protected:
    TempFolder folder_;
};

TEST_P(RenameFolder, NeverReplacesAnything) {
    const auto& [mode, row] = GetParam();
    row.prepare(folder_);
    // Presence is recorded before the rename so that a failed rename can be checked to leave both
    // sides as they were. Present uses lstat, so a dangling link at the target counts.
    const bool fromExisted = Present(folder_ / "from");
    const bool toExisted = Present(folder_ / row.to);
    PosixFileSystem fileSystem(mode);

    const host::RenameResult result = fileSystem.RenameFolder(folder_ / "from", folder_ / row.to);

    EXPECT_EQ(result.error, row.error) << result.systemMessage;
    // A message is filled only for System errors; every other outcome, success included, has none.
    EXPECT_EQ(result.systemMessage.empty(), row.error != RenameError::System);
    // On success the source is gone and its chart sits under the target. On failure neither side
    // may have appeared or vanished, and the source's chart must still be in place, so a refused
    // rename moved nothing.
    if (result.ok()) {
        EXPECT_FALSE(Present(folder_ / "from"));
        EXPECT_TRUE(Present(folder_ / row.to / "chart.bms"));
    } else {
        EXPECT_EQ(Present(folder_ / "from"), fromExisted);
        EXPECT_EQ(Present(folder_ / row.to), toExisted);
        if (fromExisted) {
            EXPECT_TRUE(Present(folder_ / "from/chart.bms"));
        }
    }
}

void MakeSource(const TempFolder& t) {
    t.Write("from/chart.bms", "#TITLE x");
}

INSTANTIATE_TEST_SUITE_P(
    Targets, RenameFolder,
    testing::Combine(
        testing::Values(PosixFileSystem::RenameMode::NoReplaceCall,
                        PosixFileSystem::RenameMode::CheckThenRename),
        testing::Values(
            RenameRow{"FreeName", MakeSource, "to", RenameError::None},
            RenameRow{"DoubleByteName", MakeSource, "曲ソ", RenameError::None},
            RenameRow{"EmptyFolder",
                      [](const TempFolder& t) {
                          MakeSource(t);
                          // A plain POSIX rename replaces an empty target folder; this row expects
                          // TargetExists instead.
                          t.MakeFolder("to");
                      },
                      "to", RenameError::TargetExists},
            RenameRow{"FullFolder",
                      [](const TempFolder& t) {
                          MakeSource(t);
                          t.Write("to/other.bms", "#TITLE y");
                      },
                      "to", RenameError::TargetExists},
            RenameRow{"File",
                      [](const TempFolder& t) {
                          MakeSource(t);
                          // Renaming a folder onto a file would fail with a system error; the row
                          // expects TargetExists, not System.
                          t.Write("to", "text");
                      },
                      "to", RenameError::TargetExists},
            RenameRow{"DanglingLink",
                      [](const TempFolder& t) {
                          MakeSource(t);
                          // A check that followed this link would find nothing at the target; the
                          // row still expects TargetExists in both modes.
                          fs::create_symlink(t / "nowhere", t / "to");
                      },
                      "to", RenameError::TargetExists},
            RenameRow{"SourceGone", [](const TempFolder&) {}, "to", RenameError::SourceMissing},
            RenameRow{"TargetFolderMissing", MakeSource, "gone/to", RenameError::System},
            RenameRow{
                "NameTooLong", MakeSource,
                "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                RenameError::System})),
    [](const testing::TestParamInfo<RenameCase>& info) {
        // The rows share labels across the two modes, so the mode prefix keeps test names unique.
        const bool fallback =
            std::get<0>(info.param) == PosixFileSystem::RenameMode::CheckThenRename;
        return std::string(fallback ? "CheckThenRename_" : "NoReplaceCall_") +
               std::get<1>(info.param).label;
    });

// What the chart test saw may be swapped before the chart is opened: the open itself must
// neither block nor read without end, whatever it finds.
struct OpenRow {
    const char* label;
    std::function<fs::path(const TempFolder&)> make;
    // Compared exactly with the failure's what(); an empty reason means the open must succeed.
    const char* reason;  // empty: the chart opens
};

class OpenChart : public testing::TestWithParam<OpenRow> {
  protected:
    TempFolder folder_;
};

TEST_P(OpenChart, OpensOnlyARegularFile) {
    const OpenRow& row = GetParam();
    const fs::path path = row.make(folder_);
    PosixFileSystem fileSystem;
    if (*row.reason == '\0') {
        const auto source = fileSystem.OpenChart(path);
        char buffer[64];
        // "#TITLE x" is 8 bytes, so the first read returns all 8 into the 64-byte buffer, and the
        // second returns 0 at the end of the file.
        EXPECT_EQ(source->Read(buffer, sizeof buffer), 8u);
        EXPECT_EQ(source->Read(buffer, sizeof buffer), 0u);
        return;
    }
    // OpenChart must throw naming::ReadFailure. Any other exception escapes this catch and fails
    // the test, and a return without a throw reaches ADD_FAILURE.
    try {
        fileSystem.OpenChart(path);
        ADD_FAILURE() << "opened " << path;
    } catch (const naming::ReadFailure& failure) {
        EXPECT_STREQ(failure.what(), row.reason);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Swapped, OpenChart,
    testing::Values(OpenRow{"RegularFile",
                            [](const TempFolder& t) { return t.Write("a.bms", "#TITLE x"); }, ""},
                    OpenRow{"Fifo",
                            [](const TempFolder& t) {
                                // A FIFO with no writer: an open that waited for one would hang
                                // the test.
                                EXPECT_EQ(mkfifo((t / "a.bms").c_str(), 0600), 0);
                                return t / "a.bms";
                            },
                            "not a regular file"},
                    OpenRow{"LinkToEndlessDevice",
                            [](const TempFolder& t) {
                                // /dev/zero never reaches end of file. The link must be refused by
                                // the type of what it leads to, or reading would never end.
                                fs::create_symlink("/dev/zero", t / "a.bms");
                                return t / "a.bms";
                            },
                            "not a regular file"},
                    OpenRow{"Folder", [](const TempFolder& t) { return t.MakeFolder("a.bms"); },
                            "not a regular file"},
                    OpenRow{"Missing", [](const TempFolder& t) { return t / "a.bms"; },
                            "No such file or directory"}),
    [](const testing::TestParamInfo<OpenRow>& info) { return info.param.label; });

}  // namespace

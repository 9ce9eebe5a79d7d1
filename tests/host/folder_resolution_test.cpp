// Resolving a folder's path through the system: the folder that holds it as the system reaches
// it, the folder's own final name kept.
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "host/file_system.h"
#include "tests/support/posix_only.h"
#include "tests/support/temp_folder.h"
#include "tests/support/utf8_path.h"

namespace {

namespace fs = std::filesystem;

struct ResolveRow {
    const char* label;
    std::function<void(const TempFolder&)> make;
    std::string folder;    // relative to the tree, "/" between parts
    std::string expected;  // relative to the tree as resolved; "missing", or "error: " and a
                           // word of the system's message
};

void PrintTo(const ResolveRow& row, std::ostream* out) {
    *out << row.label;
}

class FolderResolution : public testing::TestWithParam<ResolveRow> {
  protected:
    TempFolder tree_;
};

// What the resolution gave, as the rows write it.
std::string Outcome(const host::ResolvedFolder& resolved, const fs::path& root) {
    switch (resolved.error) {
        case host::ResolveError::Missing:
            return "missing";
        case host::ResolveError::System:
            return "error: " + resolved.systemMessage;
        case host::ResolveError::None:
            break;
    }
    const std::string text = GenericUtf8(resolved.path);
    const std::string base = GenericUtf8(root);
    if (text == base) {
        return ".";
    }
    return text.rfind(base + "/", 0) == 0 ? text.substr(base.size() + 1) : text;
}

TEST_P(FolderResolution, FollowsWhatTheSystemFollows) {
    const ResolveRow& row = GetParam();
    row.make(tree_);
    if (IsSkipped()) {
        return;
    }
    // The tree's own path as the system resolves it (a temporary folder may lie behind a link).
    const host::ResolvedFolder root = host::ResolveFolderPath(tree_.path() / ".");
    ASSERT_TRUE(root.ok()) << root.systemMessage;
    fs::path folder = tree_.path();
    folder += fs::path::string_type(1, fs::path::preferred_separator);
    folder += Utf8Path(row.folder).native();

    const std::string outcome = Outcome(host::ResolveFolderPath(folder), root.path);

    if (row.expected.rfind("error: ", 0) == 0) {
        EXPECT_EQ(outcome.rfind("error: ", 0), 0u) << outcome;
    } else {
        EXPECT_EQ(outcome, row.expected);
    }
}

void Tree(const TempFolder& t) {
    t.Write("lib/song/a.bms", "#TITLE a\r\n");
    t.MakeFolder("lib/other");
    t.Write("lib/notes.txt", "notes");
}

// Makes a symbolic link at where, leading to target as written.
[[maybe_unused]] void Link(const TempFolder& t, const std::string& target,
                           const std::string& where) {
    fs::create_symlink(Utf8Path(target), t / where);
}

[[maybe_unused]] void SkipWithoutLinks(const TempFolder&) {
    GTEST_SKIP() << "mingw makes no symbolic links";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FolderResolution,
    testing::Values(
        ResolveRow{"Plain", Tree, "lib/song", "lib/song"},
        ResolveRow{"DotDotBeforeTheName", Tree, "lib/other/../song", "lib/song"},
        ResolveRow{"DotPartBeforeTheName", Tree, "lib/./song", "lib/song"},
        // "." and ".." are no names: the whole path is resolved.
        ResolveRow{"DotAsTheName", Tree, "lib/song/.", "lib/song"},
        ResolveRow{"DotDotAsTheName", Tree, "lib/song/..", "lib"},
        ResolveRow{"TrailingSeparator", Tree, "lib/song/", "lib/song"},
        // The final name is kept as given, whether something has it or not.
        ResolveRow{"NameNothingHas", Tree, "lib/nothing", "lib/nothing"},
        ResolveRow{"ParentMissing", Tree, "gone/song", "missing"},
        ResolveRow{"ParentIsAFile", Tree, "lib/notes.txt/song", "missing"},
        // The recorded parent holds no link.
        ResolveRow{"LinkInTheParent",
                   BFR_POSIX_ONLY(SkipWithoutLinks,
                                  [](const TempFolder& t) {
                                      Tree(t);
                                      Link(t, "lib", "shelf");
                                  }),
                   "shelf/song", "lib/song"},
        // A link as the folder's own name is the entry a rename moves: it stays.
        ResolveRow{"LinkAsTheName",
                   BFR_POSIX_ONLY(SkipWithoutLinks,
                                  [](const TempFolder& t) {
                                      Tree(t);
                                      Link(t, "song", "lib/link");
                                  }),
                   "lib/link", "lib/link"},
        // ".." after a link leaves the folder the link leads to, not the one its text names.
        ResolveRow{"DotDotAfterALink",
                   BFR_POSIX_ONLY(SkipWithoutLinks,
                                  [](const TempFolder& t) {
                                      Tree(t);
                                      Link(t, "lib/song", "deep");
                                  }),
                   "deep/../other", "lib/other"},
        ResolveRow{"LoopOfLinks",
                   BFR_POSIX_ONLY(SkipWithoutLinks,
                                  [](const TempFolder& t) {
                                      Tree(t);
                                      Link(t, "loop", "loop");
                                  }),
                   "loop/song", "error: "}),
    [](const testing::TestParamInfo<ResolveRow>& info) { return info.param.label; });

#ifdef _WIN32
// On Windows the result keeps the form the path was given in: its drive letter, and no "\\?\"
// prefix that was not there.
TEST(FolderResolutionOnWindows, KeepsTheDriveAndAddsNoPrefix) {
    TempFolder tree;
    tree.MakeFolder("lib/song");
    const fs::path given = fs::absolute(tree / "lib/song");
    const host::ResolvedFolder resolved = host::ResolveFolderPath(given);
    ASSERT_TRUE(resolved.ok()) << resolved.systemMessage;
    const std::wstring& text = resolved.path.native();
    EXPECT_EQ(text.substr(0, 2), given.native().substr(0, 2));
    EXPECT_NE(text.rfind(L"\\\\?\\", 0), 0u) << GenericUtf8(resolved.path);
    EXPECT_EQ(GenericUtf8(resolved.path.filename()), "song");
}
#endif

}  // namespace

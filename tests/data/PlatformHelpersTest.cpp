/*
 * Checks the folder listings, the file copy and the UTF-8 to wide-string conversion, with listings
 * sorted by name and a missing folder reported in one message box.
 */
#include "data/PlatformHelpers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(PlatformHelpers, ListsFoldersAndFilesOfOneExtension)
{
    TempFolder dir;
    std::filesystem::create_directory(dir.File("Set B"));
    std::filesystem::create_directory(dir.File("Set A"));
    for (const char* f : {"x.param", "y.PARAM", "z.curves", "a.b.param", ".param"}) WriteFileBytes(dir.File(f), "1");
    EXPECT_EQ(ListSubfolders(dir.Path()), (std::vector<std::string>{"Set A", "Set B"}));
    // The match is case-sensitive and needs a name before the extension: y.PARAM and .param are
    // left out, while a.b.param is kept.
    EXPECT_EQ(ListFilesWithExtension(dir.Path(), ".param"), (std::vector<std::string>{"a.b.param", "x.param"}));
}

TEST(PlatformHelpers, MissingFolderShowsOneFilesystemError)
{
    // Captures message boxes instead of showing them, so their count, text and icon can be
    // checked.
    ScriptedMessageBoxes boxes;
    TempFolder dir;
    EXPECT_TRUE(ListFilesWithExtension(dir.File("absent"), ".param").empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text.rfind("Filesystem error: ", 0), 0u);
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Information);
}

TEST(PlatformHelpers, CopyFileOverwritesAndFailsForMissingSource)
{
    TempFolder dir;
    WriteFileBytes(dir.File("a"), "new");
    WriteFileBytes(dir.File("b"), "old contents");
    EXPECT_TRUE(CopyFileTo(dir.File("a"), dir.File("b")));
    EXPECT_EQ(ReadFileBytes(dir.File("b")), "new");
    EXPECT_FALSE(CopyFileTo(dir.File("missing"), dir.File("c")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("c")));
}

TEST(PlatformHelpers, WideStringsDecodeUtf8)
{
    EXPECT_EQ(NewWideString("Set \xC3\xA9t\xC3\xA9"), L"Set \u00E9t\u00E9");
    EXPECT_EQ(NewWideString("\xE2\x82\xAC"), L"\u20AC");
    // The literal is split so that b is not read as part of the hex escape; an invalid byte and,
    // below, a cut-off sequence each become U+FFFD.
    EXPECT_EQ(NewWideString("a\xFF" "b"), L"a\uFFFD" L"b");
    EXPECT_EQ(NewWideString("\xC3"), L"\uFFFD");
    EXPECT_EQ(NewWideString(""), L"");
}

#include "data/AtomicSave.h"
#include "data/ScenarioSetFolder.h"
#include "data/ScenarioSetName.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <unistd.h>

TEST(ScenarioSetName, RefusesNamesThatDoNotNameOneEntryOfTheWorkingFolder)
{
    struct Case {
        std::string name;
        bool usable;
    };
    const Case cases[] = {
        {"Import 2023", true},
        {"Base", true},
        {"a.b", true},
        {"...", true},
        {" .. ", true},
        {".hidden", true},
        {".K.saving-", true},
        {".K.saving-x-0", true},
        {"K.saving-99999-0", true},
        {"Zins-Szenarien \xC3\xBC", true},   // UTF-8 letters are fine
        {"", false},
        {"   ", false},
        {".", false},
        {"..", false},
        {"../x", false},
        {"x/..", false},
        {"/tmp/x", false},
        {"a\\b", false},
        {"tab\there", false},
        {"line\nbreak", false},
        {std::string("nul\0x", 5), false},
        {"del\x7F", false},
        {"c1 \xC2\x85", false},
        // The save's own working folders beside a set, and inside a folder of other things.
        {".K.saving-99999-0", false},
        {".K.previous-12-3", false},
        {".K.setaside-12-3", false},
        {".set-saving-1-0", false},
        {".set-commit-4-2", false},
        // Only exactly as a save writes its process and count: these are no save's.
        {".K.saving-099-0", true},
        {".K.previous-12-03", true},
        {".K.setaside-12-03", true},
        {".K.previous-0-3", true},
        {".K.previous-12-99999999999", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE('"' + c.name + '"');
        EXPECT_EQ(ScenarioSetNameProblem(c.name).empty(), c.usable);
    }
}

TEST(ScenarioSetName, EachRefusalSaysItsOwnReason)
{
    TempFolder working;
    long nameMax = ::pathconf(working.Path().c_str(), _PC_NAME_MAX);
    if (nameMax <= 0) nameMax = NAME_MAX;
    // "_Intermediate risk equity.csv", the longest file's ending, and the temporary's additions.
    const std::size_t longest = static_cast<std::size_t>(nameMax) - 29 - TemporaryNameExtraBytes();
    ASSERT_EQ(LongestSetNameBytes(working.Path()), longest);
    const struct {
        std::string name;
        std::vector<std::string> named;   // what the reason holds
        std::vector<std::string> notNamed;
    } cases[] = {
        {"../x", {"\"/\""}, {"bytes"}},
        {".K.saving-99999-0", {"\".K.saving-99999-0\"", "reserved"}, {"\"/\"", "bytes"}},
        {std::string(longest + 1, 'a'),
         {std::to_string(longest + 1) + " bytes long", "at most " + std::to_string(longest) + " bytes",
          std::to_string(nameMax) + " bytes"},
         {"\"/\"", "blanks"}},
        // Two bytes a letter: the length counts bytes.
        {std::string(longest - 1, 'x') + "\xC3\xBC", {std::to_string(longest + 1) + " bytes long"}, {"blanks"}},
        {std::string(240, 'a'), {"240 bytes long"}, {"blanks"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 40));
        const std::string problem = SetNameProblem(working.Path(), c.name);
        for (const std::string& text : c.named) EXPECT_NE(problem.find(text), std::string::npos) << problem;
        for (const std::string& text : c.notNamed) EXPECT_EQ(problem.find(text), std::string::npos) << problem;
    }
    for (const std::string& fits : {std::string(longest, 'a'), std::string("Base")}) {
        EXPECT_EQ(SetNameProblem(working.Path(), fits), "");
        EXPECT_TRUE(SetNameFitsFileSystem(working.Path(), fits));
    }
}

// A name that is a symbolic link in the working folder would lead the set's files through it, inside the
// working folder or out of it: every road that writes a set by name refuses it, naming it, before any work.
TEST(ScenarioSetName, ANameThatIsALinkIsRefusedNamingIt)
{
    namespace fs = std::filesystem;
    TempFolder working, outside;
    fs::create_directory(working.File("Real"));
    WriteFileBytes(working.File("plain.txt"), "a file");
    const struct {
        const char* name;
        std::string target;
    } links[] = {
        {"Inside", "Real"},
        {"Outside", outside.Path()},
        {"Dangling", outside.File("gone")},
        {"ToAFile", "plain.txt"},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        fs::create_symlink(link.target, working.File(link.name));
        EXPECT_EQ(SetNameProblem(working.Path(), link.name),
                  std::string("The scenario set name \"") + link.name + "\" is a symbolic link in the working folder " +
                      working.Path() + ", to " + link.target +
                      ": a set's files are never written through a link. Please choose another name.");
    }
    EXPECT_EQ(SetNameProblem(working.Path(), "Real"), "");
    EXPECT_EQ(SetNameProblem(working.Path(), "New"), "");
}

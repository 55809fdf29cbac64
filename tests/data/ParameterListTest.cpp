/*
 * Checks parameters with bounds, lists of them, and the comma-separated file form they are written
 * to and read from. A parameter clamps values given to SetValue. A list finds parameters by exact
 * name and writes a title line and one "Parameter,group,name,value,min,max" row per parameter,
 * numbers in seven decimals and lines ended by CR LF. Reading fills as many rows as the list
 * already holds, passing over empty lines, and replaces the list and its name only when all are
 * read; files it cannot read raise FileReadError naming the file, line and reason. A map of lists
 * writes its groups in key order and reads them back.
 */
#include "data/ParameterList.h"
#include "data/FileReadError.h"
#include "data/ParameterListMap.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::string ShiftFile()
{
    // The exact bytes WriteFile gives for one parameter Shift in the group Int rates, used both as
    // expected output and as input to the reads.
    return "Int rates\r\nParameter,Int rates,Shift,0.0100000,-0.0500000,0.0500000\r\n";
}

} // namespace

TEST(Parameter, SetValueClampsAndIgnoresNaN)
{
    ParameterClass p("x", 0.5, 0.0, 1.0);
    // Above max clamps to 1.0, below min to 0.0; a NaN leaves the last value in place.
    p.SetValue(2.0);
    EXPECT_EQ(p.GetValue(), 1.0);
    p.SetValue(-3.0);
    EXPECT_EQ(p.GetValue(), 0.0);
    p.SetValue(0.25);
    p.SetValue(std::nan(""));
    EXPECT_EQ(p.GetValue(), 0.25);
}

TEST(ParameterList, LookupByExactNameReachesOnlyTheFirst)
{
    ParameterListClass list;
    list.Add("a", 1.0, 0.0, 10.0);
    list.Add("a", 2.0, 0.0, 10.0);
    EXPECT_EQ(list.GetValue("a"), 1.0);
    // Lookup is case-sensitive, and an unknown name reads as 0.0.
    EXPECT_EQ(list.GetValue("A"), 0.0);
    // SetValue reaches only the first "a" and clamps 20 to its max of 10; the second keeps 2.0.
    list.SetValue("a", 20.0);
    EXPECT_EQ(list.At(0)->value, 10.0);
    EXPECT_EQ(list.At(1)->value, 2.0);
    // Setting an unknown name adds nothing.
    list.SetValue("missing", 3.0);
    EXPECT_EQ(list.Count(), 2);
}

TEST(ParameterList, WritesTheReducedFileByteForByte)
{
    TempFolder dir;
    ParameterListClass list;
    list.name = "Int rates";
    list.Add("Shift", 0.01, -0.05, 0.05);
    ASSERT_TRUE(list.WriteFile(dir.File("p.param")));
    EXPECT_EQ(ReadFileBytes(dir.File("p.param")), ShiftFile());
    // A folder that does not exist makes WriteFile return false.
    EXPECT_FALSE(list.WriteFile(dir.File("missing/p.param")));
}

TEST(ParameterList, ReadReplacesTheListOnlyWhenComplete)
{
    TempFolder dir;
    WriteFileBytes(dir.File("p.param"), ShiftFile());

    ParameterListClass one;
    one.Add("Old", 5.0, 0.0, 9.0);
    // A one-parameter list reads the file's single row, taking its name and bounds, and the list's
    // name becomes Int rates.
    EXPECT_TRUE(one.ReadFile(dir.File("p.param")));
    ASSERT_EQ(one.Count(), 1);
    EXPECT_EQ(one.At(0)->name, "Shift");
    EXPECT_EQ(one.At(0)->min, -0.05);
    EXPECT_EQ(one.name, "Int rates");

    ParameterListClass empty;
    // An empty list asks for no rows; the read returns false and the list stays empty.
    EXPECT_FALSE(empty.ReadFile(dir.File("p.param")));
    EXPECT_EQ(empty.Count(), 0);

    // A short file keeps the caller's list as it was (it used to be wiped, losing every value).
    ParameterListClass three;
    three.name = "Mine";
    three.Add("a", 1.0, 0.0, 2.0);
    three.Add("b", 1.0, 0.0, 2.0);
    three.Add("c", 1.0, 0.0, 2.0);
    // The list asks for three rows but the file holds one.
    EXPECT_FALSE(three.ReadFile(dir.File("p.param")));
    ASSERT_EQ(three.Count(), 3);
    EXPECT_EQ(three.At(0)->name, "a");
    EXPECT_EQ(three.name, "Mine");   // it used to be renamed "Int rates" by the failed read

}

// Empty lines are passed over, never counted as rows: a list of three reads all three rows of a file with
// empty lines between them (it used to stop at the first and keep nothing of the file).
TEST(ParameterList, EmptyLinesBetweenTheRowsAreReadPast)
{
    TempFolder dir;
    const std::string path = dir.File("p.param");
    WriteFileBytes(path, "Int rates\r\n\r\nParameter,Int rates,a,0.25,0,1\r\n\r\n\r\nParameter,Int rates,b,0.5,0,1\r\n"
                         "\r\nParameter,Int rates,c,0.75,0,1\r\n\r\n");
    ParameterListClass list;
    for (const char* name : {"x", "y", "z"}) list.Add(name, 0.0, 0.0, 1.0);
    EXPECT_TRUE(list.ReadFile(path));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.At(0)->name, "a");
    EXPECT_EQ(list.At(2)->name, "c");
    EXPECT_EQ(list.At(2)->value, 0.75);

    // A fourth row still missing: short, nothing replaced.
    ParameterListClass four;
    for (const char* name : {"w", "x", "y", "z"}) four.Add(name, 0.0, 0.0, 1.0);
    EXPECT_FALSE(four.ReadFile(path));
    EXPECT_EQ(four.At(0)->name, "w");

    // A refusal after empty lines names the line as an editor counts it.
    WriteFileBytes(path, "Int rates\r\n\r\nParameter,Int rates,a,0.25,0,1\r\n\r\nParameter,Int rates,b,abc,0,1\r\n");
    ParameterListClass two;
    two.Add("a", 0.0, 0.0, 1.0);
    two.Add("b", 0.0, 0.0, 1.0);
    try {
        // Lines count from the title as 1, empty ones included: title 1, empty 2, a 3, empty 4,
        // and b on 5 with "abc".
        two.ReadFile(path);
        ADD_FAILURE() << "read without a word";
    } catch (const FileReadError& e) {
        EXPECT_NE(std::string(e.what()).find("line 5"), std::string::npos) << e.what();
    }
}

// Files from which no parameter can be taken, or whose taken value is not a number, are refused with the
// file, the line and the reason, and the list keeps what it held (they used to load as nothing, or as 0).
TEST(ParameterList, FilesItCannotReadAreRefusedWithFileLineAndReason)
{
    const std::string title = "Int rates\r\n";
    const std::string good = "Parameter,Int rates,b,1.5,0,2\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        const char* expected;   // in the message after the file name
    };
    const Case cases[] = {
        {"title only", title, "holds no parameter row"},
        {"rows of another group", "Money market\r\nParameter,Money market,x,1,0,2\r\nParameter,Money market,y,1,0,2\r\n"
                                  "Parameter,Money market,z,1,0,2\r\n", "holds no parameter row"},
        {"lines ended by CR alone", "Int rates\rParameter,Int rates,a,1,0,2\rParameter,Int rates,b,1,0,2\r", "holds no parameter row"},
        {"semicolons", "Int rates\r\nParameter;Int rates;a;1;0;2\r\n", "holds no parameter row"},
        {"UTF-16", LiteralBytes("\xFF\xFEI\0n\0t\0\r\0\n\0P\0a\0r\0"), "holds no parameter row"},
        {"binary", LiteralBytes("\x7F" "ELF\x02\x01\x01\0\0\0\n\x03\0>\0"), "holds no parameter row"},
        {"a value that is not a number", title + "Parameter,Int rates,a,abc,0,2\r\n" + good, "line 2: \"abc\" is not a number"},
        {"an empty bound", title + good + "Parameter,Int rates,a,1,,2\r\n", "line 3: \"\" is not a number"},
        {"infinity", title + "Parameter,Int rates,a,1e999,0,2\r\n" + good, "line 2: \"1e999\" is not a number"},
        {"decimal commas", title + "Parameter,Int rates,a,0,0475000,0,0000000,1,0000000\r\n" + good,
         "line 2: the row has 9 fields where 6 belong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string path = dir.File("p.param");
        WriteFileBytes(path, c.bytes);
        ParameterListClass list;
        list.Add("a", 1.0, 0.0, 2.0);
        list.Add("b", 1.0, 0.0, 2.0);
        // Each case has to throw; reaching the next line means the read accepted the file.
        try {
            list.ReadFile(path);
            ADD_FAILURE() << "read without a word";
        } catch (const FileReadError& e) {
            EXPECT_EQ(e.file, path);
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
        // Whatever the failure, the list keeps its two parameters and their values.
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list.At(0)->name, "a");
        EXPECT_EQ(list.At(0)->value, 1.0);
        EXPECT_EQ(list.At(1)->value, 1.0);
    }
}

TEST(ParameterList, ValuesOutOfTheirBoundsAreReadAsTheFileHoldsThem)
{
    TempFolder dir;
    WriteFileBytes(dir.File("p.param"), "Int rates\r\nParameter,Int rates,a,7.5,0,2\r\n");
    ParameterListClass list;
    list.Add("a", 1.0, 0.0, 2.0);
    ASSERT_TRUE(list.ReadFile(dir.File("p.param")));
    EXPECT_EQ(list.At(0)->value, 7.5) << "the reader keeps the file's value; SetValue clamps it";
    // Setting the value it already holds is what applies the clamp, bringing 7.5 to the max of
    // 2.0.
    list.At(0)->SetValue(list.At(0)->value);
    EXPECT_EQ(list.At(0)->value, 2.0);
}

TEST(ParameterList, MissingFileOrShortRowThrows)
{
    TempFolder dir;
    ParameterListClass list;
    list.Add("a", 1.0, 0.0, 2.0);
    try {
        list.ReadFile(dir.File("absent.param"));
        FAIL() << "expected a throw";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("absent.param"), std::string::npos);
    }
    WriteFileBytes(dir.File("short.param"), "Int rates\r\nParameter,Int rates,a,1\r\n");
    // A row of only four fields also throws, and the list keeps its parameter.
    EXPECT_THROW(list.ReadFile(dir.File("short.param")), std::out_of_range);
    EXPECT_EQ(list.At(0)->name, "a");
}

TEST(ParameterListMap, WritesGroupsInKeyOrderAndReadsThemBack)
{
    TempFolder dir;
    ParameterListMap map;
    // An empty map writes nothing and returns false.
    EXPECT_FALSE(map.WriteFile(dir.File("m.param")));
    for (const char* group : {"b", "a"}) {
        auto list = std::make_unique<ParameterListClass>();
        list->name = group;
        list->Add(std::string("p") + group, 0.5, 0.0, 1.0);
        // Inserted as b then a; the expected output puts a first, so the order comes from the
        // keys.
        map.lists[group] = std::move(list);
    }
    ASSERT_TRUE(map.WriteFile(dir.File("m.param")));
    EXPECT_EQ(ReadFileBytes(dir.File("m.param")),
              "a\r\nParameter,a,pa,0.5000000,0.0000000,1.0000000\r\nb\r\nParameter,b,pb,0.5000000,0.0000000,1.0000000\r\n");
    ParameterListMap back;
    ASSERT_TRUE(back.ReadFile(dir.File("m.param")));
    ASSERT_EQ(back.lists.size(), 2u);
    // operator[] finds the read group b, and its parameter pb keeps 0.5.
    EXPECT_EQ(back.lists["b"]->GetValue("pb"), 0.5);
}

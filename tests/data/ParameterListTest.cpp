#include "data/ParameterList.h"
#include "data/ParameterListMap.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::string ShiftFile()
{
    return "Int rates\r\nParameter,Int rates,Shift,0.0100000,-0.0500000,0.0500000\r\n";
}

} // namespace

TEST(Parameter, SetValueClampsAndIgnoresNaN)
{
    ParameterClass p("x", 0.5, 0.0, 1.0);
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
    EXPECT_EQ(list.GetValue("A"), 0.0);
    list.SetValue("a", 20.0);
    EXPECT_EQ(list.At(0)->value, 10.0);
    EXPECT_EQ(list.At(1)->value, 2.0);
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
    EXPECT_FALSE(list.WriteFile(dir.File("missing/p.param")));
}

TEST(ParameterList, ReadReplacesTheListOnlyWhenComplete)
{
    TempFolder dir;
    WriteFileBytes(dir.File("p.param"), ShiftFile());

    ParameterListClass one;
    one.Add("Old", 5.0, 0.0, 9.0);
    EXPECT_TRUE(one.ReadFile(dir.File("p.param")));
    ASSERT_EQ(one.Count(), 1);
    EXPECT_EQ(one.At(0)->name, "Shift");
    EXPECT_EQ(one.At(0)->min, -0.05);
    EXPECT_EQ(one.name, "Int rates");

    ParameterListClass empty;
    EXPECT_FALSE(empty.ReadFile(dir.File("p.param")));
    EXPECT_EQ(empty.Count(), 0);

    // A short file keeps the caller's list as it was (it used to be wiped, losing every value).
    ParameterListClass three;
    three.Add("a", 1.0, 0.0, 2.0);
    three.Add("b", 1.0, 0.0, 2.0);
    three.Add("c", 1.0, 0.0, 2.0);
    EXPECT_FALSE(three.ReadFile(dir.File("p.param")));
    ASSERT_EQ(three.Count(), 3);
    EXPECT_EQ(three.At(0)->name, "a");

    // Rows of another group: nothing taken, so the read fails and the list stays (it used to be emptied
    // while the read reported success).
    WriteFileBytes(dir.File("other.param"), "Money market\r\nParameter,Money market,x,1,0,2\r\n"
                                            "Parameter,Money market,y,1,0,2\r\nParameter,Money market,z,1,0,2\r\n");
    EXPECT_FALSE(three.ReadFile(dir.File("other.param")));
    EXPECT_EQ(three.Count(), 3);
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
    EXPECT_THROW(list.ReadFile(dir.File("short.param")), std::out_of_range);
    EXPECT_EQ(list.At(0)->name, "a");
}

TEST(ParameterListMap, WritesGroupsInKeyOrderAndReadsThemBack)
{
    TempFolder dir;
    ParameterListMap map;
    EXPECT_FALSE(map.WriteFile(dir.File("m.param")));
    for (const char* group : {"b", "a"}) {
        auto list = std::make_unique<ParameterListClass>();
        list->name = group;
        list->Add(std::string("p") + group, 0.5, 0.0, 1.0);
        map.lists[group] = std::move(list);
    }
    ASSERT_TRUE(map.WriteFile(dir.File("m.param")));
    EXPECT_EQ(ReadFileBytes(dir.File("m.param")),
              "a\r\nParameter,a,pa,0.5000000,0.0000000,1.0000000\r\nb\r\nParameter,b,pb,0.5000000,0.0000000,1.0000000\r\n");
    ParameterListMap back;
    ASSERT_TRUE(back.ReadFile(dir.File("m.param")));
    ASSERT_EQ(back.lists.size(), 2u);
    EXPECT_EQ(back.lists["b"]->GetValue("pb"), 0.5);
}

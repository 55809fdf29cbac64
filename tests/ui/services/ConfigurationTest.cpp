/*
 * Checks that settings keys match whatever their letter case: a write from any window keeps the
 * spelling already stored, a missing key reads as an empty string, and a new control panel sees
 * the written value.
 */
#include "UiTestSupport.h"
#include "ui/services/Configuration.h"
#include "ui/FormMain.h"

#include <QSettings>

#include <gtest/gtest.h>

TEST(Configuration, AValueWrittenByAnyWindowKeepsTheStoredSpellingAndReachesThePanel)
{
    IsolatedSettings settings;
    {
        QSettings store("Kestrane", "Generator");
        store.setValue("working folder", "/before");
        store.setValue("Show startup screen", "No");
    }
    WriteValue("Working Folder", "/after");
    EXPECT_EQ(ReadValue("WORKING FOLDER"), "/after");
    EXPECT_EQ(ReadValue("Missing value"), QString());
    QSettings store("Kestrane", "Generator");
    EXPECT_EQ(store.value("working folder").toString(), "/after");
    EXPECT_FALSE(store.contains("Working Folder"));
    TForm1 panel;
    EXPECT_EQ(panel.WorkingFolderUtf8, "/after");
}

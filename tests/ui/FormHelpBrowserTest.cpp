/*
 * Checks the help window's navigation. Each test builds a folder of small pages in a temporary
 * folder and opens THelpForm on Index.htm. It then drives the window through FollowLink and the
 * Back, Forward and Table of Contents buttons, and reads back CurrentPage and the
 * HistoryPosition/HistoryCount pair. Links the window does not show go through the shell opener,
 * which the fixture replaces with a recorder so each test can count and compare what would have
 * gone to the desktop.
 */
#include "UiTestSupport.h"
#include "ui/FormHelpBrowser.h"
#include "ui/services/ShellOpen.h"

#include <QPushButton>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

namespace {

// Index links to A, x.pdf, y.PDF, a missing page and a file outside the folder; A links to B.
struct HelpFolderFixture {
    TempFolder root;
    std::string folder;
    std::vector<QUrl> opened;

    HelpFolderFixture()
    {
        // The pages sit in a Help subfolder so that outside.htm, written at the temporary root,
        // lies one level above them and is reachable only as ../outside.htm.
        folder = root.File("Help");
        std::filesystem::create_directory(folder);
        WriteFileBytes(folder + "/Index.htm", "<html><body><h1>Index</h1></body></html>");
        WriteFileBytes(folder + "/A.htm", "<html><body><h1>Page A</h1></body></html>");
        WriteFileBytes(folder + "/B.htm", "<html><body><h1>Page B</h1></body></html>");
        // x.pdf has the lower-case ending and y.PDF the upper-case one with HTML inside; the link
        // cases expect only the first to go to the desktop.
        WriteFileBytes(folder + "/x.pdf", "%PDF-1.4");
        WriteFileBytes(folder + "/y.PDF", "<html><body>upper-case ending</body></html>");
        WriteFileBytes(root.File("outside.htm"), "<html><body>outside</body></html>");
        // Every URL the window hands to the desktop is recorded in opened instead of being opened;
        // the lambda holds this, so the destructor clears the opener before the fixture is gone.
        SetShellOpener([this](const QUrl& url) { opened.push_back(url); });
    }
    ~HelpFolderFixture() { SetShellOpener(nullptr); }
    std::string Page(const std::string& name) const { return folder + "/" + name; }
};

// Returns position and count together so one EXPECT_EQ checks both and prints both on failure.
std::pair<int, int> Counters(const THelpForm& form) { return {form.HistoryPosition, form.HistoryCount}; }

} // namespace

TEST(HelpWindow, CountersFollowLinksBackForwardAndTableOfContents)
{
    HelpFolderFixture help;
    THelpForm form(nullptr, "Index.htm", help.folder);
    EXPECT_EQ(Counters(form), std::make_pair(1, 1));
    form.BackButtonClick();
    form.ForwardButtonClick();
    EXPECT_EQ(Counters(form), std::make_pair(1, 1)) << "Back and Forward do nothing on a new window";
    EXPECT_EQ(form.CurrentPage(), help.Page("Index.htm"));

    form.FollowLink(QUrl("A.htm"));
    EXPECT_EQ(Counters(form), std::make_pair(2, 2));
    EXPECT_EQ(form.CurrentPage(), help.Page("A.htm"));
    form.BackButtonClick();
    EXPECT_EQ(Counters(form), std::make_pair(1, 2));
    EXPECT_EQ(form.CurrentPage(), help.Page("Index.htm"));
    form.ForwardButtonClick();
    EXPECT_EQ(Counters(form), std::make_pair(2, 2));
    EXPECT_EQ(form.CurrentPage(), help.Page("A.htm"));

    form.HomeButtonClick();
    EXPECT_EQ(Counters(form), std::make_pair(2, 2)) << "Table of Contents keeps both counters";
    EXPECT_EQ(form.CurrentPage(), help.Page("Index.htm"));
}

TEST(HelpWindow, ALinkAfterBackDropsTheForwardPages)
{
    HelpFolderFixture help;
    THelpForm form(nullptr, "Index.htm", help.folder);
    form.FollowLink(QUrl("A.htm"));
    form.FollowLink(QUrl("B.htm"));
    EXPECT_EQ(Counters(form), std::make_pair(3, 3));
    form.BackButtonClick();
    form.BackButtonClick();
    EXPECT_EQ(Counters(form), std::make_pair(1, 3));
    form.FollowLink(QUrl("A.htm"));
    // Position moves to 2 but HistoryCount stays 3: the count is not cut back when a link is
    // followed after Back.
    EXPECT_EQ(Counters(form), std::make_pair(2, 3));
    // The counters still see a page ahead, but the window's history has none: Forward does nothing.
    form.ForwardButtonClick();
    EXPECT_EQ(Counters(form), std::make_pair(2, 3));
    EXPECT_EQ(form.CurrentPage(), help.Page("A.htm"));
}

TEST(HelpWindow, LinksGoToTheDesktopOrNowhereAsTheirTargetSays)
{
    struct Case {
        const char* link;
        bool toDesktop;
        const char* shownAfter; // the page in the window afterwards
    };
    const Case cases[] = {
        {"x.pdf", true, "Index.htm"},
        {"y.PDF", false, "y.PDF"},
        {"https://example.org/guide", true, "Index.htm"},
        {"mailto:someone@example.org", true, "Index.htm"},
        {"../outside.htm", false, "Index.htm"},
        {"ftp://example.org/file", false, "Index.htm"},
        {"file:///etc/passwd", false, "Index.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // A fresh fixture and window per case, so opened starts empty and every case begins on
        // Index.htm.
        HelpFolderFixture help;
        THelpForm form(nullptr, "Index.htm", help.folder);
        form.FollowLink(QUrl(c.link));
        EXPECT_EQ(help.opened.size(), c.toDesktop ? 1u : 0u);
        EXPECT_EQ(form.CurrentPage(), help.Page(c.shownAfter));
        // Guarded so that a failed size check does not go on to read opened[0].
        if (c.toDesktop && !help.opened.empty()) {
            // A relative link is checked as the local file in the help folder, e.g. x.pdf as
            // folder + "/x.pdf"; an absolute one must arrive unchanged.
            if (QUrl(c.link).isRelative())
                EXPECT_EQ(help.opened[0].toLocalFile().toStdString(), help.Page(c.link));
            else
                EXPECT_EQ(help.opened[0], QUrl(c.link));
        }
    }
}

TEST(HelpWindow, AMissingPageIsNamedInTheWindow)
{
    HelpFolderFixture help;
    THelpForm form(nullptr, "Index.htm", help.folder);
    form.FollowLink(QUrl("missing.htm"));
    // The missing page still takes a history slot, 2 of 2, and the window names it in its text
    // while the title stays the help title.
    EXPECT_EQ(Counters(form), std::make_pair(2, 2));
    EXPECT_TRUE(form.WebBrowser1->toPlainText().contains("missing.htm"));
    EXPECT_EQ(form.windowTitle(), "Scenario generator help");
}

// The user guide as shipped: pages the help window can show, links that lead somewhere, and a word on
// every command the menu offers.
#include "UiTestSupport.h"
#include "ui/FormAboutBox.h"
#include "ui/FormHelpBrowser.h"
#include "ui/FormMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSettings>
#include <QStringDecoder>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

const std::string kHelpFolder = GEN_HELP_SOURCE_DIR;
const char* const kPages[] = {"Index.htm", "Dealing with external files.htm"};

QString PageText(const std::string& page)
{
    const std::string bytes = ReadFileBytes(kHelpFolder + "/" + page);
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    QString text = decoder(QByteArray::fromStdString(bytes));
    EXPECT_FALSE(decoder.hasError()) << page << " is not valid UTF-8";
    return text;
}

void CollectEnabledCaptions(const QList<QAction*>& actions, QStringList& captions)
{
    for (QAction* action : actions) {
        if (QMenu* menu = action->menu()) {
            CollectEnabledCaptions(menu->actions(), captions);
        } else if (!action->isSeparator() && action->isEnabled()) {
            captions << action->text().remove('&');
        }
    }
}

} // namespace

TEST(HelpPages, AreUtf8WithACharsetAndEveryLinkLeadsSomewhere)
{
    const QRegularExpression href("(?:href|src)=\"([^\"]*)\"");
    for (const char* page : kPages) {
        SCOPED_TRACE(page);
        const QString text = PageText(page);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_TRUE(text.contains("charset=utf-8"));
        for (auto match = href.globalMatch(text); match.hasNext();) {
            const QUrl link(match.next().captured(1));
            SCOPED_TRACE(link.toString().toStdString());
            const QString scheme = link.scheme();
            if (scheme == "http" || scheme == "https" || scheme == "mailto") continue;
            ASSERT_TRUE(link.isRelative());
            if (link.path().isEmpty()) {
                // An anchor of the same page.
                EXPECT_TRUE(text.contains("name=\"" + link.fragment() + "\""));
                continue;
            }
            const fs::path target = fs::path(kHelpFolder) / link.path().toStdString();
            EXPECT_TRUE(fs::is_regular_file(target));
            // Inside the help folder, which is all the program ships of it.
            const std::string inside = fs::weakly_canonical(target).string();
            EXPECT_EQ(inside.rfind(fs::weakly_canonical(kHelpFolder).string() + "/", 0), 0u);
        }
    }
}

TEST(HelpPages, TheGuideNamesEveryCommandTheMenuOffers)
{
    ControlPanelInFolder panel;
    QStringList captions;
    CollectEnabledCaptions(panel.Panel().menuBar()->actions(), captions);
    ASSERT_FALSE(captions.isEmpty());
    const QString index = PageText("Index.htm");
    for (const QString& caption : captions) {
        SCOPED_TRACE(caption.toStdString());
        EXPECT_TRUE(index.contains(caption.toHtmlEscaped()));
    }
}

// The guide shows every window: each picture the screenshot script draws is on a page, and each picture a
// page shows is there. The window no menu command reaches is said to be so.
TEST(HelpPages, ShowEachWindowAndSayTheCIR3WindowHasNoMenuCommand)
{
    const QString text = PageText("Index.htm");
    const QRegularExpression image("<img src=\"screenshots/([^\"]+)\"");
    std::set<std::string> shown;
    for (auto match = image.globalMatch(text); match.hasNext();) shown.insert(match.next().captured(1).toStdString());
    std::set<std::string> drawn;
    for (const auto& entry : fs::directory_iterator(kHelpFolder + "/screenshots"))
        if (entry.path().extension() == ".png") drawn.insert(entry.path().filename().string());
    EXPECT_EQ(shown, drawn);
    for (const char* window : {"control-panel.png", "generate-scenarios.png", "parameters-interest-rates.png",
                               "interest-rate-statistics-distribution-chart.png",
                               "fund-statistics-distribution-chart.png", "cir3.png", "import-airg.png",
                               "import-conning.png", "update-historical-data.png"})
        EXPECT_TRUE(shown.count(window)) << window;
    EXPECT_TRUE(text.contains("The CIR3 window has no visible menu command"));
}

// The guide's pictures are shown whole in the help window at its default size: none is cut at the right,
// and the guide never needs scrolling sideways.
TEST(HelpPages, EveryPictureFitsTheHelpWindowAtItsDefaultSize)
{
    THelpForm window(nullptr, "Index.htm", kHelpFolder);
    window.show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QTextBrowser& page = *window.WebBrowser1;
    const int pageWidth = page.viewport()->width() - 2 * static_cast<int>(page.document()->documentMargin());
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(kHelpFolder + "/screenshots")) {
        if (entry.path().extension() != ".png") continue;
        const QImage picture(QString::fromStdString(entry.path().string()));
        ASSERT_FALSE(picture.isNull()) << entry.path();
        EXPECT_LE(picture.width(), pageWidth) << entry.path().filename();
        ++pictures;
    }
    EXPECT_GT(pictures, 0);
    EXPECT_EQ(page.horizontalScrollBar()->maximum(), 0);
}

// One product name: the control panel's caption, the about window and the guide's heading (the start-up
// window has a heading of its own).
TEST(HelpPages, OneProductNameEverywhere)
{
    ControlPanelInFolder panel;
    const QString name = panel.Panel().windowTitle();
    EXPECT_EQ(name, "Stochastic generator of economic scenarios");
    EXPECT_TRUE(PageText("Index.htm").contains("<h1>" + name + ": user guide</h1>"));
    TAboutBox about(&panel.Panel());
    EXPECT_EQ(about.Memo1->toPlainText().section('\n', 0, 0), name);
    EXPECT_FALSE(about.Memo1->toPlainText().contains("Tarvelle"));
    const std::string readme = ReadFileBytes(std::string(GEN_HELP_SOURCE_DIR) + "/../README.md");
    EXPECT_EQ(readme.rfind("# " + name.toStdString() + "\n", 0), 0u);
}

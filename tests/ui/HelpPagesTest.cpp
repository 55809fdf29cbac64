// The user guide as shipped: pages the help window can show, links that lead somewhere, and a word on
// every command the menu offers.
#include "UiTestSupport.h"
#include "ui/FormMain.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSettings>
#include <QStringDecoder>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>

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
    const QRegularExpression href("href=\"([^\"]*)\"");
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
            EXPECT_EQ(fs::weakly_canonical(target).parent_path(), fs::weakly_canonical(kHelpFolder));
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

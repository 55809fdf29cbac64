/*
 * Shows the help folder's pages in a text browser and keeps two records of where the user is: the
 * pages list with the shown index, which Back and Forward walk, and the HistoryPosition and
 * HistoryCount counters. Every link goes through FollowLink, which decides whether to scroll, hand
 * the target to the desktop, ignore it or navigate. Every navigation runs through Navigate in the
 * same order: update the list, load or explain the page, then advance the counters in
 * OnNavigateComplete2.
 */
#include "ui/FormHelpBrowser.h"

#include "data/PlatformHelpers.h"
#include "ui/services/HandlerGuard.h"
#include "ui/services/ShellOpen.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <filesystem>

THelpForm* HelpForm = nullptr;

namespace fs = std::filesystem;

namespace {

// An end longer than text gives false.
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Escaping makes a path holding < or & show as text in the not-found page.
QString Escaped(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

}

std::string DefaultHelpFolder()
{
    return Utf8FromPath(PathFromUtf8(QCoreApplication::applicationDirPath().toStdString()) / "Help");
}

THelpForm::THelpForm(QWidget* owner, const std::string& page, const std::string& folder)
    : QWidget(owner, Qt::Window)
{
    setObjectName("HelpForm");
    setWindowTitle("Scenario generator help");
    resize(686, 629);
    // A folder that cannot be made canonical is kept as given. FollowLink compares canonical
    // targets against this folder.
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(PathFromUtf8(folder), error);
    helpFolder = Utf8FromPath(error ? PathFromUtf8(folder) : canonical);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(41);
    HomeButton = new QPushButton("Table of Contents", Panel1);
    HomeButton->setObjectName("HomeButton");
    BackButton = new QPushButton("<", Panel1);
    BackButton->setObjectName("BackButton");
    ForwardButton = new QPushButton(">", Panel1);
    ForwardButton->setObjectName("ForwardButton");
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(6, 4, 6, 4);
    bar->addWidget(HomeButton);
    bar->addWidget(BackButton);
    bar->addWidget(ForwardButton);
    bar->addStretch(1);

    Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    WebBrowser1 = new QTextBrowser(Panel2);
    WebBrowser1->setObjectName("WebBrowser1");
    // Every link is checked here before anything is opened.
    WebBrowser1->setOpenLinks(false);
    WebBrowser1->setOpenExternalLinks(false);
    auto* browserLayout = new QVBoxLayout(Panel2);
    browserLayout->setContentsMargins(0, 0, 0, 0);
    browserLayout->addWidget(WebBrowser1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2, 1);

    ConnectHandler(HomeButton, &QPushButton::clicked, this, &THelpForm::HomeButtonClick);
    ConnectHandler(BackButton, &QPushButton::clicked, this, &THelpForm::BackButtonClick);
    ConnectHandler(ForwardButton, &QPushButton::clicked, this, &THelpForm::ForwardButtonClick);
    ConnectHandler(WebBrowser1, &QTextBrowser::anchorClicked, this, &THelpForm::FollowLink);

    HelpForm = this;
    // The first page opens the history, so HistoryPosition and HistoryCount both become 1.
    Navigate(helpFolder + "/" + page, Entry::Add);
}

std::string THelpForm::CurrentPage() const { return shown >= 0 ? pages[static_cast<std::size_t>(shown)] : std::string(); }

void THelpForm::HomeButtonClick()
{
    // Navigate adds 1 back, so the position stays where it was (3 goes to 2, then back to 3). The
    // current entry becomes the contents, and later pages stay reachable.
    HistoryPosition -= 1;
    Navigate(helpFolder + "/Index.htm", Entry::ReplaceCurrent);
}

void THelpForm::BackButtonClick()
{
    if (HistoryPosition < 2 || shown <= 0) return;
    // Taking 2 before Navigate adds 1 moves the position back by one (3 goes to 1, then to 2).
    HistoryPosition -= 2;
    Navigate(pages[static_cast<std::size_t>(shown - 1)], Entry::Move, -1);
}

void THelpForm::ForwardButtonClick()
{
    // Navigate alone adds the 1, so position 2 of 3 becomes 3 and the count stays 3.
    if (HistoryPosition >= HistoryCount || shown + 1 >= static_cast<int>(pages.size())) return;
    Navigate(pages[static_cast<std::size_t>(shown + 1)], Entry::Move, +1);
}

void THelpForm::FollowLink(const QUrl& link)
{
    // Relative links are resolved against the file shown, as a browser would resolve them.
    const QUrl current = QUrl::fromLocalFile(QString::fromStdString(CurrentPage()));
    const QUrl target = current.resolved(link);
    const QString scheme = target.scheme().toLower();
    if (scheme == "http" || scheme == "https" || scheme == "mailto") {
        OpenWithShell(target);
        return;
    }
    // Any other scheme that does not name a local file is ignored.
    if (!target.isLocalFile()) return;
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(PathFromUtf8(target.toLocalFile().toStdString()), error);
    if (error) return;
    const std::string path = Utf8FromPath(resolved);
    if (!InsideHelpFolder(path)) return;
    // An anchor on the same page only scrolls and makes no history entry.
    if (path == CurrentPage() && target.hasFragment()) {
        WebBrowser1->scrollToAnchor(target.fragment());
        return;
    }
    // Documents the browser cannot show go to the desktop's viewer; the test is on the exact ending, so a
    // ".PDF" page stays here.
    if (EndsWith(path, ".pdf")) {
        OpenWithShell(QUrl::fromLocalFile(QString::fromStdString(path)));
        return;
    }
    // The page is loaded before scrolling, because the anchor must exist in the new document.
    Navigate(path, Entry::Add);
    if (target.hasFragment()) WebBrowser1->scrollToAnchor(target.fragment());
}

bool THelpForm::InsideHelpFolder(const std::string& path) const
{
    const fs::path folder = PathFromUtf8(helpFolder);
    // Roots that differ give an empty relative path. A target outside the folder starts with "..",
    // for example /app/Help against /app/Other.htm gives ../Other.htm. Both are refused.
    const fs::path relative = PathFromUtf8(path).lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && relative.is_relative();
}

void THelpForm::Navigate(const std::string& path, Entry entry, int listStep)
{
    switch (entry) {
    case Entry::Add:
        // As in a browser, adding drops the pages after the one shown: [A,B,C] at 0 plus D gives
        // [A,D] at 1.
        if (shown + 1 < static_cast<int>(pages.size())) pages.resize(static_cast<std::size_t>(shown + 1));
        pages.push_back(path);
        shown = static_cast<int>(pages.size()) - 1;
        break;
    case Entry::ReplaceCurrent:
        if (shown < 0) {
            pages.push_back(path);
            shown = 0;
        } else {
            pages[static_cast<std::size_t>(shown)] = path;
        }
        break;
    case Entry::Move:
        // Callers pass pages[shown±1] as the path, so the list and the page loaded agree.
        shown += listStep;
        break;
    }
    Show(path);
    OnNavigateComplete2();
}

void THelpForm::Show(const std::string& path)
{
    std::error_code error;
    // A file that is missing or cannot be checked shows a not-found page instead of loading.
    if (fs::is_regular_file(PathFromUtf8(path), error)) {
        WebBrowser1->setSource(QUrl::fromLocalFile(QString::fromStdString(path)), QTextDocument::HtmlResource);
        return;
    }
    WebBrowser1->setHtml("<html><body><h3>Page not found</h3><p>The help page " + Escaped(path) +
                         " does not exist.</p></body></html>");
}

void THelpForm::OnNavigateComplete2()
{
    const int old = HistoryPosition;
    HistoryPosition = old + 1;
    // The count grows only when the old position had reached it (1 of 1 becomes 2 of 2), so a
    // later return to an earlier position keeps the larger count.
    if (old >= HistoryCount) HistoryCount += 1;
}

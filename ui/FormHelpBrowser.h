#pragma once
// The user guide: the local pages of the help folder in a browser with Table of Contents, Back and
// Forward. Links to PDF documents and to web and mail addresses go to the desktop; any other target
// outside the help folder is not followed.
#include <QUrl>
#include <QWidget>

#include <string>
#include <vector>

class QPushButton;
class QTextBrowser;
class QWidget;

// The folder Help beside the program.
std::string DefaultHelpFolder();

class THelpForm;
extern THelpForm* HelpForm;

class THelpForm : public QWidget {
    Q_OBJECT
public:
    // A help window (a top-level window owned by owner) on page, a file name of the help folder.
    THelpForm(QWidget* owner, const std::string& page, const std::string& folder = DefaultHelpFolder());
    ~THelpForm() override { if (HelpForm == this) HelpForm = nullptr; }

    void HomeButtonClick();
    void BackButtonClick();
    void ForwardButtonClick();
    // A link of the page shown, as the browser gives it (relative to that page or absolute).
    void FollowLink(const QUrl& link);

    // The number of the page shown and of the pages in the window's history, both counted from 1; they
    // move as the buttons' clicks and completed pages say, so the count can exceed the pages Back and
    // Forward can still reach.
    int HistoryPosition = 0;
    int HistoryCount = 0;

    QWidget* Panel1;
    QPushButton* HomeButton;
    QPushButton* BackButton;
    QPushButton* ForwardButton;
    QWidget* Panel2;
    QTextBrowser* WebBrowser1;

    // The file shown (absolute path).
    std::string CurrentPage() const;

private:
    enum class Entry { Add, ReplaceCurrent, Move };
    void Navigate(const std::string& path, Entry entry, int listStep = 0);
    void Show(const std::string& path);
    void OnNavigateComplete2();
    bool InsideHelpFolder(const std::string& path) const;

    std::string helpFolder;
    // The pages Back and Forward can reach, and the one shown.
    std::vector<std::string> pages;
    int shown = -1;
};

// The help window opened last.

#pragma once
// Hands a document or address to the desktop (the default PDF viewer, browser or mail program). The
// program uses QDesktopServices; a test installs an opener that records what would have been opened.
#include <QUrl>

#include <functional>

// The desktop's "open" action on url; its result is not reported.
void OpenWithShell(const QUrl& url);

using ShellOpener = std::function<void(const QUrl&)>;
// An empty opener restores the desktop's.
void SetShellOpener(ShellOpener opener);

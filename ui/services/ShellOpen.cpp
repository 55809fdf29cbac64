/*
 * Opens an address through the installed opener, or through QDesktopServices when none is
 * installed.
 */
#include "ui/services/ShellOpen.h"

#include <QDesktopServices>

namespace {
ShellOpener& InstalledOpener()
{
    static ShellOpener opener;
    return opener;
}
}

void OpenWithShell(const QUrl& url)
{
    // An empty std::function tests false, so this branch falls back to the desktop.
    if (InstalledOpener())
        InstalledOpener()(url);
    else
        QDesktopServices::openUrl(url);
}

void SetShellOpener(ShellOpener opener) { InstalledOpener() = std::move(opener); }

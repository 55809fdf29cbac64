/*
 * Centres a window on the available area of its screen, or of the primary screen.
 */
#include "ui/services/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget& window)
{
    QScreen* screen = window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    // With no screen at all, the window stays where it is.
    if (!screen) return;
    const QRect desktop = screen->availableGeometry();
    window.move(desktop.center() - window.rect().center());
}

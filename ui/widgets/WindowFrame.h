#pragma once
// The frame every window of the program has: a title bar with the system menu and a close box, no
// minimise or maximise box (the windows are laid out for one size).
#include <Qt>

inline constexpr Qt::WindowFlags kTitleAndCloseBox =
    Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

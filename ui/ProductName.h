#pragma once
// The program's one name: the control panel's caption, the about window, the user guide's heading and the
// README all say this (the start-up window's heading is its own).
inline constexpr char kProductName[] = "Stochastic generator of economic scenarios";

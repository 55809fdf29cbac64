#pragma once
// The program's one name: the control panel's caption, the start-up and about windows, the user guide's
// heading and the README all say this.
inline constexpr char kProductName[] = "Stochastic generator of economic scenarios";

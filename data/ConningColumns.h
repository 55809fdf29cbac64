#pragma once
// The shape of a Conning file and the columns the import reads from it.
#include <array>

struct ConningShape {
    int scenarios = 10000;
    int months = 1200;
};

// Field numbers, counted from 0: rate k of maturity k (3 months .. 30 years), fund k's price return (its
// income return is the field after it) for the set's funds in their order.
struct ConningColumns {
    std::array<int, 10> rate{36, 37, 38, 39, 40, 42, 44, 47, 57, 67};
    std::array<int, 10> fund{72, 68, 78, 82, 70, 80, 84, 94, 90, 88};
};

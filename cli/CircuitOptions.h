#pragma once
// The circuit and the sweep that every command takes, as the options give them.

namespace Cli {

struct Circuit {
    long double R6 = 100000, R21 = 100000;
    bool switchClosed = false;
    long double C2 = 250e-12L, C3 = 100e-9L, C4 = 47e-9L;
    long double treblePot = 250000, bassPot = 250000, midPot = 100000, R26 = 15000;
    int treblePc = 100, bassPc = 100, midPc = 100; // settings in hundredths of the travel
};

struct Range {
    long double from = 10, to = 40000;
    int columns = 800;
};

} // namespace Cli

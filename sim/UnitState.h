#pragma once

#include <array>

// Settings of one SMU channel as the unit holds them; the defaults are the power-on state.
struct SmuChannelState {
    bool enabled = false;
    double voltage = 0.0;
    int range = 1;  // 1 (largest) to 5 (smallest)
    int osr = 5;    // 1 to 9: 128 to 32768 samples
    double limitV = 10.0;
    double limitI = 0.225;
};

struct VsenseChannelState {
    bool enabled = false;
    int osr = 5;
};

struct UnitState {
    std::array<SmuChannelState, 2> smu;
    std::array<VsenseChannelState, 2> vsense;
    int fanMode = 2;  // 0 off, 1 on, 2 automatic; older firmware knows only 0 and 1
    bool darkMode = false;
    bool shutter = false;
    int precision = 1;
};

#pragma once

namespace models {

// A yes or no for each of the unit's four channels, as one pass of the measurement loop
// saw them.
struct SampleChannels {
    bool smu1 = false;
    bool smu2 = false;
    bool vs1 = false;
    bool vs2 = false;

    bool any() const { return smu1 || smu2 || vs1 || vs2; }

    bool operator==(const SampleChannels& other) const = default;
};

}  // namespace models

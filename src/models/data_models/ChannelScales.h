#pragma once

#include <QString>

#include <array>
#include <cmath>
#include <optional>

namespace models {

// The one table of what the unit's range and oversampling codes stand for, shared by the
// window's lists, the command line and the Python module, so that a number typed anywhere
// means the same current or sample count.

// The full scale of current ranges 1 (the largest) to 5, in A.
inline constexpr std::array<double, 5> FULL_SCALE_CURRENTS{0.2, 0.02, 0.002, 0.0002, 2e-05};
// Firmware before 2.4.0 has 150 mA as its largest range; the others are the same.
inline constexpr double OLDER_LARGEST_FULL_SCALE = 0.15;

// The samples averaged into one reading for oversampling codes 1 to 9.
inline constexpr std::array<int, 9> SAMPLING_RATES{128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768};

// The full scale of `range` (1 to 5) in A; nothing for another range.
inline std::optional<double> fullScaleOf(int range, bool newRanges = true)
{
    if (range < 1 || range > static_cast<int>(FULL_SCALE_CURRENTS.size())) {
        return std::nullopt;
    }
    if (range == 1 && !newRanges) {
        return OLDER_LARGEST_FULL_SCALE;
    }
    return FULL_SCALE_CURRENTS.at(static_cast<std::size_t>(range - 1));
}

// How the window's range list names a range: "200 mA", "2000 μA" (empty for no range).
inline QString fullScaleLabel(int range, bool newRanges = true)
{
    const std::optional<double> amperes = fullScaleOf(range, newRanges);
    if (!amperes) {
        return {};
    }
    // Up to 2 mA the list counts in microamperes, as the unit's documentation does.
    const bool milli = *amperes > 0.002;
    return QStringLiteral("%1 %2A")
        .arg(std::lround(*amperes * (milli ? 1e3 : 1e6)))
        .arg(milli ? QStringLiteral("m") : QStringLiteral("\u03BC"));
}

// The samples per reading of oversampling code `osr` (1 to 9); nothing for another code.
inline std::optional<int> samplesOf(int osr)
{
    if (osr < 1 || osr > static_cast<int>(SAMPLING_RATES.size())) {
        return std::nullopt;
    }
    return SAMPLING_RATES.at(static_cast<std::size_t>(osr - 1));
}

// The oversampling code that averages `samples` samples; nothing when no code does.
inline std::optional<int> osrOf(long long samples)
{
    for (std::size_t index = 0; index < SAMPLING_RATES.size(); ++index) {
        if (SAMPLING_RATES.at(index) == samples) {
            return static_cast<int>(index) + 1;
        }
    }
    return std::nullopt;
}

}  // namespace models

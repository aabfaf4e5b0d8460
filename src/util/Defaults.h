#pragma once

#include <QString>

#include <array>

namespace util::Defaults {

// Addresses on the maker's servers. WebAddresses lets the environment or the settings store
// replace them for one run, so that a test or a mirror can stand in for the maker's site.
inline constexpr const char* REMOTE_UPDATE_URL = "https://www.kelvra.com/software/quillon/version.txt";
inline constexpr const char* DOWNLOAD_PAGE = "https://www.kelvra.com/software/quillon/download";
inline constexpr const char* MANUAL_PAGE = "https://www.kelvra.com/software/quillon/manual";
inline constexpr const char* ORGANISATION_DOMAIN = "kelvra.com";

// Plot line colours by theme, index 0 for channel 1 and 1 for channel 2 ("#RRGGBB").
struct LineColours {
    std::array<const char*, 2> dark;
    std::array<const char*, 2> light;
    const char* forChannel(int channel, const QString& theme) const
    {
        const auto& set = theme == QLatin1String("light") ? light : dark;
        return set.at(static_cast<size_t>(channel - 1));
    }
};

inline constexpr LineColours SMU_LINE_COLOUR{{"#418FDE", "#E48E3E"}, {"#39499c", "#E48E3E"}};
inline constexpr LineColours VSENSE_LINE_COLOUR{{"#009639", "#FF0000"}, {"#06845C", "#A5113F"}};

}  // namespace util::Defaults

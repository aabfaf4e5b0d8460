#include "models/SettingBounds.h"

namespace models {

std::pair<double, double> currentLimitBounds(int range)
{
    switch (range) {
    case 1:
        return {1e-4, 0.225};
    case 2:
        return {1e-5, 0.0225};
    case 3:
        return {1e-6, 0.00225};
    case 4:
        return {1e-7, 0.000225};
    case 5:
        return {1e-8, 2.25e-05};
    default:
        return {1e-8, 0.225};
    }
}

}  // namespace models

/*
 * Takes the base CurrentSpinBox settings for each range and replaces only the minimum with a small
 * positive value. The public constructor calls setUp() itself, so the virtual rangeSettings
 * already resolves to this class's override.
 */
#include "KelvraWidgets/PositiveCurrentSpinBox.h"

PositiveCurrentSpinBox::PositiveCurrentSpinBox(QWidget* parent) : CurrentSpinBox(DeferSetup{}, parent)
{
    setUp();
}

PositiveCurrentSpinBox::PositiveCurrentSpinBox(DeferSetup, QWidget* parent) : CurrentSpinBox(DeferSetup{}, parent) {}

std::optional<CurrentSpinBox::RangeSettings> PositiveCurrentSpinBox::rangeSettings(int i_range) const
{
    auto settings = CurrentSpinBox::rangeSettings(i_range);
    // A range the base gives no settings for stays empty.
    if (!settings) {
        return settings;
    }
    // Ranges 2 and 5 get 0.01, range 3 gets 1.0, and every other range gets 0.1.
    switch (i_range) {
    case 2:
    case 5:
        settings->minimum = 0.01;
        break;
    case 3:
        settings->minimum = 1.0;
        break;
    default:
        settings->minimum = 0.1;
        break;
    }
    return settings;
}

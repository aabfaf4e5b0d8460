/*
 * A signed current field whose limits, decimals and unit come from a per-range table.
 * setCurrentRange looks up that table and applies the entry.
 */
#include "KelvraWidgets/CurrentSpinBox.h"

namespace {

const QString milliamps = QStringLiteral(" mA");
const QString microamps = QStringLiteral(" \u03BCA");

}  // namespace

CurrentSpinBox::CurrentSpinBox(QWidget* parent) : BoundedDoubleSpinBox(parent)
{
    setUp();
}

// Sets nothing; the subclass must call setUp() at the end of its own constructor.
CurrentSpinBox::CurrentSpinBox(DeferSetup, QWidget* parent) : BoundedDoubleSpinBox(parent) {}

void CurrentSpinBox::setUp()
{
    // Dispatches through the virtual setCurrentRange. Afterwards, step 1 and " mA" are set
    // whatever the range applied.
    setCurrentRange(0);
    setSingleStep(1.0);
    setSuffix(milliamps);
}

std::optional<CurrentSpinBox::RangeSettings> CurrentSpinBox::rangeSettings(int i_range) const
{
    switch (i_range) {
    case 0:
    case 1:
        // Ranges 0 and 1 share ±200 mA at 2 decimals.
        return RangeSettings{-200.0, 200.0, 2, milliamps};
    case 2:
        return RangeSettings{-20.0, 20.0, 3, milliamps};
    case 3:
        return RangeSettings{-2000.0, 2000.0, 1, microamps};
    case 4:
        return RangeSettings{-200.0, 200.0, 2, microamps};
    case 5:
        return RangeSettings{-20.0, 20.0, 3, microamps};
    default:
        return std::nullopt;
    }
}

void CurrentSpinBox::setCurrentRange(int i_range)
{
    if (const auto settings = rangeSettings(i_range)) {
        applyRange(*settings);
    }
}

void CurrentSpinBox::applyRange(const RangeSettings& settings)
{
    // Decimals first, so that the range is never rounded to the previous decimals, even briefly.
    setDecimals(settings.decimals);
    setRange(settings.minimum, settings.maximum);
    // The value jumps to the new maximum. For example, range 3 leaves 2000.0 μA.
    setValue(settings.maximum);
    // The suffix is set last, after the value.
    setSuffix(settings.suffix);
}

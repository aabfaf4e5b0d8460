#include "views/front_panel/CurrentLimitSpinBox.h"

#include <QSignalBlocker>

CurrentLimitSpinBox::CurrentLimitSpinBox(QWidget* parent) : PositiveCurrentSpinBox(DeferSetup{}, parent)
{
    setUp();
}

double CurrentLimitSpinBox::value() const
{
    // Division by the exact power of ten: 1000.0 μA is exactly 0.001 A.
    const double shown = QDoubleSpinBox::value();
    return suffix().contains(QLatin1Char('m')) ? shown / 1e3 : shown / 1e6;
}

void CurrentLimitSpinBox::setCurrentRange(int index)
{
    const int range = index + 1;
    auto settings = rangeSettings(range);
    if (!settings) {
        return;
    }
    settings->maximum = (range == 1 && !new_ranges) ? OLDER_LARGEST_RANGE_LIMIT : FULL_SCALE_MARGIN * settings->maximum;
    {
        // The base applies the suffix last and clamps on the way, which would announce a
        // number in the old unit (22.5 read as μA) or nothing at all (225 μA to 225 mA).
        const QSignalBlocker blocker(this);
        setSuffix(settings->suffix);
        applyRange(*settings);
    }
    emit valueChanged(displayedValue());
    emit textChanged(text());
}

/*
 * Fixes the range at 0.1 to 86400 with two decimals and steps of 0.01, adds the unit after a space
 * when one is given, and sets the value last.
 */
#include "KelvraWidgets/TimeSpinBox.h"

TimeSpinBox::TimeSpinBox(double value, const QString& unit, QWidget* parent) : BoundedDoubleSpinBox(parent)
{
    setDecimals(2);
    setRange(0.1, 86400.0);
    setSingleStep(0.01);
    if (!unit.isEmpty()) {
        setSuffix(QLatin1Char(' ') + unit);
    }
    setValue(value);
}

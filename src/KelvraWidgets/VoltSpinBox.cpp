#include "KelvraWidgets/VoltSpinBox.h"

// Sets precision, range, step and suffix first; the starting value comes last.
VoltSpinBox::VoltSpinBox(double value, QWidget* parent) : BoundedDoubleSpinBox(parent)
{
    setDecimals(3);
    setRange(-10.5, 10.5);
    setSingleStep(0.01);
    setSuffix(QStringLiteral(" V"));
    setValue(value);
}

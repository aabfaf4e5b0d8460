#pragma once

#include "KelvraWidgets/BoundedDoubleSpinBox.h"

// An SMU output voltage: -10.5 to 10.5 V in steps of 0.01, three decimals.
class VoltSpinBox : public BoundedDoubleSpinBox {
    Q_OBJECT

public:
    explicit VoltSpinBox(double value = 0.0, QWidget* parent = nullptr);
};

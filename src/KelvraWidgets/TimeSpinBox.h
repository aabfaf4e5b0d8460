#pragma once

#include "KelvraWidgets/BoundedDoubleSpinBox.h"

#include <QString>

// A duration of 0.1 s to a day, two decimals; `unit` ("s") is shown after the number.
class TimeSpinBox : public BoundedDoubleSpinBox {
    Q_OBJECT

public:
    explicit TimeSpinBox(double value = 0.1, const QString& unit = QString(), QWidget* parent = nullptr);
};

#pragma once

#include "models/data_models/LongTime.h"

#include <QWidget>

class BoundedDoubleSpinBox;
class BoundedSpinBox;

// An hours : minutes : seconds entry. Every change of a field emits time_signal with the
// three values as shown; values do not carry from one field to the next. The fields are
// direct children so that the stylesheets' "TimeWidget>QSpinBox" rules reach them; owners
// may narrow them after construction.
class TimeWidget : public QWidget {
    Q_OBJECT

public:
    explicit TimeWidget(QWidget* parent = nullptr);

    BoundedSpinBox* const hour_spinbox;
    BoundedSpinBox* const minute_spinbox;
    BoundedDoubleSpinBox* const second_spinbox;

signals:
    void time_signal(models::LongTime time);

private:
    void emitTime();
};

#pragma once

#include <QComboBox>

// The unit's oversampling rates, 128 to 32768 samples (models::SAMPLING_RATES); index i is
// the unit's setting i + 1.
// Starts at 4096.
class OSRComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit OSRComboBox(QWidget* parent = nullptr);
};

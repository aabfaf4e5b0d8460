#pragma once

#include "KelvraWidgets/CurrentSpinBox.h"

// A current limit: as CurrentSpinBox, but from a small positive minimum up to full scale.
// Its table is given through rangeSettings, which setCurrentRange consults. Subclasses that
// override setCurrentRange build it with DeferSetup and call setUp() themselves (see
// CurrentSpinBox).
class PositiveCurrentSpinBox : public CurrentSpinBox {
    Q_OBJECT

public:
    explicit PositiveCurrentSpinBox(QWidget* parent = nullptr);

protected:
    PositiveCurrentSpinBox(DeferSetup, QWidget* parent);

    std::optional<RangeSettings> rangeSettings(int i_range) const override;
};

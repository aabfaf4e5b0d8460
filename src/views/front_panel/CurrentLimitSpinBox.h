#pragma once

#include "KelvraWidgets/PositiveCurrentSpinBox.h"

// The current limit of an SMU panel. It follows the panel's range list, whose "Autorange"
// entry is removed, so setCurrentRange takes a list position (range = position + 1). Its
// maximum is 1.125 times the range's full scale (the unit's own bound), except 165 mA for
// the largest range of older firmware (150 mA full scale). Every change of range moves
// the limit to the new maximum.
class CurrentLimitSpinBox : public PositiveCurrentSpinBox {
    Q_OBJECT

public:
    explicit CurrentLimitSpinBox(QWidget* parent = nullptr);

    // True for the newer range list (firmware 2.4.0 or later), true at construction. Takes
    // effect at the next setCurrentRange.
    bool new_ranges = true;

    // The limit in A. Hides QDoubleSpinBox::value, which gives the shown number in the unit
    // of the suffix (mA or μA); displayedValue() gives that.
    double value() const;
    double displayedValue() const { return QDoubleSpinBox::value(); }

public slots:
    // `index` is a position of the range list, 0 to 4 (-1 while the list is empty). The
    // unit, decimals, bounds and value change together and valueChanged is emitted once
    // at the end, so a receiver never sees a number in the previous range's unit.
    void setCurrentRange(int index) override;

private:
    static constexpr double FULL_SCALE_MARGIN = 1.125;
    static constexpr double OLDER_LARGEST_RANGE_LIMIT = 165.0;
};

#pragma once

#include "KelvraWidgets/BoundedDoubleSpinBox.h"

#include <QString>

#include <optional>

// A current in the unit of the channel's current range (mA or μA), signed, at the range's
// full scale and resolution; setCurrentRange switches the range and moves the value to the
// new maximum.
//
// The first range is applied through the overridable setCurrentRange, so a subclass's own
// rule decides the field's state from the start. C++ constructors do not dispatch to a
// subclass, so construction has two phases: a class that overrides setCurrentRange (or
// rangeSettings) builds its base with the protected DeferSetup constructor and calls setUp()
// at the end of its own constructor, once its members are initialised, and offers the same
// protected constructor to its own subclasses. The public constructors of this class and of
// PositiveCurrentSpinBox run setUp() themselves.
class CurrentSpinBox : public BoundedDoubleSpinBox {
    Q_OBJECT

public:
    explicit CurrentSpinBox(QWidget* parent = nullptr);

public slots:
    // `i_range` is a current-range number, 0 (automatic, shown as range 1) to 5; any other
    // number changes nothing.
    virtual void setCurrentRange(int i_range);

protected:
    struct DeferSetup {};
    CurrentSpinBox(DeferSetup, QWidget* parent);

    // Applies range 0 through the most derived setCurrentRange, then step 1 and " mA".
    void setUp();

    struct RangeSettings {
        double minimum;
        double maximum;
        int decimals;
        QString suffix;
    };
    // Minimum, maximum, decimals and suffix of this field's table for `i_range`, if listed;
    // setCurrentRange applies them, and an override may start from them.
    virtual std::optional<RangeSettings> rangeSettings(int i_range) const;
    // Sets the field to `settings`, its value at the new maximum.
    void applyRange(const RangeSettings& settings);
};

#pragma once

#include "Pybind.h"
#include "UnitState.h"

#include <QString>

#include <memory>
#include <optional>

namespace pyquillon {

// unit.smu1 and unit.smu2: each property reads or writes the unit in one exchange; a
// value outside what the window's fields accept is refused with a ValueError before
// anything is sent. While a stream runs, writes go to its loop.
class SmuChannelHandle {
public:
    SmuChannelHandle(std::shared_ptr<UnitState> unit, int number);

    QString name() const { return m_name; }
    QString repr() const;

    double voltage();
    void setVoltage(double value);
    // The range by its full scale in A, as the window's list names it.
    double currentRange();
    void setCurrentRange(const pybind11::object& amperes);
    double currentLimit();
    void setCurrentLimit(double value);
    double voltageLimit();
    void setVoltageLimit(double value);
    int osr();
    void setOsr(int value);
    // The oversampling rate in samples per reading, as the window's list has it.
    int samplingRate();
    void setSamplingRate(const pybind11::object& count);
    // The code of the range whose full scale `amperes` is on this unit (its largest range
    // depends on the firmware), for the settings of a sweep; `name` is the argument's.
    int rangeCode(const pybind11::handle& amperes, const QString& name) const;
    bool enabled() const;
    void setEnabled(bool value);
    bool tripped();
    pybind11::object measure();

private:
    models::SmuChannel& channel() const;
    bool newRanges() const;
    QString settingName(const char* setting) const;

    std::shared_ptr<UnitState> m_unit;
    int m_number;
    QString m_name;
    // The range this object last read or set: the current limit's bounds follow it. Not
    // known yet, any range's bounds apply, as on the command line.
    std::optional<int> m_knownRange;
};

}  // namespace pyquillon

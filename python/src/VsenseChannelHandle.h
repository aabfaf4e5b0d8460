#pragma once

#include "Pybind.h"
#include "UnitState.h"

#include <QString>

#include <memory>

namespace pyquillon {

// unit.vsense1 and unit.vsense2: the oversampling rate, on/off and the voltage reading.
class VsenseChannelHandle {
public:
    VsenseChannelHandle(std::shared_ptr<UnitState> unit, int number);

    QString name() const { return m_name; }
    QString repr() const;

    int osr();
    void setOsr(int value);
    // The oversampling rate in samples per reading, as the window's list has it.
    int samplingRate();
    void setSamplingRate(const pybind11::object& count);
    bool enabled() const;
    void setEnabled(bool value);
    double measure();

private:
    models::VsenseChannel& channel() const;

    std::shared_ptr<UnitState> m_unit;
    int m_number;
    QString m_name;
};

}  // namespace pyquillon

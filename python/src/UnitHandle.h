#pragma once

#include "LoopStream.h"
#include "Pybind.h"
#include "SmuChannelHandle.h"
#include "SweepCurve.h"
#include "UnitState.h"
#include "VsenseChannelHandle.h"

#include <QString>

#include <memory>
#include <optional>

namespace pyquillon {

// quillon.Unit: one opened unit, its four channels and its unit-wide settings. As a
// context manager it switches every channel off when the block is left, however it is
// left; close() does the same at any time.
class UnitHandle {
public:
    // Opens the unit as the window and the command line do: versions, board type and the
    // channels' on/off states are read. CommunicationError when it cannot be reached.
    static std::unique_ptr<UnitHandle> open(const QString& address);

    explicit UnitHandle(std::shared_ptr<UnitState> state);

    const QString& address() const { return m_state->address(); }
    QString boardType() const;
    bool closed() const { return m_state->isClosed(); }
    QString repr() const;

    pybind11::object info();
    SmuChannelHandle& smu(int number);
    VsenseChannelHandle& vsense(int number);

    bool fan();
    void setFan(bool value);
    bool led();
    void setLed(bool value);
    bool shutter();
    void setShutter(bool value);

    // unit.sweep()'s keywords.
    struct SweepArguments {
        int channel = 1;
        double start = 0.0;
        double end = 0.0;
        double step = 0.0;
        double settle = 0.0;
        bool hysteresis = false;
        pybind11::object current_range;  // "auto" or 1 to 5
        double secondary_voltage = 0.0;
        std::optional<double> secondary_start;
        std::optional<double> secondary_end;
        std::optional<double> secondary_step;
        bool secondary_current = false;
        int osr = 5;
        std::optional<QString> label;
        pybind11::object progress;
    };
    // A quillon.Curve, or a quillon.Family when the secondary voltage is stepped.
    pybind11::object sweep(const SweepArguments& arguments);
    // With a `path`, the samples handed out go to that file too (SampleFile).
    std::unique_ptr<LoopStream> stream(double interval, std::optional<double> duration,
                                       const pybind11::object& path = pybind11::none(), bool context = true);

    // Switches every channel off and closes; CommunicationError when a channel could not
    // be switched off (unless `quiet`, for a block left by an exception of its own).
    void close(bool quiet = false);

private:
    std::shared_ptr<UnitState> m_state;
    SmuChannelHandle m_smu1;
    SmuChannelHandle m_smu2;
    VsenseChannelHandle m_vsense1;
    VsenseChannelHandle m_vsense2;
};

// Every unit a script still has open, closed (stopped, switched off) at interpreter exit:
// a script that ends while a daemon thread sweeps must not leave the outputs on.
void closeEveryUnit();

// quillon.find(): the units the tool bar would list.
pybind11::list findUnits(const pybind11::object& discoveryAddress, bool networkOnly);

}  // namespace pyquillon

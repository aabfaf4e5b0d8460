#pragma once

#include "models/KelvraSMU.h"
#include "support/SimProcess.h"

#include <QString>
#include <QStringList>

#include <memory>

// quillon-sim on a loopback address of the test's own and the unit object opened on it:
// the set-up of the tests that drive the models against the simulated unit. Only tests
// that link the models library include this.
struct SimulatedUnit {
    // Starts the simulator with `arguments`, opens the unit and forgets the commands the
    // opening sent; false when the simulator does not come up.
    bool start(const QString& address, const QStringList& arguments = {})
    {
        sim = std::make_unique<SimProcess>(address, arguments);
        if (!sim->start()) {
            return false;
        }
        smu = std::make_shared<models::KelvraSMU>(address);
        sim->clearCommandLog();
        return true;
    }

    // The unit goes before the simulator it talks to.
    void stop()
    {
        smu.reset();
        sim.reset();
    }

    std::unique_ptr<SimProcess> sim;
    std::shared_ptr<models::KelvraSMU> smu;
};

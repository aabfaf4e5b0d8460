#pragma once

#include <QStringList>

namespace vantorix {

// The serial ports that can be opened now, in the order of the platform's candidates
// (on Linux the device files /dev/tty[A-Za-z0-9]*). Each candidate is opened and closed
// again. Fails with util::BadArgument "Unsupported platform" where no candidates are known.
QStringList serialPorts();

// The platform's candidate names, before any is opened.
QStringList serialPortCandidates();
// Those of the candidates that open now, in their order.
QStringList openablePorts(const QStringList& candidates);

}  // namespace vantorix

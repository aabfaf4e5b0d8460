#pragma once

#include "cli/Options.h"

#include <QStringList>

namespace cli {

// Reads quillon-cli's command line (without the program's name) into what to do. Every
// mistake fails with a UsageError that says what is wrong; nothing here touches a unit
// or a file.
Invocation parseCommandLine(const QStringList& arguments);

// `--serial PATH` (or `--serial=PATH`) among a command's arguments names the unit's serial
// port in place of ADDRESS, wherever the port is linked from (a link in /tmp to a
// pseudo-terminal, say): the arguments with the port, resolved to the device it leads to,
// as the ADDRESS. A plain ADDRESS is a serial port only by its form (COMn, /dev/...).
QStringList withSerialAddress(const QStringList& arguments, const QString& command);

// The parts for each command: the arguments after the command's name.
Invocation parseList(const QStringList& arguments);
Invocation parseInfo(const QStringList& arguments);
Invocation parseSet(const QStringList& arguments);
Invocation parseMeasure(const QStringList& arguments);
Invocation parseIv(const QStringList& arguments);

// --output and --format, shared by measure and iv. The file name must end in .csv or
// .txt (exactly), as the data file writers demand.
TableTarget parseTableTarget(const std::optional<QString>& output, const std::optional<QString>& format);

}  // namespace cli

#pragma once

#include "cli/Options.h"

#include <QStringList>

namespace cli {

// Reads quillon-cli's command line (without the program's name) into what to do. Every
// mistake fails with a UsageError that says what is wrong; nothing here touches a unit
// or a file.
Invocation parseCommandLine(const QStringList& arguments);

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

#pragma once

#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/Options.h"
#include "models/data_models/SmuProperties.h"

#include <QStringList>

namespace cli {

// `info`: opens the unit and prints what the graphical program reads when connecting,
// one "name: value" line each.
class InfoCommand {
public:
    InfoCommand(InfoOptions options, Console console) : m_options(std::move(options)), m_console(console) {}

    ExitCode run();

    // The lines printed for a unit's properties.
    static QStringList lines(const QString& address, const models::SmuProperties& properties);

private:
    InfoOptions m_options;
    Console m_console;
};

}  // namespace cli

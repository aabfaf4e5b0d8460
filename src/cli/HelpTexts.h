/*
 * Declares one help-text function per command, one for general usage and one for the version line.
 */
#pragma once

#include <QString>

namespace cli::help {

QString general();
QString list();
QString info();
QString set();
QString measure();
QString iv();
QString version();

}  // namespace cli::help

#pragma once

#include <QString>

// Where the programs under test were built; tests start them by these paths.
namespace testpaths {
inline QString binary(const char* name)
{
    return QStringLiteral(QUILLON_BINARY_DIR "/") + QLatin1String(name);
}
inline QString simulator()
{
    return binary("quillon-sim");
}
inline QString cli()
{
    return binary("quillon-cli");
}
}  // namespace testpaths

/*
 * Gives the current-limit bounds of each range and the wording of refusals; nothing here talks to
 * the unit.
 */
#include "models/SettingBounds.h"

namespace models {

std::pair<double, double> currentLimitBounds(int range)
{
    switch (range) {
    case 1:
        return {1e-4, 0.225};
    case 2:
        return {1e-5, 0.0225};
    case 3:
        return {1e-6, 0.00225};
    case 4:
        return {1e-7, 0.000225};
    case 5:
        return {1e-8, 2.25e-05};
    // Range 0 and any unknown code get the widest span: range 5's lowest limit up to range 1's
    // highest.
    default:
        return {1e-8, 0.225};
    }
}

QString boundedRefusal(const QString& name, double low, double high, const QString& unit, const QString& given)
{
    return QStringLiteral("%1 takes %2 to %3 %4, not '%5'")
        .arg(name, QString::number(low), QString::number(high), unit, given);
}

QString codeRefusal(const QString& name, int low, int high, const QString& given)
{
    // The numbers go through separate arg() calls because the several-argument form of arg() takes
    // only strings.
    return QStringLiteral("%1 takes a whole number from %2 to %3, not '%4'").arg(name).arg(low).arg(high).arg(given);
}

QString limitRefusal(const QString& name, const QString& given)
{
    return QStringLiteral("%1 takes a limit above 0, not '%2'").arg(name, given);
}

}  // namespace models

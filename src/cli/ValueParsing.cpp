/*
 * Turns option and argument text into values, and each function throws a UsageError naming the
 * option. Numbers are read with the C locale, so the decimal point is always '.' whatever the
 * system's language. Current ranges and oversampling rates accept either a code or a physical
 * value, told apart by bareWholeNumber: plain digits are a code, anything else a quantity.
 */
#include "cli/ValueParsing.h"

#include "cli/CliFailures.h"
#include "models/CurrentRanges.h"
#include "models/SettingBounds.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace cli {

namespace {

// A whole number written as digits only: the form the old codes were given in.
std::optional<int> bareWholeNumber(const QString& text)
{
    // At most six ASCII digits, so toInt cannot overflow; signs, spaces and decimal points all
    // give nullopt.
    if (text.isEmpty() || text.size() > 6 ||
        !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return std::nullopt;
    }
    return text.toInt();
}

// "20mA", "20 mA", "2000uA" (also with µ or μ), "0.02A", "0.02" -> amperes.
std::optional<double> amperes(const QString& text)
{
    struct Suffix {
        const char16_t* text;
        double scale;
    };
    // The milli and micro suffixes come before the bare "a"; otherwise "20mA" would match "a" and
    // leave "20m", which fails to parse. Matching ignores case. For example, "2000uA" gives 2000 ×
    // 1e-6 = 0.002 A, and text with no suffix keeps a scale of 1.
    static constexpr Suffix suffixes[] = {
        {u"ma", 1e-3}, {u"ua", 1e-6}, {u"\u00B5a", 1e-6}, {u"\u03BCa", 1e-6}, {u"a", 1.0}};
    QString number = text;
    double scale = 1.0;
    for (const Suffix& suffix : suffixes) {
        const QString unit = QString::fromUtf16(suffix.text);
        if (text.endsWith(unit, Qt::CaseInsensitive)) {
            number = text.chopped(unit.size()).trimmed();
            scale = suffix.scale;
            break;
        }
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    // The isfinite check refuses infinity or NaN should the conversion yield them.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value * scale;
}

}  // namespace

QString requireAddress(const QString& address, const QString& command)
{
    // A blank or whitespace-only address counts as empty; the address returned is trimmed.
    if (address.trimmed().isEmpty()) {
        throw UsageError(QStringLiteral("%1: the unit's ADDRESS is empty").arg(command));
    }
    return address.trimmed();
}

double parseNumber(const QString& text, const QString& name)
{
    bool ok = false;
    // Only the converted text is trimmed; the message quotes the text as it was given.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) {
        throw UsageError(QStringLiteral("%1 takes a number, not '%2'").arg(name, text));
    }
    return value;
}

double parseBounded(const QString& text, const QString& name, double low, double high, const QString& unit)
{
    const double value = parseNumber(text, name);
    // Both bounds are inclusive.
    if (value < low || value > high) {
        throw UsageError(models::boundedRefusal(name, low, high, unit, text));
    }
    return value;
}

int parseCode(const QString& text, const QString& name, int low, int high)
{
    bool ok = false;
    // toInt fails on anything that is not a whole number, so "2.5" is refused like an out-of-range
    // code.
    const int value = QLocale::c().toInt(text.trimmed(), &ok);
    if (!ok || value < low || value > high) {
        throw UsageError(models::codeRefusal(name, low, high, text));
    }
    return value;
}

long long parseCount(const QString& text, const QString& name)
{
    bool ok = false;
    const long long value = QLocale::c().toLongLong(text.trimmed(), &ok);
    if (!ok || value < 1) {
        throw UsageError(QStringLiteral("%1 takes a whole number of at least 1, not '%2'").arg(name, text));
    }
    return value;
}

bool parseSwitch(const QString& text, const QString& name)
{
    // Trimmed and lower-cased first, so " ON " and "Yes" are both accepted.
    const QString value = text.trimmed().toLower();
    for (const char* on : {"on", "true", "yes", "1"}) {
        if (value == QLatin1String(on)) {
            return true;
        }
    }
    for (const char* off : {"off", "false", "no", "0"}) {
        if (value == QLatin1String(off)) {
            return false;
        }
    }
    throw UsageError(QStringLiteral("%1 takes on or off, not '%2'").arg(name, text));
}

int parseCurrentRange(const QString& text, const QString& name, bool automatic)
{
    const QString given = text.trimmed();
    // "auto" is recognised only with automatic; otherwise it falls through and is refused at the
    // end.
    if (automatic && given.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) {
        return 0;
    }
    // Code 0 is what "auto" returns, so it is allowed only with automatic; without it the lowest
    // code accepted is LARGEST_RANGE.
    const int lowestCode = automatic ? 0 : models::LARGEST_RANGE;
    // Plain digits are always a code, never amperes: "1" is code 1, not 1 A. An out-of-range code
    // such as "7" is refused without being tried as a current. Anything else, "0.02" included,
    // goes to amperes.
    if (const std::optional<int> code = bareWholeNumber(given)) {
        if (*code >= lowestCode && *code <= models::SMALLEST_RANGE) {
            return *code;
        }
    } else if (const std::optional<double> current = amperes(given)) {
        // Which largest range the unit has is not known before it is opened: either names it.
        if (const auto range = models::rangeForFullScale(*current, true)) {
            return *range;
        }
        if (const auto range = models::rangeForFullScale(*current, false)) {
            return *range;
        }
    }
    throw UsageError(QStringLiteral("%1 takes %2a current range's full scale: 200mA, 20mA, 2mA, 200uA or 20uA "
                                    "(in A: %3), or its code %4 to 5; not '%5'")
                         .arg(name, automatic ? QStringLiteral("auto or ") : QString(), models::fullScaleChoices(true),
                              QString::number(lowestCode), text));
}

int parseSamplingRate(const QString& text, const QString& name)
{
    // A number already within MIN_OSR to MAX_OSR is taken as a code and returned unchanged; any
    // other digit string is looked up through osrOf as samples per reading. Text that is not plain
    // digits, such as "1e3", is refused.
    if (const std::optional<int> number = bareWholeNumber(text.trimmed())) {
        if (*number >= models::MIN_OSR && *number <= models::MAX_OSR) {
            return *number;
        }
        if (const std::optional<int> code = models::osrOf(*number)) {
            return *code;
        }
    }
    throw UsageError(QStringLiteral("%1 takes the samples per reading: %2 (or their codes 1 to 9); not '%3'")
                         .arg(name, models::samplingRateChoices(), text));
}

}  // namespace cli

/*
 * Builds the JSON context object that sits beside a data file and writes it. The single-run
 * document() always sets the top-level identity and time fields. It adds settings, channels and
 * changes only when the context has settings or a unit, and sweeps and curves only when either
 * list is non-empty; each anonymous helper turns one model record into JSON. The multi-unit
 * document() reuses the single-run one for the top level and for every unit. Both write()
 * overloads go through writeDocument, which refuses a target without write permission before
 * handing indented JSON to replaceFile. runsOf() reads an existing file back so an appending run
 * can pass its runs as earlierRuns.
 */
#include "KelvraFileFunctions/RunContextFile.h"

#include "KelvraFileFunctions/FileReplacement.h"
#include "util/AppInfo.h"
#include "util/Failures.h"
#include "util/IsoTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace files {

namespace {

// isOurs() compares the "format" field with this string exactly, so runsOf() keeps earlier runs
// only from files carrying it; a different string here would make every existing context file look
// foreign.
const QString formatName = QStringLiteral("Kelvra Quillon run context");

// Settings keys as the files name them: "smu1.i_range" is "smu1.current_range".
QString settingName(const QString& key)
{
    // Only suffixes are matched and the first match wins, so "smu1.i_range" becomes
    // "smu1.current_range" while a key holding "i_range" elsewhere is returned unchanged. Only the
    // change list goes through this; channelsObject names its keys itself.
    static const QList<std::pair<QString, QString>> renamed{
        {QStringLiteral(".i_range"), QStringLiteral(".current_range")},
        {QStringLiteral(".i_limit"), QStringLiteral(".current_limit")},
        {QStringLiteral(".v_limit"), QStringLiteral(".voltage_limit")},
        {QStringLiteral(".fan_mode"), QStringLiteral(".fan")},
    };
    for (const auto& [from, to] : renamed) {
        if (key.endsWith(from)) {
            return key.left(key.size() - from.size()) + to;
        }
    }
    return key;
}

// Bool and floating types map directly, the integer types listed are widened to a 64-bit number,
// an invalid variant (an absent setting) becomes null, and every other type falls back to
// QJsonValue::fromVariant.
QJsonValue jsonValue(const QVariant& value)
{
    if (!value.isValid()) {
        return QJsonValue::Null;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return QJsonValue::fromVariant(value);
    }
}

// Null when no time is given, otherwise the ISO timestamp of those milliseconds.
QJsonValue isoOrNull(std::optional<qint64> ms)
{
    return ms ? QJsonValue(util::isoTimestamp(*ms)) : QJsonValue(QJsonValue::Null);
}

// Oversampling code n takes 128 * 2^(n-1) samples per reading: 1 is 128, 9 is 32768.
QJsonValue samplesPerReading(const QVariant& osr)
{
    if (!osr.isValid()) {
        return QJsonValue::Null;
    }
    // toInt() gives 0 for a value that is not a number, so that value, like 0 and anything above
    // 9, yields null rather than a shifted count; code 3 gives 128 << 2 = 512.
    const int code = osr.toInt();
    if (code < 1 || code > 9) {
        return QJsonValue::Null;
    }
    return 128 << (code - 1);
}

// Port 0 marks a serial connection: "port" is then null and "connection" is "serial"; any other
// port is written with "tcp". An empty MAC address is written as null rather than "".
QJsonObject unitObject(const models::UnitIdentity& unit)
{
    return QJsonObject{
        {QStringLiteral("serial_number"), unit.serial_number},
        {QStringLiteral("board_type"), unit.board_type},
        {QStringLiteral("hardware"), unit.hardware},
        {QStringLiteral("firmware"), unit.firmware},
        {QStringLiteral("mac_address"),
         unit.mac_address.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(unit.mac_address)},
        {QStringLiteral("address"), unit.address},
        {QStringLiteral("port"), unit.port == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(unit.port)},
        {QStringLiteral("connection"), unit.port == 0 ? QStringLiteral("serial") : QStringLiteral("tcp")},
    };
}

// Writes smu1, vsense1, smu2 and vsense2 from keys such as "smu1.i_range", each value through
// jsonValue, so missing settings come out as null. Only a known unit whose board_type is "half"
// gets the second pair reduced to {"fitted": false}; with no unit both pairs are written in full.
QJsonObject channelsObject(const models::SettingValues& settings, const std::optional<models::UnitIdentity>& unit)
{
    const bool half = unit && unit->board_type == QLatin1String("half");
    const auto get = [&settings](const QString& channel, const char* key) {
        return jsonValue(settings.value(channel + QLatin1Char('.') + QLatin1String(key)));
    };
    QJsonObject channels;
    for (int n = 1; n <= 2; ++n) {
        const QString smu = QStringLiteral("smu%1").arg(n);
        const QString vsense = QStringLiteral("vsense%1").arg(n);
        if (n == 2 && half) {
            channels.insert(smu, QJsonObject{{QStringLiteral("fitted"), false}});
            channels.insert(vsense, QJsonObject{{QStringLiteral("fitted"), false}});
            continue;
        }
        // "samples_per_reading" is derived from the raw osr setting and is not read from the
        // settings: osr 4 gives 1024, a missing osr gives null.
        channels.insert(smu, QJsonObject{
                                 {QStringLiteral("enabled"), get(smu, "enabled")},
                                 {QStringLiteral("voltage"), get(smu, "voltage")},
                                 {QStringLiteral("current_range"), get(smu, "i_range")},
                                 {QStringLiteral("full_scale_current"), get(smu, "full_scale_current")},
                                 {QStringLiteral("current_limit"), get(smu, "i_limit")},
                                 {QStringLiteral("voltage_limit"), get(smu, "v_limit")},
                                 {QStringLiteral("osr"), get(smu, "osr")},
                                 {QStringLiteral("samples_per_reading"),
                                  samplesPerReading(settings.value(smu + QStringLiteral(".osr")))},
                             });
        channels.insert(vsense, QJsonObject{
                                    {QStringLiteral("enabled"), get(vsense, "enabled")},
                                    {QStringLiteral("osr"), get(vsense, "osr")},
                                    {QStringLiteral("samples_per_reading"),
                                     samplesPerReading(settings.value(vsense + QStringLiteral(".osr")))},
                                });
    }
    return channels;
}

QJsonObject unitSettingsObject(const models::SettingValues& settings)
{
    return QJsonObject{
        {QStringLiteral("fan"), jsonValue(settings.value(QStringLiteral("unit.fan_mode")))},
        {QStringLiteral("dark_mode"), jsonValue(settings.value(QStringLiteral("unit.dark_mode")))},
        {QStringLiteral("shutter"), jsonValue(settings.value(QStringLiteral("unit.shutter")))},
    };
}

// A stepped secondary voltage becomes a start/end/step object; otherwise the single fixed number
// is written.
QJsonValue secondaryPlan(const models::IVCurveSettings& plan)
{
    if (plan.step_secondary) {
        return QJsonObject{{QStringLiteral("start"), plan.secondary_start},
                           {QStringLiteral("end"), plan.secondary_end},
                           {QStringLiteral("step"), plan.secondary_step}};
    }
    return plan.secondary_voltage;
}

QJsonObject sweepObject(const models::SweepRecord& sweep)
{
    const models::IVCurveSettings& plan = sweep.plan;
    // The secondary channel is the other SMU: source 1 gives smu2, and every other source value
    // gives smu1.
    const int other = plan.voltage_source == 1 ? 2 : 1;
    // A current_range of 0 is written as "auto". An end_ms of 0 means the sweep has no end yet and
    // is written as null.
    return QJsonObject{
        {QStringLiteral("source"), QStringLiteral("smu%1").arg(plan.voltage_source)},
        {QStringLiteral("secondary_channel"), QStringLiteral("smu%1").arg(other)},
        {QStringLiteral("start_voltage"), plan.start_voltage},
        {QStringLiteral("end_voltage"), plan.end_voltage},
        {QStringLiteral("step_voltage"), plan.step_voltage},
        {QStringLiteral("settle_time"), plan.settle_time},
        {QStringLiteral("hysteresis"), plan.hysteresis},
        {QStringLiteral("current_range"),
         plan.current_range == 0 ? QJsonValue(QStringLiteral("auto")) : QJsonValue(plan.current_range)},
        {QStringLiteral("osr"), plan.osr},
        {QStringLiteral("samples_per_reading"), samplesPerReading(plan.osr)},
        {QStringLiteral("secondary_voltage"), secondaryPlan(plan)},
        {QStringLiteral("record_secondary"), plan.record_secondary},
        {QStringLiteral("label"), plan.plot_label},
        {QStringLiteral("start"), util::isoTimestamp(sweep.start_ms)},
        {QStringLiteral("end"), isoOrNull(sweep.end_ms == 0 ? std::nullopt : std::optional<qint64>(sweep.end_ms))},
        {QStringLiteral("unit"), unitObject(sweep.unit)},
        {QStringLiteral("channels"), channelsObject(sweep.settings, sweep.unit)},
    };
}

// "columns" lists consecutive indices from the curve's first column: two, or four when the
// secondary was recorded. For example, column 5 with a recorded secondary gives [5, 6, 7, 8]; a
// curve with no column gives null.
QJsonObject curveObject(const models::CurveRecord& curve)
{
    QJsonValue columns = QJsonValue::Null;
    if (curve.column) {
        QJsonArray list;
        for (int k = 0; k < (curve.secondary_recorded ? 4 : 2); ++k) {
            list.append(*curve.column + k);
        }
        columns = list;
    }
    return QJsonObject{
        {QStringLiteral("number"), curve.number},
        {QStringLiteral("label"), curve.label},
        {QStringLiteral("columns"), columns},
        {QStringLiteral("secondary_voltage"),
         curve.secondary_voltage ? QJsonValue(*curve.secondary_voltage) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("points"), static_cast<qint64>(curve.points)},
        {QStringLiteral("secondary_recorded"), curve.secondary_recorded},
        {QStringLiteral("sweep"), curve.sweep ? QJsonValue(*curve.sweep) : QJsonValue(QJsonValue::Null)},
    };
}

// "elapsed_s" counts from the run's start_ms in seconds: a change 2500 ms after the start gives
// 2.5.
QJsonArray changesArray(const models::RunContext& context)
{
    QJsonArray changes;
    for (const models::SettingChange& change : context.changes) {
        changes.append(QJsonObject{
            {QStringLiteral("time"), util::isoTimestamp(change.time_ms)},
            {QStringLiteral("elapsed_s"), static_cast<double>(change.time_ms - context.start_ms) / 1000.0},
            {QStringLiteral("setting"), settingName(change.key)},
            {QStringLiteral("value"), jsonValue(change.value)},
        });
    }
    return changes;
}

// Only the format name is checked; format_version is not.
bool isOurs(const QJsonObject& object)
{
    return object.value(QStringLiteral("format")).toString() == formatName;
}

}  // namespace

QString RunContextFile::pathFor(const QString& dataPath)
{
    // The suffix is appended to the whole name, so the data file's own extension stays: "run.txt"
    // gives "run.txt.json".
    return dataPath + QStringLiteral(".json");
}

// "complete" is true exactly when end_ms is set, and "end" is then its timestamp; otherwise "end"
// is null.
QJsonObject RunContextFile::document(const models::RunContext& context, const QString& dataPath,
                                     const QJsonArray& earlierRuns)
{
    QJsonObject object{
        {QStringLiteral("format"), formatName},
        {QStringLiteral("format_version"), FORMAT_VERSION},
        {QStringLiteral("data_file"), QFileInfo(dataPath).fileName()},
        {QStringLiteral("program"),
         QJsonObject{{QStringLiteral("name"), util::AppInfo::softwareName()},
                     {QStringLiteral("version"), QString::fromLatin1(util::AppInfo::VERSION)},
                     {QStringLiteral("front_end"), context.front_end}}},
        {QStringLiteral("written"), util::isoTimestampNow()},
        {QStringLiteral("unit"), context.unit ? QJsonValue(unitObject(*context.unit)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("start"), util::isoTimestamp(context.start_ms)},
        {QStringLiteral("end"), isoOrNull(context.end_ms)},
        {QStringLiteral("complete"), context.end_ms.has_value()},
    };
    // With neither settings nor a unit, settings_at, channels, unit_settings, changes and
    // changes_complete are all left out, not written empty.
    if (!context.settings.isEmpty() || context.unit) {
        object.insert(QStringLiteral("settings_at"), util::isoTimestamp(context.settings_ms));
        object.insert(QStringLiteral("channels"), channelsObject(context.settings, context.unit));
        object.insert(QStringLiteral("unit_settings"), unitSettingsObject(context.settings));
        object.insert(QStringLiteral("changes"), changesArray(context));
        object.insert(QStringLiteral("changes_complete"), context.changes_complete);
    }
    // Sweeps and curves appear together: if either list has entries, both keys are written, the
    // other possibly as an empty array.
    if (!context.sweeps.isEmpty() || !context.curves.isEmpty()) {
        QJsonArray sweeps;
        for (const models::SweepRecord& sweep : context.sweeps) {
            sweeps.append(sweepObject(sweep));
        }
        QJsonArray curves;
        for (const models::CurveRecord& curve : context.curves) {
            curves.append(curveObject(curve));
        }
        object.insert(QStringLiteral("sweeps"), sweeps);
        object.insert(QStringLiteral("curves"), curves);
    }
    // runsOf() takes "earlier_runs" out of the latest run before it prepends that run. The array
    // passed back here is therefore one flat list, and each append nests no deeper.
    if (!earlierRuns.isEmpty()) {
        object.insert(QStringLiteral("earlier_runs"), earlierRuns);
    }
    return object;
}

void RunContextFile::write(const models::RunContext& context, const QString& dataPath, const QJsonArray& earlierRuns)
{
    writeDocument(document(context, dataPath, earlierRuns), dataPath);
}

QJsonObject RunContextFile::document(const QList<models::RunContext>& contexts, const QStringList& prefixes,
                                     const QString& dataPath)
{
    // With no contexts the result is the document of a default RunContext, without a "units" key.
    if (contexts.isEmpty()) {
        return document(models::RunContext{}, dataPath);
    }
    // The first context is described twice: in full at the top level, for readers that know only
    // one unit, and again as the first entry of "units".
    QJsonObject object = document(contexts.constFirst(), dataPath);
    QJsonArray units;
    for (qsizetype i = 0; i < contexts.size(); ++i) {
        QJsonObject run = document(contexts.at(i), dataPath);
        // What the whole file shares is said once, at the top.
        for (const char* shared : {"format", "format_version", "data_file", "program", "written"}) {
            run.remove(QLatin1String(shared));
        }
        // QStringList::value() gives an empty prefix for an index past the end of `prefixes`, so
        // fewer prefixes than contexts is not an error.
        run.insert(QStringLiteral("column_prefix"), prefixes.value(i));
        units.append(run);
    }
    object.insert(QStringLiteral("units"), units);
    return object;
}

void RunContextFile::write(const QList<models::RunContext>& contexts, const QStringList& prefixes,
                           const QString& dataPath)
{
    writeDocument(document(contexts, prefixes, dataPath), dataPath);
}

void RunContextFile::writeDocument(const QJsonObject& document, const QString& dataPath)
{
    // Only an existing regular file is checked; a missing path, or one that is not a regular file,
    // goes straight to replaceFile.
    const QString path = pathFor(dataPath);
    // A context file someone marked read-only keeps what it says: replacing it by a rename
    // would go round the mark, for root too, whom access() lets write anything.
    const QFileInfo existing(path);
    if (existing.exists() && existing.isFile()) {
        constexpr QFileDevice::Permissions writable =
            QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        // A file with no write bit for owner, group or others is refused even where access() would
        // allow the write, as it does for root.
        const bool marked = (existing.permissions() & writable) == 0;
        // access() covers the remaining case, a file with some write bit that this process still
        // cannot write; errno from that call supplies the reason in the message.
        if (marked || ::access(QFile::encodeName(path).constData(), W_OK) != 0) {
            throw util::FileSystemError(
                QStringLiteral("Could not write %1: %2")
                    .arg(QDir::toNativeSeparators(path),
                         marked ? QStringLiteral("it is read-only") : QString::fromLocal8Bit(std::strerror(errno))));
        }
    }
    replaceFile(path, QJsonDocument(document).toJson(QJsonDocument::Indented));
}

QJsonArray RunContextFile::runsOf(const QString& dataPath)
{
    // A file that is not a regular file, is larger than 64 MiB, cannot be opened, is not a JSON
    // object or lacks the format name gives an empty array, not an exception. The caller then gets
    // no earlier runs.
    QFile file(pathFor(dataPath));
    // Anything but a small regular file of ours is not a context to keep.
    if (!QFileInfo(file).isFile() || QFileInfo(file).size() > 64LL * 1024 * 1024 || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QJsonDocument previous = QJsonDocument::fromJson(file.readAll());
    if (!previous.isObject() || !isOurs(previous.object())) {
        return {};
    }
    QJsonObject latest = previous.object();
    // take() removes "earlier_runs" from the latest run so it is not nested again. The result
    // lists the latest run first, then the older runs in their stored order.
    QJsonArray runs = latest.take(QStringLiteral("earlier_runs")).toArray();
    runs.prepend(latest);
    return runs;
}

}  // namespace files

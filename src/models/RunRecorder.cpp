/*
 * Builds the context of runs and sweeps from a KelvraSMU. identityOf and completeContext read the
 * unit itself. Each recorder takes a SettingsRecording from the unit's journal when it is made and
 * stops it at finish() or on destruction. Full-scale currents are derived from the range codes
 * only when a context or record is produced.
 */
#include "models/RunRecorder.h"

#include "models/CurrentRanges.h"
#include "models/IVSweepPlan.h"
#include "models/KelvraSMU.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>

namespace models {

namespace {

// For smu1 and smu2 it looks up "smuN.i_range" and skips the channel when that key is absent. It
// adds "smuN.full_scale_current" only when fullScaleOf gives a value for that code and firmware.
// The map is taken by value, so the caller's copy is untouched.
SettingValues addFullScale(SettingValues values, bool newRanges)
{
    for (const char* channel : {"smu1", "smu2"}) {
        const QString prefix = QLatin1String(channel) + QLatin1Char('.');
        const QVariant range = values.value(prefix + QStringLiteral("i_range"));
        if (!range.isValid()) {
            continue;
        }
        if (const std::optional<double> fullScale = fullScaleOf(range.toInt(), newRanges)) {
            values.insert(prefix + QStringLiteral("full_scale_current"), *fullScale);
        }
    }
    return values;
}

}  // namespace

UnitIdentity identityOf(const KelvraSMU& smu)
{
    UnitIdentity identity;
    identity.serial_number = smu.serialText();
    identity.board_type = smu.boardType();
    identity.hardware = smu.hardware().toString();
    identity.firmware = smu.firmware().toString();
    identity.mac_address = smu.knownMacAddress().trimmed();
    identity.address = smu.connection().address;
    identity.port = smu.connection().port;
    return identity;
}

void completeContext(KelvraSMU& smu, const QStringList& channels)
{
    // The read is sent only when no address is known yet, and its return value is not used here.
    if (smu.knownMacAddress().isEmpty()) {
        static_cast<void>(smu.macAddress());
    }
    const SettingValues known = smu.journal().values();
    // Checks against the one snapshot taken above: true when any of the keys is missing under
    // "channel.key", so "smu1" without "smu1.osr" counts as lacking.
    const auto lacks = [&known](const QString& channel, const QStringList& keys) {
        return std::any_of(keys.cbegin(), keys.cend(),
                           [&](const QString& key) { return !known.contains(channel + QLatin1Char('.') + key); });
    };
    for (const QString& channel : channels) {
        // The last character's digit: "smu2" gives 2, and a name that does not end in a digit
        // gives -1.
        const int n = channel.back().digitValue();
        // Any name that does not start with "smu" falls to the Vsense branch, where only "osr" is
        // checked.
        if (channel.startsWith(QLatin1String("smu"))) {
            static const QStringList smuKeys{QStringLiteral("voltage"), QStringLiteral("i_range"),
                                             QStringLiteral("osr"), QStringLiteral("v_limit"),
                                             QStringLiteral("i_limit")};
            if (SmuChannel* smuChannel = smu.getSmuChannel(n); smuChannel != nullptr && lacks(channel, smuKeys)) {
                static_cast<void>(smuChannel->getProperties());
            }
        } else if (VsenseChannel* vsense = smu.getVsenseChannel(n);
                   vsense != nullptr && lacks(channel, {QStringLiteral("osr")})) {
            static_cast<void>(vsense->getProperties());
        }
    }
}

SettingValues withFullScale(SettingValues values, const KelvraSMU& smu)
{
    return addFullScale(std::move(values), hasNewRanges(smu.firmware()));
}

// The firmware's range scheme is read once, here, and used for every context this recorder
// produces.
RunRecorder::RunRecorder(const KelvraSMU& smu, QString frontEnd)
    : m_unit(identityOf(smu)), m_frontEnd(std::move(frontEnd)), m_newRanges(hasNewRanges(smu.firmware())),
      m_recording(smu.journal().startRecording())
{
}

RunRecorder::~RunRecorder()
{
    m_recording->stop();
}

void RunRecorder::finish()
{
    // finished() tests m_endMs, so a second call keeps the first end time.
    if (finished()) {
        return;
    }
    m_recording->stop();
    m_endMs = QDateTime::currentMSecsSinceEpoch();
}

RunContext RunRecorder::context() const
{
    RunContext context;
    context.front_end = m_frontEnd;
    context.unit = m_unit;
    context.start_ms = m_recording->startMs();
    if (finished()) {
        context.end_ms = m_endMs;
    }
    // The full scale comes from the range as it was when the run began, not from later changes.
    context.settings = addFullScale(m_recording->initial(), m_newRanges);
    context.settings_ms = m_recording->startMs();
    context.changes = m_recording->changes();
    context.changes_complete = m_recording->complete();
    return context;
}

SweepRecorder::SweepRecorder(const KelvraSMU& smu, IVCurveSettings plan)
    : m_newRanges(hasNewRanges(smu.firmware())), m_recording(smu.journal().startRecording())
{
    m_record.plan = std::move(plan);
    m_record.unit = identityOf(smu);
    m_record.start_ms = m_recording->startMs();
}

QStringList SweepRecorder::channelsOf(const IVCurveSettings& plan)
{
    // voltage_source 2 gives "smu2", followed by "smu1" when the plan uses the secondary channel.
    QStringList channels{QStringLiteral("smu%1").arg(plan.voltage_source)};
    if (IVSweepPlan::usesSecondary(plan)) {
        channels << QStringLiteral("smu%1").arg(plan.voltage_source == 1 ? 2 : 1);
    }
    return channels;
}

SweepRecorder::~SweepRecorder()
{
    m_recording->stop();
}

void SweepRecorder::finish()
{
    // A nonzero end time means finish() has already run; the first end time stays.
    if (m_record.end_ms != 0) {
        return;
    }
    m_recording->stop();
    m_record.end_ms = QDateTime::currentMSecsSinceEpoch();
}

SweepRecord SweepRecorder::record() const
{
    // The first value the sweep gave each setting is the one it measured with, but for the
    // outputs: a running loop switches them off as it hands the unit over, and the sweep
    // switches them off again at its end; what counts is that the sweep switched them on.
    SettingValues settings = m_recording->initial();
    QSet<QString> given;
    for (const SettingChange& change : m_recording->changes()) {
        // Example: smu1.enabled is false, then true. The false is taken because it is the first
        // value, and the true replaces it because it switches the output on. With true then false,
        // the true is kept and the false is ignored.
        const bool switchedOn = change.key.endsWith(QLatin1String(".enabled")) && change.value.toBool();
        if (!given.contains(change.key) || switchedOn) {
            settings.insert(change.key, change.value);
            given.insert(change.key);
        }
    }
    SweepRecord record = m_record;
    // The full scale follows the range chosen above, so it matches the settings in the record.
    record.settings = addFullScale(settings, m_newRanges);
    return record;
}

}  // namespace models

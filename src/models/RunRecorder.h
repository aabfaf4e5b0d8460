#pragma once

#include "models/SettingsJournal.h"
#include "models/data_models/IVCurveSettings.h"
#include "models/data_models/RunContext.h"
#include "models/data_models/UnitIdentity.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace models {

class KelvraSMU;

// Who the unit is, as a context file names it: serial number, versions, the MAC address
// as last read (KelvraSMU::knownMacAddress) and where it was opened.
UnitIdentity identityOf(const KelvraSMU& smu);
// Reads from the unit what a context file needs and its journal does not know yet: the MAC
// address, and the settings of each of `channels` ("smu1", ..., "vsense2") that has a
// setting never read or written. Sends nothing when all are known. Fails as the reads do.
void completeContext(KelvraSMU& smu, const QStringList& channels);
// The settings with, for each SMU channel whose range is known, "smuN.full_scale_current"
// in A for that range on this unit's firmware.
SettingValues withFullScale(SettingValues values, const KelvraSMU& smu);

// Follows one run of a front end for its context file: when it began and ended, the unit's
// settings as it began, and every setting the unit was sent meanwhile (with its time).
// Begins when made. Any thread, one at a time; the unit may be used by another thread
// meanwhile (the journal is shared safely).
class RunRecorder {
public:
    RunRecorder(const KelvraSMU& smu, QString frontEnd);
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;
    ~RunRecorder();

    // The run ends now: nothing later is recorded. A second call changes nothing.
    void finish();
    bool finished() const { return m_endMs != 0; }
    // The context so far: no end time until finish().
    RunContext context() const;
    qint64 startMs() const { return m_recording->startMs(); }

private:
    UnitIdentity m_unit;
    QString m_frontEnd;
    bool m_newRanges = true;
    std::shared_ptr<SettingsRecording> m_recording;
    qint64 m_endMs = 0;
};

// Follows one sweep, or family of sweeps, for the context of the curves it measures: the
// plan, the unit, when it ran and the settings as it began measuring (those it found, with
// the first value it gave each, and the outputs it switched on). Any thread, one at a time.
class SweepRecorder {
public:
    SweepRecorder(const KelvraSMU& smu, IVCurveSettings plan);
    SweepRecorder(const SweepRecorder&) = delete;
    SweepRecorder& operator=(const SweepRecorder&) = delete;
    ~SweepRecorder();

    void finish();
    SweepRecord record() const;

    // The channels a sweep with this plan uses: the sweeping one, and the other when it is
    // held, stepped or measured ("smu1", "smu2").
    static QStringList channelsOf(const IVCurveSettings& plan);

private:
    SweepRecord m_record;
    bool m_newRanges = true;
    std::shared_ptr<SettingsRecording> m_recording;
};

}  // namespace models

/*
 * Runs the IV curve tab: builds a SweepJob from the settings form, hands its task to the
 * UnitSession, and draws what the worker reports into plot curves kept in m_plotItems under
 * numbers that count up from one. A stepped sweep is a family of curves; familyCurve maps each
 * curve index of the running job to its number, making curves as the indices first appear. Saving,
 * deleting and relabelling go through a selection dialog that returns labels, which are matched
 * back to numbers. Loading runs through IVCurveFileReader with a delayed progress dialog and
 * rebuilds families from the saved labels. Settings and the last folder are kept in QSettings.
 */
#include "presenters/IVCurvePresenter.h"

#include "KelvraFileFunctions/FileFunctions.h"
#include "KelvraFileFunctions/IVCurveFile.h"
#include "KelvraPlotWidgets/FastLineCurve.h"
#include "KelvraWidgets/AutoSizeControlButton.h"
#include "models/IVSweepPlan.h"
#include "models/KelvraSMU.h"
#include "models/SweepJob.h"
#include "models/UnitSession.h"
#include "presenters/RunContextFiles.h"
#include "util/Failures.h"
#include "util/LogTraceback.h"
#include "util/StoredValue.h"
#include "util/Worker.h"
#include "views/iv_curve/IVCurveButtonView.h"
#include "views/iv_curve/IVCurveControlView.h"
#include "views/iv_curve/IVCurvePlotView.h"
#include "views/iv_curve/IVCurveSelectionView.h"
#include "views/iv_curve/IVCurveSettingView.h"
#include "views/iv_curve/IVCurveUtilityView.h"
#include "views/iv_curve/IVCurveView.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <cmath>

using files::IVCurveFile;

namespace {

Q_LOGGING_CATEGORY(lcIVCurvePresenter, "presenters.IVCurvePresenter")

void logTrace(const util::ErrorInfo& error)
{
    // Prefers the full trace; with none, logs "title: message" instead.
    qCCritical(lcIVCurvePresenter).noquote()
        << (error.trace.isEmpty() ? error.title + QStringLiteral(": ") + error.message : error.trace.join('\n'));
}

}  // namespace

IVCurvePresenter::IVCurvePresenter(IVCurveView* view, models::UnitSession& session, QObject* parent)
    : QObject(parent), m_view(view), m_session(session), m_startPath(QDir::homePath()),
      m_reader(new IVCurveFileReader(this))
{
    // These types travel in queued signals from the worker's thread, which needs them registered
    // with the meta-type system.
    qRegisterMetaType<models::IVCurveMap>();
    qRegisterMetaType<util::ErrorInfo>();

    IVCurveControlView* control = m_view->iv_curve_control;
    connect(control->button_view->start_button, &QPushButton::clicked, this, &IVCurvePresenter::startMeasurement);
    connect(control->button_view->stop_button, &QPushButton::clicked, this, &IVCurvePresenter::stopMeasurement);
    connect(control->utility_view->save_button, &QToolButton::clicked, this, &IVCurvePresenter::selectIVToSave);
    connect(control->utility_view->delete_button, &QToolButton::clicked, this, &IVCurvePresenter::selectIVToDelete);
    connect(control->utility_view->rename_button, &QToolButton::clicked, this, &IVCurvePresenter::selectIVToRelabel);
    connect(m_view->iv_curve_plot->load_curves_action, &QAction::triggered, this, &IVCurvePresenter::loadIVCurves);

    connect(m_reader, &IVCurveFileReader::loaded, this, &IVCurvePresenter::addLoadedCurves);
    // Both failure and cancel close the progress dialog; success does so in addLoadedCurves.
    connect(m_reader, &IVCurveFileReader::failed, this, [this](const QString&, const QString& message) {
        endLoading();
        emit error_signal({tr("Error loading file"), message, {}});
    });
    connect(m_reader, &IVCurveFileReader::cancelled, this, [this](const QString& path) {
        endLoading();
        emit message_signal(tr("Loading %1 was cancelled.").arg(QFileInfo(path).fileName()));
    });
    connect(&m_session, &models::UnitSession::connected, this,
            [this](const models::SmuProperties& properties) { m_view->setBoardType(properties.board_type); });
    connect(&m_session, &models::UnitSession::state_changed, this, &IVCurvePresenter::followSession);
    // Called once here so the view's enabled state matches the session from the start, not only
    // after its first change.
    followSession();
}

IVCurvePresenter::~IVCurvePresenter()
{
    // The progress dialog belongs to the view, which may outlive us.
    endLoading();
}

void IVCurvePresenter::followSession()
{
    using State = models::UnitSession::State;
    const State state = m_session.state();
    // A sweep keeps the tab (its Cancel) while the rest of the window waits.
    m_view->setEnabled(state == State::Idle || state == State::Measuring || state == State::Sweeping);
}

void IVCurvePresenter::updateTheme(const QString& theme)
{
    m_view->updateTheme(theme);
    // A family's colours depend on the theme; the plot has chosen them anew.
    for (IVCurveData& curve : m_plotItems) {
        curve.plot_colour = m_view->iv_curve_plot->curveColour(curve.plot_data_item);
    }
}

void IVCurvePresenter::readConfig(QSettings& store)
{
    store.beginGroup(QLatin1String(SETTINGS_GROUP));
    models::IVCurveSettings settings = m_view->iv_curve_control->setting_view->getSettings();
    const models::IVCurveSettings defaults;
    // The stored value is read within these bounds by storedInt; the form's own value is the
    // fallback only for the three secondary-range keys below, the struct defaults for the rest.
    settings.current_range = util::storedInt(store, QStringLiteral("current_range"), defaults.current_range, 0, 5);
    settings.osr = util::storedInt(store, QStringLiteral("osr"), defaults.osr, 1, 9);
    settings.start_voltage = util::storedDouble(store, QStringLiteral("start_v"), defaults.start_voltage);
    settings.end_voltage = util::storedDouble(store, QStringLiteral("end_v"), defaults.end_voltage);
    settings.step_voltage = util::storedDouble(store, QStringLiteral("step_v"), defaults.step_voltage);
    settings.settle_time = util::storedDouble(store, QStringLiteral("settle_time"), defaults.settle_time);
    settings.hysteresis = util::storedFlag(store, QStringLiteral("hysteresis"), defaults.hysteresis);
    settings.secondary_voltage = util::storedDouble(store, QStringLiteral("secondary_v"), defaults.secondary_voltage);
    settings.step_secondary = util::storedFlag(store, QStringLiteral("step_secondary"), defaults.step_secondary);
    settings.secondary_start = util::storedDouble(store, QStringLiteral("secondary_start_v"), settings.secondary_start);
    settings.secondary_end = util::storedDouble(store, QStringLiteral("secondary_end_v"), settings.secondary_end);
    settings.secondary_step = util::storedDouble(store, QStringLiteral("secondary_step_v"), settings.secondary_step);
    // Recording the secondary defaults to off, whatever the struct default is.
    settings.record_secondary = util::storedFlag(store, QStringLiteral("record_secondary"), false);
    const QString path = store.value(QStringLiteral("start_path"), QDir::homePath()).toString();
    // An empty stored path would leave the file dialogs with no folder, so home is used.
    m_startPath = path.isEmpty() ? QDir::homePath() : path;
    const bool logCurrent = util::storedFlag(store, QStringLiteral("log_current"), false);
    store.endGroup();
    // Applied after endGroup, once every key has been read.
    m_view->iv_curve_control->setting_view->setSettings(settings);
    m_view->iv_curve_plot->setLogCurrent(logCurrent);
}

void IVCurvePresenter::writeConfig(QSettings& store) const
{
    const models::IVCurveSettings settings = m_view->iv_curve_control->setting_view->getSettings();
    store.beginGroup(QLatin1String(SETTINGS_GROUP));
    store.setValue(QStringLiteral("current_range"), settings.current_range);
    store.setValue(QStringLiteral("osr"), settings.osr);
    store.setValue(QStringLiteral("start_v"), settings.start_voltage);
    store.setValue(QStringLiteral("end_v"), settings.end_voltage);
    store.setValue(QStringLiteral("step_v"), settings.step_voltage);
    store.setValue(QStringLiteral("settle_time"), settings.settle_time);
    // Flags are stored as 1 or 0, which storedFlag reads back.
    store.setValue(QStringLiteral("hysteresis"), settings.hysteresis ? 1 : 0);
    store.setValue(QStringLiteral("secondary_v"), settings.secondary_voltage);
    store.setValue(QStringLiteral("step_secondary"), settings.step_secondary ? 1 : 0);
    store.setValue(QStringLiteral("secondary_start_v"), settings.secondary_start);
    store.setValue(QStringLiteral("secondary_end_v"), settings.secondary_end);
    store.setValue(QStringLiteral("secondary_step_v"), settings.secondary_step);
    store.setValue(QStringLiteral("record_secondary"), settings.record_secondary ? 1 : 0);
    store.setValue(QStringLiteral("start_path"), m_startPath);
    store.setValue(QStringLiteral("log_current"), m_view->iv_curve_plot->logCurrent() ? 1 : 0);
    store.endGroup();
}

QString IVCurvePresenter::curveLabel(int number, const QString& entered_label)
{
    const QString entered = entered_label.trimmed();
    // Number 3 with "  Diode " gives "Diode (3)"; with an empty or blank label it gives
    // "Measurement 3".
    return entered.isEmpty() ? tr("Measurement %1").arg(number)
                             : entered + QStringLiteral(" (") + QString::number(number) + QLatin1Char(')');
}

QString IVCurvePresenter::curveLabel(int number, const QString& entered_label, std::optional<double> secondary_voltage,
                                     int held_channel)
{
    const QString label = curveLabel(number, entered_label);
    // The secondary text follows the numbered label; relabelMeasurement relies on this, chopping
    // exactly that text off the end.
    return secondary_voltage ? label + models::IVSweepPlan::secondaryLabel(held_channel, *secondary_voltage) : label;
}

QColor IVCurvePresenter::curveColour(int number)
{
    // Ten hues 36 degrees apart, repeating every ten numbers: curve 13 gets hue 108, the same as
    // curve 3.
    return QColor::fromHsv(36 * (number % 10), 255, 200, 255);
}

void IVCurvePresenter::refuseStart(const util::ErrorInfo& error)
{
    // Nothing was handed over: no curve, no command, the loop and logging as they were.
    emit error_signal(error);
    // finished_signal is still sent so whoever reacted to the start request sees it end.
    emit finished_signal();
}

void IVCurvePresenter::startMeasurement()
{
    if (m_running) {
        qCWarning(lcIVCurvePresenter) << "A sweep is already running; the start was ignored";
        return;
    }
    const models::IVCurveSettings settings = m_view->iv_curve_control->setting_view->getSettings();
    std::unique_ptr<models::SweepJob> job;
    try {
        // Refused here, before a curve is made or the unit hears anything.
        job = std::make_unique<models::SweepJob>(settings);
        // With no unit connected the board check is skipped; only the settings themselves are
        // checked.
        if (m_session.smu()) {
            job->checkBoard(m_session.smu()->boardType(), m_session.smu()->address());
        }
    } catch (const util::Failure& failure) {
        // The sweep's own text, under a title that says what happened.
        qCWarning(lcIVCurvePresenter).noquote() << "IV start refused:" << failure.message();
        refuseStart({tr("Invalid IV Settings"), failure.message(), {}});
        return;
    }
    // What the hand-over will stop, said before it does.
    const QString stopping = handOverText();
    const util::WorkerSignals* workerSignals = m_session.startTask(job->task());
    // A null pointer means the session did not take the task, so nothing below runs.
    if (workerSignals == nullptr) {
        refuseStart({tr("Unit Busy"),
                     tr("The Source Measure Unit is busy with another task. The IV measurement was not started."),
                     {}});
        return;
    }
    connect(workerSignals, &util::WorkerSignals::data, this,
            [this](const QVariant& value) { updateFamily(value.value<models::IVCurveUpdate>()); });
    connect(workerSignals, &util::WorkerSignals::comm_error, this, &IVCurvePresenter::commError);
    connect(workerSignals, &util::WorkerSignals::error, this, &IVCurvePresenter::ivCurveError);
    // A message from the worker is taken as the reason the sweep never ran; measurementFinished
    // shows it and removes the empty curves.
    connect(workerSignals, &util::WorkerSignals::message, this, [this](const QString& why) { m_notStarted = why; });
    connect(workerSignals, &util::WorkerSignals::result, this,
            [this](const QVariant& value) { receiveFamily(value.value<models::IVCurveFamily>()); });
    connect(workerSignals, &util::WorkerSignals::finished, this, &IVCurvePresenter::measurementFinished);
    // Nothing the task reports can arrive before this handler returns: it starts later.
    m_running = true;
    // The job stays alive for the whole run; measurementFinished releases it.
    m_job = std::move(job);
    // Per-run flags are reset here, not at finish, so the finish message can still read them.
    m_stopRequested = false;
    m_gotResult = false;
    m_notStarted.clear();
    m_view->enableUI(false);
    m_stepped = settings.step_secondary;
    m_familyLabel = settings.plot_label;
    // The family size fixes how the plot spreads colours over the family's curves.
    m_familySize = static_cast<int>(m_job->curveCount());
    m_heldChannel = models::IVSweepPlan::heldChannel(settings.voltage_source);
    m_familyNumbers.clear();
    // Null when no context files are set; every curve this run makes shares the recorder.
    m_sweepRecorder = m_contextFiles != nullptr ? m_contextFiles->startSweep(settings) : nullptr;
    // The first curve is there from the start, as a single sweep's always was.
    familyCurve(0, m_job->secondaryVoltages().constFirst());
    if (settings.record_secondary) {
        // Recording is asking to see it.
        m_view->iv_curve_plot->setShowSecondary(true);
    }
    // Progress is counted in points: points per curve times curves, with the settle time used for
    // the time estimate.
    m_progress = IVSweepProgress(static_cast<int>(m_job->pointsPerCurve()), settings.settle_time,
                                 static_cast<int>(m_job->curveCount()));
    m_sweepClock.start();
    // When the hand-over stops something, that message is shown instead of the first progress
    // text, which would replace it.
    if (stopping.isEmpty()) {
        showProgress(0);
    } else {
        emit message_signal(stopping);
    }
    emit started_signal();
}

QString IVCurvePresenter::handOverText() const
{
    using State = models::UnitSession::State;
    const bool measuring = m_session.state() == State::Measuring;
    // Four cases: logging and measuring, logging only, measuring only, or neither, which gives an
    // empty text.
    if (m_logging && measuring) {
        return tr("Logging stopped and every channel switched off for the IV sweep.");
    }
    if (m_logging) {
        return tr("Logging stopped for the IV sweep.");
    }
    return measuring ? tr("Every channel switched off for the IV sweep.") : QString();
}

void IVCurvePresenter::setLogging(bool logging)
{
    m_logging = logging;
}

void IVCurvePresenter::stopMeasurement()
{
    if (!m_running) {
        return;
    }
    // Only used to word the final message as cancelled rather than finished.
    m_stopRequested = true;
    // Before the hand-over has ended the sweep never starts; afterwards it ends at its next
    // check and keeps what it measured.
    m_session.stopTask();
}

QString IVCurvePresenter::createPlotItem(const QString& entered_label, std::optional<double> secondary_voltage,
                                         int held_channel)
{
    // family_index -1 makes a standalone curve coloured by its number.
    return m_plotItems.value(addCurve(entered_label, secondary_voltage, held_channel, -1, 0)).plot_label;
}

int IVCurvePresenter::addCurve(const QString& entered_label, std::optional<double> secondary_voltage, int held_channel,
                               int family_index, int family_size)
{
    // Numbers are never reused while curves remain; deleteIVCurves resets the count to 0 only when
    // every curve is gone.
    const int number = ++m_plotNumber;
    IVCurveData curve;
    curve.plot_label = curveLabel(number, entered_label, secondary_voltage, held_channel);
    curve.secondary_voltage = secondary_voltage;
    curve.held_channel = held_channel;
    IVCurvePlotView* plot = m_view->iv_curve_plot;
    // A standalone curve's colour comes from its number, a family curve's from its place in the
    // family; either way the colour actually used is read back from the plot.
    curve.plot_data_item = family_index < 0
                               ? plot->addPlot(curve.plot_label, curveColour(number), held_channel)
                               : plot->addFamilyPlot(curve.plot_label, family_index, family_size, held_channel);
    curve.plot_colour = plot->curveColour(curve.plot_data_item);
    // Keyed by number, so labels may repeat without clashing.
    m_plotItems.insert(number, curve);
    return number;
}

void IVCurvePresenter::updatePlot(const models::IVCurveMap& data)
{
    // The current curve may have been removed; then the data is dropped.
    const auto it = m_plotItems.find(m_sweepNumber);
    if (it == m_plotItems.end()) {
        return;
    }
    it->iv_data = data;
    m_view->iv_curve_plot->setCurveData(it->plot_data_item, data);
    // The count passed is the points of the current curve only; showProgress adds earlier curves.
    showProgress(static_cast<int>(data.size()));
}

int IVCurvePresenter::familyCurve(int index, double secondary_voltage)
{
    // Makes every missing curve up to this index: asked for index 2 with none made, it makes three
    // curves with consecutive numbers. Without a stepped secondary each is a standalone curve with
    // no secondary voltage.
    while (m_familyNumbers.size() <= index) {
        const int next = static_cast<int>(m_familyNumbers.size());
        const int number = m_stepped ? addCurve(m_familyLabel, secondary_voltage, m_heldChannel, next, m_familySize)
                                     : addCurve(m_familyLabel, std::nullopt, m_heldChannel, -1, 0);
        // Each curve holds the run's recorder, so savedContext can still describe the sweep after
        // the run ends.
        m_plotItems[number].sweep = m_sweepRecorder;
        m_familyNumbers << number;
    }
    // The curve at this index becomes the one updates draw into and deletion spares.
    m_sweepNumber = m_familyNumbers.at(index);
    return m_sweepNumber;
}

void IVCurvePresenter::updateFamily(const models::IVCurveUpdate& update)
{
    // Updates arriving after the run has finished, or with no curve index, are ignored.
    if (!m_running || update.curve < 0) {
        return;
    }
    familyCurve(update.curve, update.secondary_voltage);
    updatePlot(update.data);
}

void IVCurvePresenter::showProgress(int done)
{
    const double elapsed = static_cast<double>(m_sweepClock.elapsed()) / 1000.0;
    // Index of the newest curve, 0 when none exist yet. With 50 planned points, 3 curves and 20
    // points into the second curve, the bar shows 70 of 150.
    const int curve = std::max(static_cast<int>(m_familyNumbers.size()) - 1, 0);
    const int planned = m_progress.planned() * m_progress.curves();
    m_view->iv_curve_control->button_view->showProgress(curve * m_progress.planned() + done, planned);
    emit message_signal(m_progress.text(curve, done, elapsed));
}

void IVCurvePresenter::commError(const util::ErrorInfo& error)
{
    // The session reports the lost unit (its dialog, the search): the tab only logs it, so
    // the user meets one "Communication Error", not two.
    logTrace(error);
}

void IVCurvePresenter::ivCurveError(const util::ErrorInfo& error)
{
    logTrace(error);
    emit error_signal(error);
}

void IVCurvePresenter::receiveFamily(const models::IVCurveFamily& result)
{
    // A result means the run reached the unit, so its curves are kept even if a not-started reason
    // was also sent.
    m_gotResult = true;
    for (qsizetype k = 0; k < result.size(); ++k) {
        // value() gives 0.0 for an index with no secondary voltage in the result.
        const int number = familyCurve(static_cast<int>(k), result.secondary_voltages.value(k));
        const auto it = m_plotItems.find(number);
        if (it == m_plotItems.end()) {
            continue;  // deleted while the family ran
        }
        it->iv_data = result.curves.at(k);
        m_view->iv_curve_plot->setCurveData(it->plot_data_item, it->iv_data);
    }
}

void IVCurvePresenter::measurementFinished()
{
    // Only the presenter's reference is dropped; the curves still hold the recorder.
    if (m_sweepRecorder) {
        m_sweepRecorder->finish();
        m_sweepRecorder.reset();
    }
    m_running = false;
    m_job.reset();
    m_view->iv_curve_control->button_view->hideProgress();
    m_view->enableUI(true);
    // Only when the worker gave a reason and no result came; a run without either keeps its curves
    // and says nothing here.
    if (!m_gotResult && !m_notStarted.isEmpty()) {
        // Nothing of it reached the unit: no empty curve stays, and the tab says why.
        for (const int number : std::as_const(m_familyNumbers)) {
            if (m_plotItems.value(number).iv_data.isEmpty()) {
                m_view->iv_curve_plot->removePlot(m_plotItems.value(number).plot_data_item);
                m_plotItems.remove(number);
                // Taking back the newest number lets the next curve reuse it.
                if (number == m_plotNumber) {
                    --m_plotNumber;
                }
            }
        }
        m_familyNumbers.clear();
        emit message_signal(m_notStarted);
    }
    if (m_gotResult) {
        // Points are those of the last curve drawn into, which is where a cancel stopped.
        const qsizetype points = m_plotItems.value(m_sweepNumber).iv_data.size();
        const int curves = static_cast<int>(m_familyNumbers.size());
        // Several curves are reported by curve and point, a single curve by points only.
        if (m_progress.curves() > 1) {
            emit message_signal(m_stopRequested ? tr("IV sweep cancelled in curve %1 of %2 after %3 of %4 points.")
                                                      .arg(curves)
                                                      .arg(m_progress.curves())
                                                      .arg(points)
                                                      .arg(m_progress.planned())
                                                : tr("IV sweep finished: %n curve(s).", nullptr, curves));
        } else {
            emit message_signal(
                m_stopRequested ? tr("IV sweep cancelled after %1 of %2 points.").arg(points).arg(m_progress.planned())
                                : tr("IV sweep finished: %1 points.").arg(points));
        }
    }
    emit finished_signal();
}

IVCurveList IVCurvePresenter::curveList() const
{
    IVCurveList list;
    for (const IVCurveData& curve : m_plotItems) {
        list << IVCurveListEntry{curve.plot_data_item, curve.plot_label, curve.plot_colour};
    }
    return list;
}

IVCurveSelectionView* IVCurvePresenter::openSelection(int window_type)
{
    if (m_plotItems.isEmpty()) {
        emit message_signal(tr("No measurements."));
        return nullptr;
    }
    // One dialog class serves all three actions; its type decides which handler gets the chosen
    // labels, with Save as the fallback.
    auto* dialog = new IVCurveSelectionView(m_view, curveList(), window_type);
    connect(dialog, &IVCurveSelectionView::message_signal, this, &IVCurvePresenter::message_signal);
    switch (window_type) {
    case IVCurveSelectionView::Delete:
        connect(dialog, &IVCurveSelectionView::selected_items, this, &IVCurvePresenter::deleteIVCurves);
        break;
    case IVCurveSelectionView::Rename:
        connect(dialog, &IVCurveSelectionView::selected_items, this, &IVCurvePresenter::relabelMeasurement);
        break;
    default:
        connect(dialog, &IVCurveSelectionView::selected_items, this, &IVCurvePresenter::saveIVCurves);
        break;
    }
    dialog->show();
    return dialog;
}

IVCurveSelectionView* IVCurvePresenter::selectIVToSave()
{
    return openSelection(IVCurveSelectionView::Save);
}

IVCurveSelectionView* IVCurvePresenter::selectIVToDelete()
{
    return openSelection(IVCurveSelectionView::Delete);
}

IVCurveSelectionView* IVCurvePresenter::selectIVToRelabel()
{
    return openSelection(IVCurveSelectionView::Rename);
}

QList<int> IVCurvePresenter::getSelectedPlotNumbers(const QStringList& labels) const
{
    QList<int> numbers;
    // Every curve whose label is in the list is selected, so a label held by several curves
    // selects them all.
    for (auto it = m_plotItems.cbegin(); it != m_plotItems.cend(); ++it) {
        if (labels.contains(it->plot_label)) {
            numbers << it.key();
        }
    }
    return numbers;
}

void IVCurvePresenter::saveIVCurves(const QStringList& labels)
{
    if (labels.isEmpty()) {
        return;
    }
    const QString path = m_view->getSaveFileName(m_startPath);
    if (path.isEmpty()) {
        return;
    }
    // The next file dialog opens in this folder.
    m_startPath = QFileInfo(path).absolutePath();
    QList<IVCurveFile::Curve> curves;
    const QList<int> numbers = getSelectedPlotNumbers(labels);
    for (int number : numbers) {
        // Curves are written in the order of their numbers as getSelectedPlotNumbers returns them.
        const IVCurveData& curve = m_plotItems[number];
        curves << IVCurveFile::Curve{curve.plot_label, curve.iv_data};
    }
    const QString errorTitle = tr("Error saving file");
    try {
        // A filesystem failure is caught before the general Failure handler, so it gets the longer
        // text.
        files::saveToFile(IVCurveFile::table(curves), path);
    } catch (const util::FileSystemError& failure) {
        util::logTraceback(lcIVCurvePresenter(), failure);
        // The writer's own words say what went wrong (a full disk, a missing folder).
        emit error_signal({errorTitle,
                           tr("Could not save file. Filename may be invalid or file may be in use.") +
                               QStringLiteral("\n\n") + failure.message(),
                           {}});
        return;
    } catch (const util::Failure& failure) {
        // A refused extension or text the system encoding cannot hold: the writer says which.
        util::logTraceback(lcIVCurvePresenter(), failure);
        emit error_signal({errorTitle, failure.message(), {}});
        return;
    }
    emit message_signal(
        tr("Saved %n IV curve(s) to %1.", nullptr, static_cast<int>(curves.size())).arg(QFileInfo(path).fileName()));
    // The context file is written only after the curves were saved and only when context files are
    // on.
    if (m_contextFiles != nullptr && m_contextFiles->isEnabled()) {
        m_contextFiles->write(savedContext(numbers), path);
    }
}

models::RunContext IVCurvePresenter::savedContext(const QList<int>& numbers) const
{
    models::RunContext context;
    context.front_end = QStringLiteral("IV Measurement save");
    QList<const models::SweepRecorder*> recorders;
    // Column of each curve in the saved table: two per curve, four when it recorded the secondary.
    // Curves A, B with secondary, then C get columns 0, 2 and 6.
    int column = 0;
    for (int number : numbers) {
        const IVCurveData& curve = m_plotItems[number];
        models::CurveRecord record;
        record.number = number;
        record.column = column;
        record.label = curve.plot_label;
        record.secondary_voltage = curve.secondary_voltage;
        record.points = curve.iv_data.size();
        record.secondary_recorded = curve.iv_data.hasSecondary();
        column += record.secondary_recorded ? 4 : 2;
        if (curve.sweep) {
            // Curves of one sweep share a recorder, so each sweep is recorded once and curves
            // point at it by index.
            qsizetype index = recorders.indexOf(curve.sweep.get());
            if (index < 0) {
                index = recorders.size();
                recorders << curve.sweep.get();
                context.sweeps << curve.sweep->record();
            }
            record.sweep = static_cast<int>(index);
            const models::IVCurveSettings& plan = context.sweeps.at(index).plan;
            // A curve that has no secondary voltage of its own takes the plan's fixed one when the
            // plan uses it.
            if (!curve.secondary_voltage && models::IVSweepPlan::usesSecondary(plan)) {
                record.secondary_voltage = plan.secondary_voltage;
            }
        }
        context.curves << record;
    }
    // The file's span is that of its sweeps, and its unit theirs when they share one;
    // curves loaded from a file have none.
    bool oneUnit = true;
    for (const models::SweepRecord& sweep : context.sweeps) {
        // A start of 0 means none yet, so the first sweep sets it and later ones can only move it
        // earlier.
        context.start_ms = context.start_ms == 0 ? sweep.start_ms : std::min(context.start_ms, sweep.start_ms);
        // An end of 0 is a sweep still running, which counts as ending now.
        const qint64 end = sweep.end_ms != 0 ? sweep.end_ms : QDateTime::currentMSecsSinceEpoch();
        context.end_ms = context.end_ms ? std::max(*context.end_ms, end) : end;
        // Every sweep is compared with the first; one difference leaves the unit unset.
        oneUnit = oneUnit && sweep.unit == context.sweeps.constFirst().unit;
    }
    if (!context.sweeps.isEmpty() && oneUnit) {
        context.unit = context.sweeps.constFirst().unit;
    }
    if (context.sweeps.isEmpty()) {
        // Without sweeps the span is a single instant, now.
        context.start_ms = context.end_ms.value_or(QDateTime::currentMSecsSinceEpoch());
        context.end_ms = context.start_ms;
    }
    return context;
}

void IVCurvePresenter::deleteIVCurves(const QStringList& labels)
{
    if (labels.isEmpty()) {
        return;
    }
    for (int number : getSelectedPlotNumbers(labels)) {
        // The running sweep still draws into its curve.
        if (m_running && number == m_sweepNumber) {
            continue;
        }
        m_view->iv_curve_plot->removePlot(m_plotItems.value(number).plot_data_item);
        m_plotItems.remove(number);
    }
    // Once every curve is gone, numbering starts again at 1.
    if (m_plotItems.isEmpty()) {
        m_plotNumber = 0;
    }
}

void IVCurvePresenter::relabelMeasurement(const QStringList& labels)
{
    if (labels.isEmpty()) {
        return;
    }
    // Only the first chosen label is renamed.
    const QList<int> numbers = getSelectedPlotNumbers({labels.constFirst()});
    if (!numbers.isEmpty()) {
        const int number = numbers.constFirst();
        const IVCurveData& curve = m_plotItems[number];
        QString label = curve.plot_label;
        if (curve.secondary_voltage) {
            // With the secondary text chopped and the "(n)" part cut, "Diode (4)" followed by its
            // secondary text offers "Diode"; a label with no '(' is offered whole.
            label.chop(models::IVSweepPlan::secondaryLabel(curve.held_channel, *curve.secondary_voltage).size());
        }
        const qsizetype open = label.lastIndexOf(QLatin1Char('('));
        const QString offered = open < 0 ? label : label.left(open).trimmed();
        const QString answer = m_view->getNewLabel(offered).trimmed();
        // A cancelled or blank answer leaves the label unchanged.
        if (!answer.isEmpty()) {
            // The curve keeps its number and secondary; only the user's part changes.
            m_plotItems[number].plot_label = curveLabel(number, answer, curve.secondary_voltage, curve.held_channel);
        }
    }
    // The legend is rebuilt even when nothing was renamed.
    m_view->iv_curve_plot->setLegendContents(curveList());
}

void IVCurvePresenter::loadIVCurves()
{
    const QString path = m_view->getOpenFileName(m_startPath);
    if (!path.isEmpty()) {
        loadIVCurvesFrom(path);
    }
}

bool IVCurvePresenter::loadIVCurvesFrom(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // The reader takes one file at a time, so a second load is refused with a message, not queued.
    if (!m_reader->start(path)) {
        emit message_signal(tr("Still loading IV curves: wait for them, or cancel, before loading %1.").arg(name));
        return false;
    }
    // Shown only when the read takes a while; the window stays usable meanwhile.
    m_loadProgress = new QProgressDialog(tr("Loading IV curves from %1…").arg(name), tr("Cancel"), 0, 0, m_view);
    m_loadProgress->setWindowTitle(tr("Load IV Curves"));
    m_loadProgress->setWindowModality(Qt::NonModal);
    m_loadProgress->setMinimumDuration(400);
    m_loadProgress->setAutoClose(false);
    m_loadProgress->setAutoReset(false);
    connect(m_loadProgress, &QProgressDialog::canceled, this, &IVCurvePresenter::cancelLoading);
    return true;
}

void IVCurvePresenter::cancelLoading()
{
    m_reader->cancel();
}

bool IVCurvePresenter::isLoading() const
{
    return m_reader->isReading();
}

void IVCurvePresenter::endLoading()
{
    if (m_loadProgress) {
        // Disconnected first so a cancel raised while the dialog goes away cannot reach
        // cancelLoading; deleteLater because this can run from the dialog's own signal.
        m_loadProgress->disconnect(this);
        m_loadProgress->deleteLater();
        m_loadProgress = nullptr;
    }
}

void IVCurvePresenter::addLoadedCurves(const QString& path, const QList<IVCurveFile::Curve>& curves)
{
    endLoading();
    m_startPath = QFileInfo(path).absolutePath();
    // A label this tab made ends in its curve number, or is "Measurement n": the loaded
    // curve gets a number of its own, so only the user's part is kept.
    static const QRegularExpression numbered(QStringLiteral(R"(^(.*?)\s*\(\d+\)$)"));
    static const QRegularExpression generated(QStringLiteral(R"(^Measurement \d+$)"));
    struct Parsed {
        QString entered;
        std::optional<double> secondary;
        int held_channel = 0;
    };
    QList<Parsed> parsed;
    for (const IVCurveFile::Curve& loaded : curves) {
        // A curve whose label has no secondary part is standalone, with held channel 0.
        Parsed curve{loaded.label.trimmed(), std::nullopt, 0};
        // A family's curve keeps its secondary voltage, which the label ends in, and the
        // channel that held it where the label names one.
        if (const auto family = models::IVSweepPlan::splitSecondaryLabel(curve.entered)) {
            curve.entered = family->label.trimmed();
            curve.secondary = family->secondary_voltage;
            curve.held_channel = family->held_channel;
        }
        const QRegularExpressionMatch match = numbered.match(curve.entered);
        if (match.hasMatch()) {
            curve.entered = match.captured(1);
        } else if (generated.match(curve.entered).hasMatch()) {
            curve.entered.clear();
        }
        parsed << curve;
    }
    // Neighbouring curves of one label and held channel, each at a secondary voltage, were a
    // family when they were saved, and are coloured as one again.
    for (qsizetype first = 0; first < parsed.size();) {
        qsizetype end = first + 1;
        if (parsed.at(first).secondary) {
            while (end < parsed.size() && parsed.at(end).secondary &&
                   parsed.at(end).entered == parsed.at(first).entered &&
                   parsed.at(end).held_channel == parsed.at(first).held_channel) {
                ++end;
            }
        }
        for (qsizetype k = first; k < end; ++k) {
            const Parsed& curve = parsed.at(k);
            const int number = curve.secondary ? addCurve(curve.entered, curve.secondary, curve.held_channel,
                                                          static_cast<int>(k - first), static_cast<int>(end - first))
                                               : addCurve(curve.entered, std::nullopt, 0, -1, 0);
            IVCurveData& made = m_plotItems[number];
            made.iv_data = curves.at(k).data;
            m_view->iv_curve_plot->setCurveData(made.plot_data_item, made.iv_data);
        }
        // The next group starts where this one ended, so each curve is made once.
        first = end;
    }
    emit message_signal(
        tr("Loaded %n IV curve(s) from %1.", nullptr, static_cast<int>(curves.size())).arg(QFileInfo(path).fileName()));
}

void IVCurvePresenter::setContextFiles(RunContextFiles* contextFiles)
{
    m_contextFiles = contextFiles;
}

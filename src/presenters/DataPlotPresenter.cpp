/*
 * Keeps the Data Plot tab's six sample buffers and their sample times, fills the plot curves from
 * them and saves them. receiveData appends each sample and calls requestReplot, which marks the
 * curves stale and starts a single-shot precise timer so redraws come at most once per
 * FRAME_INTERVAL_MS. redraw then fills every curve through fillCurve and replots both plots
 * directly. While the tab is hidden, redraw only sets m_redrawWhenShown, and the event filter on
 * the view asks for a replot once it is shown again. A save writes the buffers as a table, then a
 * context file spanning the first and last held sample times when context files are enabled.
 */
#include "presenters/DataPlotPresenter.h"

#include "KelvraFileFunctions/FileFunctions.h"
#include "KelvraFilePathChecker/FilePathChecker.h"
#include "KelvraPlotWidgets/FastLineGraph.h"
#include "KelvraPlotWidgets/SingleYPlot.h"
#include "KelvraWidgets/AutoSizeControlButton.h"
#include "KelvraWidgets/BoundedSpinBox.h"
#include "KelvraWidgets/CheckableControlButton.h"
#include "KelvraWidgets/ToggleSwitch.h"
#include "presenters/RunContextFiles.h"
#include "util/Failures.h"
#include "util/LogTraceback.h"
#include "util/StoredValue.h"
#include "views/data_plot/DataPlotView.h"
#include "views/data_plot/PlotControlView.h"
#include "views/data_plot/PlotTabView.h"
#include "views/data_plot/SmuLegendView.h"
#include "views/data_plot/VsenseLegendView.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>

#include <algorithm>

Q_LOGGING_CATEGORY(lcDataPlotPresenter, "presenters.DataPlotPresenter")

const QString DataPlotPresenter::SETTINGS_GROUP = QStringLiteral("presenters.DataPlotPresenter");
const QString DataPlotPresenter::DATA_LENGTH_KEY = QStringLiteral("data_length");
const QStringList DataPlotPresenter::save_headers{
    QStringLiteral("SMU 1 Voltage (V)"), QStringLiteral("SMU 1 Current (A)"), QStringLiteral("SMU 2 Voltage (V)"),
    QStringLiteral("SMU 2 Current (A)"), QStringLiteral("Vsense 1 (V)"),      QStringLiteral("Vsense 2 (V)")};

namespace {

// Every buffer and the time ring start with room for DEFAULT_DATA_LENGTH (500) samples;
// updateDataLength resizes them later.
PlotSampleRing ring()
{
    return PlotSampleRing(DataPlotPresenter::DEFAULT_DATA_LENGTH);
}

// Keys 1..n stay where they are while the count holds, which is every sample once the
// buffers are full; then only the values need writing, with no allocation.
void fillCurve(FastLineGraph* graph, const PlotSampleRing& values)
{
    QSharedPointer<QCPGraphDataContainer> data = graph->data();
    const qsizetype count = values.size();
    // A container already holding exactly count points has keys 1..count from an earlier fill, so
    // only the values are overwritten in place, in the order forEach yields them.
    if (data->size() == count) {
        auto point = data->begin();
        values.forEach([&point](double value) { (point++)->value = value; });
        return;
    }
    // Otherwise the container is rebuilt with keys counting up from 1, e.g. three samples a, b, c
    // give (1,a), (2,b), (3,c); passing true tells set the points are already sorted by key.
    QList<QCPGraphData> points;
    points.reserve(count);
    double key = 1.0;
    values.forEach([&points, &key](double value) { points.append(QCPGraphData(key++, value)); });
    data->set(points, true);
}

}  // namespace

// The buffers are listed in Quantity order, so m_buffers[quantity] finds each one; the save
// directory starts at the user's home.
DataPlotPresenter::DataPlotPresenter(PlotTabView* view, QObject* parent)
    : QObject(parent), m_view(view), m_buffers{ring(), ring(), ring(), ring(), ring(), ring()}, m_times(ring()),
      m_saveDir(QDir::homePath())
{
    SingleYPlot* voltage = m_view->data_plot->voltage_plot;
    SingleYPlot* current = m_view->data_plot->current_plot;
    // showCurve indexes m_curves by Quantity, so the entries must stay in enum order; voltages go
    // on the voltage plot, currents on the current plot.
    m_curves = {Curve{m_view->smu_1_voltage, voltage, Smu1Voltage},
                Curve{m_view->smu_1_current, current, Smu1Current},
                Curve{m_view->smu_2_voltage, voltage, Smu2Voltage},
                Curve{m_view->smu_2_current, current, Smu2Current},
                Curve{m_view->vsense_1_voltage, voltage, Vsense1Voltage},
                Curve{m_view->vsense_2_voltage, voltage, Vsense2Voltage}};

    // Single-shot, and requestReplot starts it only when it is not already active, so at most one
    // redraw is pending at a time.
    m_frame.setSingleShot(true);
    m_frame.setTimerType(Qt::PreciseTimer);
    connect(&m_frame, &QTimer::timeout, this, &DataPlotPresenter::redraw);
    // The filter sees the view's Show event, so a redraw skipped while the tab was hidden is made
    // on its return.
    m_view->installEventFilter(this);
    connectView();
}

DataPlotPresenter::~DataPlotPresenter() = default;

void DataPlotPresenter::connectView()
{
    PlotControlView* controls = m_view->plot_controls;
    // The spin box feeds updateDataLength, which clamps the value again itself.
    connect(controls->data_points_box, &QSpinBox::valueChanged, this, &DataPlotPresenter::updateDataLength);
    connect(controls->play_pause_button, &QAbstractButton::toggled, this, &DataPlotPresenter::setPause);
    connect(controls->grid_button, &QAbstractButton::toggled, this, &DataPlotPresenter::showGrid);
    connect(controls->clear_button, &QAbstractButton::clicked, this, &DataPlotPresenter::clearData);
    connect(controls->save_button, &QAbstractButton::clicked, this, &DataPlotPresenter::saveData);

    // Each legend switch shows or hides the one curve of its quantity.
    const auto follow = [this](ToggleSwitch* toggle, Quantity quantity) {
        connect(toggle, &QAbstractButton::toggled, this, [this, quantity](bool shown) { showCurve(quantity, shown); });
    };
    follow(m_view->smu_1_legend->voltage_switch, Smu1Voltage);
    follow(m_view->smu_1_legend->current_switch, Smu1Current);
    follow(m_view->smu_2_legend->voltage_switch, Smu2Voltage);
    follow(m_view->smu_2_legend->current_switch, Smu2Current);
    follow(m_view->vsense_1_legend->voltage_switch, Vsense1Voltage);
    follow(m_view->vsense_2_legend->voltage_switch, Vsense2Voltage);
}

void DataPlotPresenter::receiveData(const models::AllSmuData& data)
{
    // While paused, samples are dropped rather than buffered, so they are missing from any later
    // save and m_received does not count them.
    if (m_pause) {
        return;
    }
    m_buffers[Smu1Voltage].append(data.smu1.voltage);
    m_buffers[Smu1Current].append(data.smu1.current);
    m_buffers[Smu2Voltage].append(data.smu2.voltage);
    m_buffers[Smu2Current].append(data.smu2.current);
    m_buffers[Vsense1Voltage].append(data.vs1);
    m_buffers[Vsense2Voltage].append(data.vs2);
    // The time goes in alongside the values so a save can state the span of its samples.
    m_times.append(static_cast<double>(data.time_ms));
    // m_received minus m_drawn is how many samples the screen has not shown yet.
    ++m_received;
    requestReplot();
}

void DataPlotPresenter::smuConnected(const models::SmuProperties& properties)
{
    m_view->setStartUpProperties(properties);
}

// The unit object is not used; only its properties reach the view.
void DataPlotPresenter::smuConnected(const std::shared_ptr<models::KelvraSMU>& /*smu*/,
                                     const models::SmuProperties& properties)
{
    smuConnected(properties);
}

void DataPlotPresenter::smuDisconnected()
{
    m_view->setEnabled(false);
}

void DataPlotPresenter::updateTheme(const QString& theme)
{
    m_view->updateTheme(theme);
}

void DataPlotPresenter::updateDataLength(int length)
{
    // A length outside the control's bounds is clamped before every ring is resized; the x range
    // 0..length matches keys 1..length, so a full buffer reaches the right edge.
    length = std::clamp(length, PlotControlView::MIN_DATA_POINTS, PlotControlView::MAX_DATA_POINTS);
    m_dataLength = length;
    for (PlotSampleRing& buffer : m_buffers) {
        buffer.setCapacity(length);
    }
    m_times.setCapacity(length);
    m_view->data_plot->voltage_plot->setXRange(0, length);
    m_view->data_plot->current_plot->setXRange(0, length);
    requestReplot();
}

void DataPlotPresenter::setPause(bool pause)
{
    // Only stops buffering; the curves keep whatever they last showed.
    m_pause = pause;
}

void DataPlotPresenter::showGrid(bool shown)
{
    m_view->data_plot->voltage_plot->showGrid(shown, shown);
    m_view->data_plot->current_plot->showGrid(shown, shown);
}

void DataPlotPresenter::showCurve(Quantity quantity, bool shown)
{
    const Curve& curve = m_curves[quantity];
    curve.plot->setCurveVisible(curve.graph, shown);
}

void DataPlotPresenter::clearData()
{
    // Nothing is emptied unless the dialog confirms; m_received is not reset, so it still counts
    // since construction.
    if (!m_view->showConfirmDeleteDialog()) {
        return;
    }
    for (PlotSampleRing& buffer : m_buffers) {
        buffer.clear();
    }
    m_times.clear();
    requestReplot();
}

void DataPlotPresenter::saveData()
{
    // With no samples, no dialog is shown and only a message goes out.
    if (sampleCount() == 0) {
        emit message_signal(tr("No data to save"));
        return;
    }
    const QString path = m_view->showSaveDialog(m_saveDir);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) {
        return;
    }
    // The chosen folder is remembered for the next dialog even when the write then fails.
    m_saveDir = QFileInfo(path).absolutePath();
    try {
        writeRows(path);
    } catch (const util::InvalidFileTypeError& failure) {
        // A name the writers refuse is the user's slip, not the program's: say so and go on.
        qCWarning(lcDataPlotPresenter).noquote() << failure.message();
        emit message_signal(failure.message());
        return;
    } catch (const util::Failure& failure) {
        util::logTraceback(lcDataPlotPresenter(), failure);
        emit message_signal(tr("Error saving data to %1").arg(path));
        return;
    }
    emit message_signal(tr("Data saved to %1").arg(path));
    // m_times gains, loses and resizes together with the buffers, so with sampleCount() above zero
    // both at(0) and the last index are valid.
    if (m_contextFiles != nullptr && m_contextFiles->isEnabled()) {
        const auto first = static_cast<qint64>(m_times.at(0));
        const auto last = static_cast<qint64>(m_times.at(m_times.size() - 1));
        m_contextFiles->write(m_contextFiles->snapshot(QStringLiteral("Data Plot save"), first, last), path);
    }
}

void DataPlotPresenter::writeRows(const QString& path)
{
    // One header row plus one row per held sample, each with the six quantities in the column
    // order of save_headers.
    files::Table rows;
    rows.reserve(sampleCount() + 1);
    files::Row header;
    for (const QString& title : save_headers) {
        header.append(title);
    }
    rows.append(header);
    for (qsizetype i = 0; i < sampleCount(); ++i) {
        files::Row row;
        row.reserve(QUANTITIES);
        for (const PlotSampleRing& buffer : m_buffers) {
            row.append(buffer.at(i));
        }
        rows.append(row);
    }
    // The writer refuses a wrong extension with its own message before touching the disk;
    // the location is worth checking only for a name it would accept.
    const QString name = QFileInfo(path).fileName();
    if (name.endsWith(QLatin1String(".csv")) || name.endsWith(QLatin1String(".txt"))) {
        files::validFullPathCheck(path);
    }
    files::saveToFile(rows, path);
}

void DataPlotPresenter::readConfig(QSettings& settings)
{
    settings.beginGroup(SETTINGS_GROUP);
    // storedInt falls back to DEFAULT_DATA_LENGTH when the group holds no value.
    const int length = util::storedInt(settings, DATA_LENGTH_KEY, DEFAULT_DATA_LENGTH);
    settings.endGroup();
    // The box bounds the value and calls updateDataLength only when it changes.
    m_view->plot_controls->data_points_box->setValue(length);
}

void DataPlotPresenter::writeConfig(QSettings& settings) const
{
    settings.beginGroup(SETTINGS_GROUP);
    // Stores the clamped length last applied, not the raw box value.
    settings.setValue(DATA_LENGTH_KEY, m_dataLength);
    settings.endGroup();
}

void DataPlotPresenter::requestReplot()
{
    // Marked stale even when a frame is pending, so that pending redraw includes this sample.
    m_stale = true;
    if (m_frame.isActive()) {
        return;
    }
    // The first redraw starts at once; later ones wait out the rest of the frame, e.g. 10 ms since
    // the last redraw gives a 6 ms wait and 20 ms gives 0.
    qint64 wait = 0;
    if (m_sinceRedraw.isValid()) {
        wait = std::max<qint64>(0, FRAME_INTERVAL_MS - m_sinceRedraw.elapsed());
    }
    m_frame.start(static_cast<int>(wait));
}

void DataPlotPresenter::redraw()
{
    // Nothing arrived since the last fill, so there is nothing to draw.
    if (!m_stale) {
        return;
    }
    // Another tab is showing: fill the curves once this one is shown again.
    if (!m_view->isVisible()) {
        m_redrawWhenShown = true;
        return;
    }
    m_redrawWhenShown = false;
    fillCurves();
    // Frame spacing is measured from this fill, not from the request.
    m_sinceRedraw.start();
    // This is already the frame's one redraw: replot at once rather than through the
    // plots' own frame limiter, which would add up to a second frame of delay.
    m_view->data_plot->voltage_plot->replot(QCustomPlot::rpRefreshHint);
    m_view->data_plot->current_plot->replot(QCustomPlot::rpRefreshHint);
}

void DataPlotPresenter::fillCurves()
{
    for (const Curve& curve : m_curves) {
        fillCurve(curve.graph, m_buffers[curve.quantity]);
    }
    // The curves now reflect every sample received so far.
    m_drawn = m_received;
    m_stale = false;
}

bool DataPlotPresenter::eventFilter(QObject* watched, QEvent* event)
{
    // Only a Show of the view after a skipped redraw requests one; every event still passes on
    // unchanged.
    if (watched == m_view && event->type() == QEvent::Show && m_redrawWhenShown) {
        requestReplot();
    }
    return QObject::eventFilter(watched, event);
}

void DataPlotPresenter::setContextFiles(RunContextFiles* contextFiles)
{
    // Held by QPointer, so a destroyed object reads as null and saveData then writes no context
    // file.
    m_contextFiles = contextFiles;
}

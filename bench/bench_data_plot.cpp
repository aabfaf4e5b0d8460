// The Data Plot tab under the measurement loop at full rate: six buffers of 9999 samples,
// the loop running against quillon-sim over loopback TCP with all four channels on, its
// samples going to the presenter by queued signal as in the program. Reports the GUI
// thread's busy share, the delay from a sample's emission until both plots (voltage and
// current) have painted it on the window, and whether the queue of samples waiting for
// the GUI thread grows. Runs offscreen unless QT_QPA_PLATFORM says otherwise.
//
// In the same run, the reference: the live plot a user of QCustomPlot would write from its
// own real-time example, fed by the same loop from the same unit. Two plots of the same
// size hold the same six quantities in plain QCPGraphs with the same 3 px pens, without
// antialiasing (with it, a replot of these curves takes most of a second); every sample is
// added to the graphs, the oldest dropped beyond 9999, the axes follow the data, and a
// queued replot (the library's own way to merge replots) is asked for. The two phases run
// one after the other, ours first, each for the given time.
//
//   bench_data_plot [seconds]   (default 30 for each of the two)
#include "KelvraPlotWidgets/SingleYPlot.h"
#include "KelvraWidgets/BoundedSpinBox.h"
#include "KelvraWidgets/Themes.h"
#include "LoadAverage.h"
#include "models/KelvraSMU.h"
#include "models/MeasureThread.h"
#include "presenters/DataPlotPresenter.h"
#include "support/SimProcess.h"
#include "util/Defaults.h"
#include "views/data_plot/DataPlotView.h"
#include "views/data_plot/PlotControlView.h"
#include "views/data_plot/PlotTabView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int POINTS = PlotControlView::MAX_DATA_POINTS;

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

// The samples both phases start from, so that every redraw of the run draws 6 x 9999 points.
models::AllSmuData prefillSample(int n)
{
    models::AllSmuData data;
    const double wobble = std::sin(n * 0.05) + 0.1 * std::sin(n * 1.7);
    data.smu1 = {wobble, wobble * 1e-3};
    data.smu2 = {-wobble, -wobble * 1e-3};
    data.vs1 = wobble * 0.5;
    data.vs2 = wobble * 0.25;
    return data;
}

// A live plot as the library's real-time example builds it: the window that a user who
// picked QCustomPlot for a live plot would have.
class StockLivePlot : public QWidget {
public:
    explicit StockLivePlot(QSize plotSize)
    {
        using util::Defaults::SMU_LINE_COLOUR;
        using util::Defaults::VSENSE_LINE_COLOUR;
        const QString theme = QStringLiteral("dark");
        auto* layout = new QVBoxLayout(this);
        for (QCustomPlot* plot : plots) {
            plot->setParent(this);
            plot->setFixedSize(plotSize);
            layout->addWidget(plot);
        }
        // Quantities in the order of models::AllSmuData's readings below.
        const std::array<std::pair<int, QColor>, 6> curves{{
            {0, QColor(QLatin1String(SMU_LINE_COLOUR.forChannel(1, theme)))},
            {1, QColor(QLatin1String(SMU_LINE_COLOUR.forChannel(1, theme)))},
            {0, QColor(QLatin1String(SMU_LINE_COLOUR.forChannel(2, theme)))},
            {1, QColor(QLatin1String(SMU_LINE_COLOUR.forChannel(2, theme)))},
            {0, QColor(QLatin1String(VSENSE_LINE_COLOUR.forChannel(1, theme)))},
            {0, QColor(QLatin1String(VSENSE_LINE_COLOUR.forChannel(2, theme)))},
        }};
        for (std::size_t i = 0; i < curves.size(); ++i) {
            QCustomPlot* plot = plots[static_cast<std::size_t>(curves[i].first)];
            graphs[i] = plot->addGraph();
            graphs[i]->setPen(QPen(curves[i].second, PlotTabView::LINE_WIDTH));
            graphs[i]->setAntialiased(false);
        }
        plots[0]->yAxis->setLabel(QStringLiteral("Voltage (V)"));
        plots[1]->yAxis->setLabel(QStringLiteral("Current (A)"));
        for (QCustomPlot* plot : plots) {
            QObject::connect(plot, &QCustomPlot::afterReplot, plot, [this] { m_drawn = m_received; });
        }
    }

    void receiveData(const models::AllSmuData& sample)
    {
        const double key = static_cast<double>(++m_received);
        const std::array<double, 6> values{sample.smu1.voltage, sample.smu1.current, sample.smu2.voltage,
                                           sample.smu2.current, sample.vs1,          sample.vs2};
        for (std::size_t i = 0; i < graphs.size(); ++i) {
            graphs[i]->addData(key, values[i]);
            graphs[i]->data()->removeBefore(key - POINTS + 1);
        }
        for (QCustomPlot* plot : plots) {
            plot->xAxis->setRange(key - POINTS, key);
            plot->yAxis->rescale();
            plot->replot(QCustomPlot::rpQueuedReplot);
        }
    }

    quint64 samplesReceived() const { return m_received; }
    quint64 samplesDrawn() const { return m_drawn; }

    std::array<QCustomPlot*, 2> plots{new QCustomPlot, new QCustomPlot};
    std::array<QCPGraph*, 6> graphs{};

private:
    quint64 m_received = 0;
    quint64 m_drawn = 0;
};

// Calls `painted` with the plot's index as each of the plots begins a paint on the window.
class PaintWatch : public QObject {
public:
    PaintWatch(QList<QWidget*> plots, std::function<void(int)> painted)
        : m_plots(std::move(plots)), m_painted(std::move(painted))
    {
        for (QWidget* plot : m_plots)
            plot->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted(static_cast<int>(m_plots.indexOf(static_cast<QWidget*>(watched))));
        return false;
    }

private:
    QList<QWidget*> m_plots;
    std::function<void(int)> m_painted;
};

// What a phase measures: where samples go on the GUI thread, how many it has taken and
// drawn, and the two plots whose paints show them.
struct LivePlot {
    QObject* receiver;
    std::function<void(const models::AllSmuData&)> receive;
    std::function<quint64()> received;
    std::function<quint64()> drawn;
    std::array<QCustomPlot*, 2> plots;
};

struct Figures {
    double wall = 0;
    double busy = 0;
    long long sent = 0;
    long long taken = 0;
    long long frames = 0;
    double delayMedian = 0;
    double delayP99 = 0;
    double delayMax = 0;
    double replotMedian = 0;
    double replotP99 = 0;
    qint64 maxBacklog = 0;
    qint64 earlyBacklog = 0;
    qint64 lateBacklog = 0;
    qint64 endBacklog = 0;
    bool grows = false;
};

Figures runPhase(const LivePlot& live, const std::shared_ptr<models::KelvraSMU>& smu, double seconds)
{
    // The loop of the phase before switched every channel off as it ended.
    smu->smu1().setEnabled(true);
    smu->smu2().setEnabled(true);
    smu->vsense1().setEnabled(true);
    smu->vsense2().setEnabled(true);
    const quint64 prefilled = live.received();
    QElapsedTimer clock;
    clock.start();
    // Emission times, written on the loop's thread, each slot once, before the sample is
    // queued; read on this thread only for samples already received here, so after the
    // queued delivery that orders them.
    std::vector<qint64> emitted(2'000'000);
    std::atomic<std::size_t> emittedCount{0};
    std::size_t accounted = 0;
    std::vector<double> delaysMs;
    std::vector<double> replotMs;
    qint64 replotStart = 0;
    long long frames = 0;
    qint64 maxBacklog = 0;
    std::vector<qint64> backlogSeconds;

    const auto task = std::make_shared<models::MeasureThread>(smu);
    QObject::connect(
        task->signalsObject(), &models::MeasureSignals::data_signal, task->signalsObject(),
        [&](const models::AllSmuData&) {
            const std::size_t index = emittedCount.load(std::memory_order_relaxed);
            if (index < emitted.size())
                emitted[index] = clock.nsecsElapsed();
            emittedCount.store(index + 1, std::memory_order_release);
        },
        Qt::DirectConnection);
    QObject::connect(task->signalsObject(), &models::MeasureSignals::data_signal, live.receiver, live.receive);
    bool finished = false;
    QObject context;
    QObject::connect(task->signalsObject(), &models::MeasureSignals::finished, &context, [&] { finished = true; });

    // A sample is shown once both plots have painted a picture replotted after it was drawn.
    QCustomPlot* plot = live.plots[0];
    QCustomPlot* other = live.plots[1];
    quint64 drawnAtReplot[2] = {prefilled, prefilled};
    quint64 drawnAtPaint[2] = {prefilled, prefilled};
    QObject::connect(plot, &QCustomPlot::beforeReplot, &context, [&] { replotStart = clock.nsecsElapsed(); });
    QObject::connect(plot, &QCustomPlot::afterReplot, &context, [&] {
        replotMs.push_back(static_cast<double>(clock.nsecsElapsed() - replotStart) / 1e6);
        ++frames;
        drawnAtReplot[0] = live.drawn();
    });
    QObject::connect(other, &QCustomPlot::afterReplot, &context, [&] { drawnAtReplot[1] = live.drawn(); });
    const PaintWatch watch({plot, other}, [&](int which) {
        if (which < 0)
            return;
        drawnAtPaint[which] = drawnAtReplot[which];
        const qint64 now = clock.nsecsElapsed();
        const auto shown = static_cast<std::size_t>(std::min(drawnAtPaint[0], drawnAtPaint[1]) - prefilled);
        for (; accounted < shown && accounted < emitted.size(); ++accounted)
            delaysMs.push_back(static_cast<double>(now - emitted[accounted]) / 1e6);
    });
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, &context, [&] {
        const auto sent = static_cast<qint64>(emittedCount.load(std::memory_order_acquire));
        const auto taken = static_cast<qint64>(live.received() - prefilled);
        maxBacklog = std::max(maxBacklog, sent - taken);
        backlogSeconds.push_back(sent - taken);
    });
    sampler.start(1000);

    QThreadPool pool;
    const double cpuStart = threadCpuSeconds();
    const qint64 wallStart = clock.nsecsElapsed();
    models::MeasureThread::start(pool, task);
    // The event loop as the program runs it: QTest::qWait would sleep 10 ms between its
    // turns and add that to every sample's way to the screen.
    QEventLoop running;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &running, &QEventLoop::quit);
    running.exec();
    Figures figures;
    const double cpu = threadCpuSeconds() - cpuStart;
    figures.wall = static_cast<double>(clock.nsecsElapsed() - wallStart) / 1e9;
    figures.sent = static_cast<long long>(emittedCount.load(std::memory_order_acquire));
    figures.taken = static_cast<long long>(live.received() - prefilled);
    sampler.stop();

    task->disconnectSmu();
    if (!QTest::qWaitFor([&] { return finished; }, 30000)) {
        std::fputs("the loop did not end after the disconnect\n", stderr);
    }
    pool.waitForDone();

    const auto half = static_cast<long>((backlogSeconds.size() + 1) / 2);
    figures.earlyBacklog =
        backlogSeconds.empty() ? 0 : *std::max_element(backlogSeconds.begin(), backlogSeconds.begin() + half);
    figures.lateBacklog = backlogSeconds.empty()
                              ? 0
                              : *std::max_element(backlogSeconds.begin() + static_cast<long>(backlogSeconds.size() / 2),
                                                  backlogSeconds.end());
    figures.busy = 100.0 * cpu / figures.wall;
    figures.frames = frames;
    figures.delayMedian = percentile(delaysMs, 0.5);
    figures.delayP99 = percentile(delaysMs, 0.99);
    figures.delayMax = percentile(delaysMs, 1.0);
    figures.replotMedian = percentile(replotMs, 0.5);
    figures.replotP99 = percentile(replotMs, 0.99);
    figures.maxBacklog = maxBacklog;
    figures.endBacklog = figures.sent - figures.taken;
    figures.grows = figures.lateBacklog > std::max<qint64>(figures.earlyBacklog, 10);
    return figures;
}

void report(const char* what, const Figures& figures)
{
    std::printf("%s, %.0f s\n", what, figures.wall);
    std::printf("  samples: %lld emitted (%.1f/s), %lld plotted, %lld redraws (%.1f/s)\n", figures.sent,
                static_cast<double>(figures.sent) / figures.wall, figures.taken, figures.frames,
                static_cast<double>(figures.frames) / figures.wall);
    std::printf("  GUI thread busy: %.1f %%\n", figures.busy);
    std::printf("  emission to both plots painted: median %.1f ms, p99 %.1f ms, max %.1f ms\n", figures.delayMedian,
                figures.delayP99, figures.delayMax);
    std::printf("  one redraw of the voltage plot: median %.1f ms, p99 %.1f ms\n", figures.replotMedian,
                figures.replotP99);
    std::printf("  samples waiting for the GUI thread: max %lld, first half max %lld, second half max %lld, at end "
                "%lld (%s)\n",
                static_cast<long long>(figures.maxBacklog), static_cast<long long>(figures.earlyBacklog),
                static_cast<long long>(figures.lateBacklog), static_cast<long long>(figures.endBacklog),
                figures.grows ? "GROWS" : "does not grow");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("models.*.info=false"));
    const double seconds = argc > 1 ? std::max(1.0, QString::fromLocal8Bit(argv[1]).toDouble()) : 30.0;
    applyDarkTheme(app);
    printLoadAverage("before");

    SimProcess unit(QStringLiteral("127.0.0.80"));
    if (!unit.start()) {
        std::fprintf(stderr, "bench_data_plot: quillon-sim did not start\n");
        return 1;
    }
    const auto smu = std::make_shared<models::KelvraSMU>(unit.address());

    // Ours: the tab as the program builds it.
    PlotTabView view;
    DataPlotPresenter presenter(&view);
    view.updateTheme(QStringLiteral("dark"));
    view.resize(1400, 900);
    view.show();
    view.plot_controls->data_points_box->setValue(POINTS);
    for (int n = 0; n < POINTS; ++n) {
        presenter.receiveData(prefillSample(n));
    }
    if (!QTest::qWaitFor([&] { return presenter.samplesDrawn() == presenter.samplesReceived(); }, 5000)) {
        std::fputs("the prefilled buffers were never drawn\n", stderr);
        return 1;
    }
    const LivePlot ours{&presenter,
                        [&presenter](const models::AllSmuData& data) { presenter.receiveData(data); },
                        [&presenter] { return presenter.samplesReceived(); },
                        [&presenter] { return presenter.samplesDrawn(); },
                        {view.data_plot->voltage_plot, view.data_plot->current_plot}};
    const Figures oursFigures = runPhase(ours, smu, seconds);
    const QSize plotSize = view.data_plot->voltage_plot->size();
    view.hide();

    // The reference: the stock live plot, its plots as large as ours.
    StockLivePlot stock(plotSize);
    stock.show();
    for (int n = 0; n < POINTS; ++n) {
        stock.receiveData(prefillSample(n));
    }
    if (!QTest::qWaitFor([&] { return stock.samplesDrawn() == stock.samplesReceived(); }, 10000)) {
        std::fputs("the stock plot's prefilled graphs were never drawn\n", stderr);
        return 1;
    }
    const LivePlot reference{&stock, [&stock](const models::AllSmuData& data) { stock.receiveData(data); },
                             [&stock] { return stock.samplesReceived(); }, [&stock] { return stock.samplesDrawn(); },
                             stock.plots};
    const Figures stockFigures = runPhase(reference, smu, seconds);
    unit.stop();

    std::printf("data plot, 6 x %d points, loop with all four channels on, plots of %dx%d\n", POINTS, plotSize.width(),
                plotSize.height());
    report("ours (goals: busy under 50 %, p99 under 50 ms, no growing queue)", oursFigures);
    report("stock QCustomPlot live plot (plain QCPGraph, 3 px pens, no antialiasing, queued replot)", stockFigures);
    std::printf("ratios, stock over ours: GUI thread busy %.2fx, p99 emission to painted %.1fx, median %.1fx; "
                "redraws/s ours over stock %.1fx\n",
                stockFigures.busy / oursFigures.busy, stockFigures.delayP99 / oursFigures.delayP99,
                stockFigures.delayMedian / oursFigures.delayMedian,
                (static_cast<double>(oursFigures.frames) / oursFigures.wall) /
                    std::max(1e-9, static_cast<double>(stockFigures.frames) / stockFigures.wall));
    printLoadAverage("after");
    std::printf("data_plot busy=%.1f%% p99=%.1fms backlog_end=%lld stock-busy=%.1f%% stock-p99=%.1fms "
                "busy-ratio=%.2f p99-ratio=%.1f\n",
                oursFigures.busy, oursFigures.delayP99, static_cast<long long>(oursFigures.endBacklog),
                stockFigures.busy, stockFigures.delayP99, stockFigures.busy / oursFigures.busy,
                stockFigures.delayP99 / oursFigures.delayP99);
    return 0;
}

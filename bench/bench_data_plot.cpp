// The Data Plot tab under the measurement loop at full rate: six buffers of 9999 samples,
// the loop running against quillon-sim over loopback TCP with all four channels on, its
// samples going to the presenter by queued signal as in the program. Reports the GUI
// thread's busy share, the delay from a sample's emission until both plots (voltage and
// current) have painted it on the window, and whether the queue of samples waiting for
// the GUI thread grows. Runs offscreen unless QT_QPA_PLATFORM says otherwise.
//
//   bench_data_plot [seconds]   (default 60)
#include "KelvraPlotWidgets/SingleYPlot.h"
#include "KelvraWidgets/BoundedSpinBox.h"
#include "KelvraWidgets/Themes.h"
#include "models/KelvraSMU.h"
#include "models/MeasureThread.h"
#include "presenters/DataPlotPresenter.h"
#include "support/SimProcess.h"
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

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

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

// Full buffers before the loop starts, so that every redraw of the run draws 6 x 9999 points.
void fillBuffers(DataPlotPresenter& presenter)
{
    for (int n = 0; n < PlotControlView::MAX_DATA_POINTS; ++n) {
        models::AllSmuData data;
        const double wobble = std::sin(n * 0.05) + 0.1 * std::sin(n * 1.7);
        data.smu1 = {wobble, wobble * 1e-3};
        data.smu2 = {-wobble, -wobble * 1e-3};
        data.vs1 = wobble * 0.5;
        data.vs2 = wobble * 0.25;
        presenter.receiveData(data);
    }
}

}  // namespace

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

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("models.*.info=false"));
    const double seconds = argc > 1 ? std::max(1.0, QString::fromLocal8Bit(argv[1]).toDouble()) : 60.0;
    applyDarkTheme(app);

    SimProcess unit(QStringLiteral("127.0.0.80"));
    if (!unit.start()) {
        std::fprintf(stderr, "bench_data_plot: quillon-sim did not start\n");
        return 1;
    }
    const auto smu = std::make_shared<models::KelvraSMU>(unit.address());
    smu->smu1().setEnabled(true);
    smu->smu2().setEnabled(true);
    smu->vsense1().setEnabled(true);
    smu->vsense2().setEnabled(true);

    PlotTabView view;
    DataPlotPresenter presenter(&view);
    view.updateTheme(QStringLiteral("dark"));
    view.resize(1400, 900);
    view.show();
    view.plot_controls->data_points_box->setValue(PlotControlView::MAX_DATA_POINTS);
    fillBuffers(presenter);
    if (!QTest::qWaitFor([&] { return presenter.samplesDrawn() == presenter.samplesReceived(); }, 5000)) {
        std::fputs("the prefilled buffers were never drawn\n", stderr);
        return 1;
    }
    const quint64 prefilled = presenter.samplesReceived();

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
    QObject::connect(task->signalsObject(), &models::MeasureSignals::data_signal, &presenter,
                     &DataPlotPresenter::receiveData);
    bool finished = false;
    QObject::connect(task->signalsObject(), &models::MeasureSignals::finished, &app, [&] { finished = true; });

    // A sample is shown once both plots have painted a picture replotted after it was drawn.
    SingleYPlot* plot = view.data_plot->voltage_plot;
    SingleYPlot* other = view.data_plot->current_plot;
    quint64 drawnAtReplot[2] = {prefilled, prefilled};
    quint64 drawnAtPaint[2] = {prefilled, prefilled};
    QObject::connect(plot, &QCustomPlot::beforeReplot, &app, [&] { replotStart = clock.nsecsElapsed(); });
    QObject::connect(plot, &QCustomPlot::afterReplot, &app, [&] {
        replotMs.push_back(static_cast<double>(clock.nsecsElapsed() - replotStart) / 1e6);
        ++frames;
        drawnAtReplot[0] = presenter.samplesDrawn();
    });
    QObject::connect(other, &QCustomPlot::afterReplot, &app, [&] { drawnAtReplot[1] = presenter.samplesDrawn(); });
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
    QObject::connect(&sampler, &QTimer::timeout, &app, [&] {
        const auto sent = static_cast<qint64>(emittedCount.load(std::memory_order_acquire));
        const auto taken = static_cast<qint64>(presenter.samplesReceived() - prefilled);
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
    const double cpu = threadCpuSeconds() - cpuStart;
    const double wall = static_cast<double>(clock.nsecsElapsed() - wallStart) / 1e9;
    const auto sent = static_cast<qint64>(emittedCount.load(std::memory_order_acquire));
    const auto taken = static_cast<qint64>(presenter.samplesReceived() - prefilled);
    sampler.stop();

    task->disconnectSmu();
    if (!QTest::qWaitFor([&] { return finished; }, 30000)) {
        std::fputs("the loop did not end after the disconnect\n", stderr);
    }
    pool.waitForDone();
    unit.stop();

    const qint64 earlyBacklog =
        backlogSeconds.empty()
            ? 0
            : *std::max_element(backlogSeconds.begin(),
                                backlogSeconds.begin() + static_cast<long>((backlogSeconds.size() + 1) / 2));
    const qint64 lateBacklog =
        backlogSeconds.empty()
            ? 0
            : *std::max_element(backlogSeconds.begin() + static_cast<long>(backlogSeconds.size() / 2),
                                backlogSeconds.end());
    std::printf("data plot, 6 x %d points, loop with all four channels on, %.0f s\n", PlotControlView::MAX_DATA_POINTS,
                wall);
    std::printf("  samples: %lld emitted (%.1f/s), %lld plotted, %zu redraws (%.1f/s)\n", static_cast<long long>(sent),
                static_cast<double>(sent) / wall, static_cast<long long>(taken), static_cast<std::size_t>(frames),
                static_cast<double>(frames) / wall);
    std::printf("  GUI thread busy: %.1f %% (goal < 50 %%)\n", 100.0 * cpu / wall);
    std::printf("  emission to both plots painted: median %.1f ms, p99 %.1f ms, max %.1f ms (goal p99 < 50 ms)\n",
                percentile(delaysMs, 0.5), percentile(delaysMs, 0.99), percentile(delaysMs, 1.0));
    std::printf("  one redraw of the voltage plot: median %.1f ms, p99 %.1f ms\n", percentile(replotMs, 0.5),
                percentile(replotMs, 0.99));
    std::printf("  samples waiting for the GUI thread: max %lld, first half max %lld, second half max %lld, at end "
                "%lld (%s)\n",
                static_cast<long long>(maxBacklog), static_cast<long long>(earlyBacklog),
                static_cast<long long>(lateBacklog), static_cast<long long>(sent - taken),
                lateBacklog <= std::max<qint64>(earlyBacklog, 10) ? "does not grow" : "GROWS");
    std::printf("data_plot busy=%.1f%% p99=%.1fms backlog_end=%lld\n", 100.0 * cpu / wall, percentile(delaysMs, 0.99),
                static_cast<long long>(sent - taken));
    return 0;
}

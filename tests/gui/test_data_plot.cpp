// The Data Plot tab: its buffers, controls, dialogs, saves, themes and setting, with the
// view shown offscreen and the dialogs answered by the test.
#include "KelvraPlotWidgets/FastLineGraph.h"
#include "KelvraPlotWidgets/SingleYPlot.h"
#include "KelvraWidgets/AutoSizeControlButton.h"
#include "KelvraWidgets/BoundedSpinBox.h"
#include "KelvraWidgets/CheckableControlButton.h"
#include "KelvraWidgets/IconProvider.h"
#include "KelvraWidgets/RGIconToggleButton.h"
#include "KelvraWidgets/RangeComboBox.h"
#include "KelvraWidgets/Themes.h"
#include "KelvraWidgets/ToggleSwitch.h"
#include "KelvraWidgets/VoltSpinBox.h"
#include "presenters/DataPlotPresenter.h"
#include "presenters/PlotSampleRing.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"
#include "views/data_plot/DataPlotView.h"
#include "views/data_plot/PlotControlView.h"
#include "views/data_plot/PlotTabView.h"
#include "views/data_plot/SmuLegendView.h"
#include "views/data_plot/VsenseLegendView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using testfiles::fileLines;

namespace {

// Sample n carries n in every quantity, with a sign and a scale per column so that a
// swapped column shows.
models::AllSmuData sample(int n)
{
    models::AllSmuData data;
    // Each column gets its own sign or scale, so sample 101 gives 101 V, 1.01e-4 A, -101 V,
    // -1.01e-4 A, 50.5 V and 25.25 V; any two columns that get swapped then differ.
    data.smu1.voltage = n;
    data.smu1.current = n * 1e-6;
    data.smu2.voltage = -n;
    data.smu2.current = -n * 1e-6;
    data.vs1 = n * 0.5;
    data.vs2 = n * 0.25;
    return data;
}

// Walks the graph's data container from first to last point and collects each key. The tests use
// it to check that x positions count places in the buffer rather than sample numbers.
QList<double> keys(const FastLineGraph* graph)
{
    QList<double> result;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        result << it->key;
    return result;
}

// Collects the y values in the same container order as keys(), so index i of both lists describes
// the same point.
QList<double> values(const FastLineGraph* graph)
{
    QList<double> result;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        result << it->value;
    return result;
}

// Includes both ends, so range(101, 600) holds 500 values, and it is empty when first exceeds
// last. Each value is the same int-times-double product that sample() forms, so QCOMPARE can match
// doubles exactly.
QList<double> range(int first, int last, double scale = 1.0)
{
    QList<double> result;
    for (int n = first; n <= last; ++n)
        result << n * scale;
    return result;
}

// SMU 1 comes up on at 1.25 V and SMU 2 off at -2.5 V, with Vsense 1 on and Vsense 2 off.
// connectLoadsLegends expects the third fields, 3 and 5, to select the combo indices 2 and 4. The
// default firmware selects the newer current-range list.
models::SmuProperties properties(const QString& boardType, const QString& firmware = QStringLiteral("2.4.0"))
{
    models::SmuProperties p;
    p.board_type = boardType;
    p.smu_info.firmware = firmware;
    p.smu1 = {true, 1.25, 3, 1, 0.0, 0.0};
    p.smu2 = {false, -2.5, 5, 1, 0.0, 0.0};
    p.vs1.enabled = true;
    p.vs2.enabled = false;
    return p;
}

// The tab shown offscreen with its presenter; the dialogs answer what the test says and
// count how often they were asked.
struct Tab {
    // Shared with the view, so the test can change answers after construction and read back every
    // question that was asked.
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::unique_ptr<PlotTabView> view = std::make_unique<PlotTabView>(nullptr, dialogs);
    // The presenter gets a raw pointer to the view. Members are destroyed in reverse order of
    // declaration, so the presenter goes before the view it points at.
    std::unique_ptr<DataPlotPresenter> presenter = std::make_unique<DataPlotPresenter>(view.get());
    // Declared after the presenter, so the spy connects to an object that already exists. It
    // records the text of every message_signal.
    QSignalSpy messages{presenter.get(), &DataPlotPresenter::message_signal};

    Tab()
    {
        // Every confirmation is declined unless a test sets yes, so a test cannot empty the
        // buffers by accident.
        dialogs->yes = false;
        // A real size and a shown window give the plots geometry offscreen. The curves are only
        // filled when a frame is drawn.
        view->resize(1200, 800);
        view->show();
    }

    // Feeds the samples first to last inclusive, with one receiveData call for each sample.
    void feed(int first, int last)
    {
        for (int n = first; n <= last; ++n)
            presenter->receiveData(sample(n));
    }

    // Waits until the curves hold what the buffers hold.
    bool drawn()
    {
        // Waits first until every received sample has been copied into the curves, then until the
        // voltage plot has no replot pending. It returns false if either wait times out. Only the
        // voltage plot's pending flag is checked.
        return QTest::qWaitFor([this] { return presenter->samplesDrawn() == presenter->samplesReceived(); }) &&
               QTest::qWaitFor([this] { return !view->data_plot->voltage_plot->replotPending(); });
    }

    // Returns an empty string when no message has been emitted yet. Otherwise it returns the first
    // argument of the newest emission.
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last().at(0).toString(); }
};

}  // namespace

// Each slot builds its own Tab, so the only state one test leaves for the next is the application
// theme.
class TestDataPlot : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void ringKeepsNewestInOrder();
    void bufferKeepsDataLengthNewestSamples();
    void curvesFilledOncePerFrame();
    void dataPointsShrinkAndGrow();
    void pauseDropsSamplesAndContinues();
    void hiddenCurveKeepsFilling();
    void gridButtonSwitchesBothPlots();
    void clearAsksFirst_data();
    void clearAsksFirst();
    void saveNothing();
    void saveCancelled();
    void saveCsvReadBack();
    void saveFilterGivesExtension_data();
    void saveFilterGivesExtension();
    void saveRefusedExtension_data();
    void saveRefusedExtension();
    void saveUnwritableLocation();
    void connectLoadsLegends_data();
    void connectLoadsLegends();
    void halfBoardHidesSecondChannelsAndSavesZeros();
    void fullBoardAfterHalfLeavesSwitchesOff();
    void disconnectKeepsData();
    void themeRecoloursWithoutTouchingData();
    void settingsRoundTrip_data();
    void settingsRoundTrip();
    void controlsNamedAndReachable();
};

// The dark theme is applied once before any test. themeRecoloursWithoutTouchingData ends by
// switching back to dark, so later tests still start from it.
void TestDataPlot::initTestCase()
{
    applyDarkTheme(*qApp);
}

void TestDataPlot::ringKeepsNewestInOrder()
{
    // With capacity 3, seven appends leave only the three newest values, 5, 6 and 7.
    PlotSampleRing ring(3);
    for (int n = 1; n <= 7; ++n)
        ring.append(n);
    QCOMPARE(ring.values(), (QList<double>{5, 6, 7}));
    // Growing the capacity keeps what is held. Appending 8 then gives four values, with nothing
    // dropped.
    ring.setCapacity(5);
    ring.append(8);
    QCOMPARE(ring.values(), (QList<double>{5, 6, 7, 8}));
    // Shrinking drops values from the oldest end, so {5, 6, 7, 8} becomes {7, 8}.
    ring.setCapacity(2);
    QCOMPARE(ring.values(), (QList<double>{7, 8}));
    // After clear the ring starts again from empty, and the first value appended is the only one
    // it holds.
    ring.clear();
    QVERIFY(ring.isEmpty());
    ring.append(9);
    QCOMPARE(ring.values(), (QList<double>{9}));
}

void TestDataPlot::bufferKeepsDataLengthNewestSamples()
{
    Tab tab;
    // Of the 600 samples, the default length of 500 keeps 101 to 600.
    tab.feed(1, 600);
    QCOMPARE(tab.presenter->sampleCount(), 500);
    QVERIFY(tab.drawn());
    // Keys run from 1 to 500 whatever the sample numbers are, because x is the place in the
    // buffer.
    QCOMPARE(keys(tab.view->smu_1_voltage), range(1, 500));
    QCOMPARE(values(tab.view->smu_1_voltage), range(101, 600));
    // Every column is checked with its own scale, so a curve fed from the wrong column fails here.
    QCOMPARE(values(tab.view->smu_1_current), range(101, 600, 1e-6));
    QCOMPARE(values(tab.view->smu_2_voltage), range(101, 600, -1.0));
    QCOMPARE(values(tab.view->smu_2_current), range(101, 600, -1e-6));
    QCOMPARE(values(tab.view->vsense_1_voltage), range(101, 600, 0.5));
    QCOMPARE(values(tab.view->vsense_2_voltage), range(101, 600, 0.25));
    // Once full, every new sample shifts the curves one place to the left.
    tab.feed(601, 601);
    QVERIFY(tab.drawn());
    QCOMPARE(keys(tab.view->smu_1_voltage), range(1, 500));
    // The keys stay at 1 to 500 while the values move to 102 to 601.
    QCOMPARE(values(tab.view->smu_1_voltage), range(102, 601));
}

void TestDataPlot::curvesFilledOncePerFrame()
{
    Tab tab;
    // Waiting here first lets the empty startup replot settle, so the spy below counts only the
    // replot caused by the feed.
    QVERIFY(tab.drawn());
    QSignalSpy replots(tab.view->data_plot->voltage_plot, &QCustomPlot::afterReplot);
    // This feeds 2000 samples, four times the buffer, and every one arrives before any frame is
    // drawn.
    tab.feed(1, 2000);
    // Taking samples in fills no curve: that waits for the frame.
    QCOMPARE(tab.presenter->samplesReceived(), 2000u);
    // samplesReceived and samplesDrawn are unsigned, hence the u suffix on the expected counts.
    QCOMPARE(tab.presenter->samplesDrawn(), 0u);
    QCOMPARE(tab.view->smu_1_voltage->dataCount(), 0);
    QVERIFY(tab.drawn());
    // Only the newest 500 samples, 1501 to 2000, reach the curve.
    QCOMPARE(values(tab.view->smu_1_voltage), range(1501, 2000));
    // The whole burst costs a single replot.
    QCOMPARE(replots.count(), 1);
}

void TestDataPlot::dataPointsShrinkAndGrow()
{
    Tab tab;
    tab.feed(1, 500);
    BoundedSpinBox* box = tab.view->plot_controls->data_points_box;
    // Shrinking to 10 trims every buffer at once. The Vsense 2 buffer keeps 491 to 500, scaled by
    // 0.25.
    box->setValue(10);
    QCOMPARE(tab.presenter->dataLength(), 10);
    QCOMPARE(tab.presenter->buffer(DataPlotPresenter::Vsense2Voltage).values(), range(491, 500, 0.25));
    QVERIFY(tab.drawn());
    QCOMPARE(values(tab.view->smu_1_voltage), range(491, 500));
    // The x axis is fixed at 0 to the data length, here 0 to 10.
    const QCPRange fixed = tab.view->data_plot->current_plot->xAxis->range();
    QCOMPARE(fixed.lower, 0.0);
    QCOMPARE(fixed.upper, 10.0);

    box->setValue(500);
    // Growing back to 500 does not restore the dropped samples, so 10 remain.
    QCOMPARE(tab.presenter->sampleCount(), 10);
    tab.feed(501, 520);
    // The 20 new samples are appended after the 10 kept ones, giving 491 to 520.
    QCOMPARE(tab.presenter->buffer(DataPlotPresenter::Smu1Voltage).values(), range(491, 520));
    QVERIFY(tab.drawn());
    // The axis spans the full new length of 500 even though only 30 samples are held.
    QCOMPARE(tab.view->data_plot->voltage_plot->xAxis->range().upper, 500.0);

    // Typed numbers outside the box's range end at its limits.
    box->setValue(5);
    // 5 is below the minimum and ends at 10. 100000 ends at the maximum of 9999.
    QCOMPARE(tab.presenter->dataLength(), 10);
    box->setValue(100000);
    QCOMPARE(tab.presenter->dataLength(), 9999);
}

void TestDataPlot::pauseDropsSamplesAndContinues()
{
    Tab tab;
    CheckableControlButton* pause = tab.view->plot_controls->play_pause_button;
    QCOMPARE(pause->toolTip(), QStringLiteral("Pause updating the plot."));
    tab.feed(1, 5);
    // Pausing swaps the tooltip, the status tip and the glyph over to their resume forms.
    QTest::mouseClick(pause, Qt::LeftButton);
    QVERIFY(tab.presenter->paused());
    QCOMPARE(pause->toolTip(), QStringLiteral("Resume updating the plot."));
    QCOMPARE(pause->statusTip(), QStringLiteral("Resume updating the plot."));
    QCOMPARE(pause->glyph(), QStringLiteral("mdi6.play"));
    tab.feed(6, 9);
    // Samples 6 to 9 arrive while paused and are dropped rather than queued, so the count stays at
    // 5.
    QCOMPARE(tab.presenter->sampleCount(), 5);
    QTest::mouseClick(pause, Qt::LeftButton);
    QVERIFY(!tab.presenter->paused());
    QCOMPARE(pause->toolTip(), QStringLiteral("Pause updating the plot."));
    tab.feed(10, 11);
    QVERIFY(tab.drawn());
    // After resuming, samples 10 and 11 follow sample 5 directly. Their values are 5.0 and 5.5,
    // with no placeholder for the dropped ones.
    QCOMPARE(values(tab.view->vsense_1_voltage), (QList<double>{0.5, 1.0, 1.5, 2.0, 2.5, 5.0, 5.5}));
}

void TestDataPlot::hiddenCurveKeepsFilling()
{
    Tab tab;
    tab.feed(1, 3);
    ToggleSwitch* current = tab.view->smu_2_legend->current_switch;
    // Turning off the SMU 2 current switch hides that curve alone, and SMU 2 voltage stays
    // visible.
    QTest::mouseClick(current, Qt::LeftButton);
    QVERIFY(!tab.view->smu_2_current->visible());
    QVERIFY(tab.view->smu_2_voltage->visible());
    // Samples 4 to 6 arrive while the curve is hidden. Samples 7 and 8 arrive while paused and are
    // dropped.
    tab.feed(4, 6);
    QTest::mouseClick(tab.view->plot_controls->play_pause_button, Qt::LeftButton);
    tab.feed(7, 8);
    QTest::mouseClick(tab.view->plot_controls->play_pause_button, Qt::LeftButton);
    current->click();
    QVERIFY(tab.view->smu_2_current->visible());
    QVERIFY(tab.drawn());
    // Showing the curve again reveals samples 1 to 6. Hiding a curve therefore kept filling it,
    // while pausing dropped samples.
    QCOMPARE(values(tab.view->smu_2_current), range(1, 6, -1e-6));

    // The Vsense switches hide their own curve and no other.
    tab.view->vsense_2_legend->voltage_switch->click();
    QVERIFY(!tab.view->vsense_2_voltage->visible());
    QVERIFY(tab.view->vsense_1_voltage->visible());
}

void TestDataPlot::gridButtonSwitchesBothPlots()
{
    Tab tab;
    CheckableControlButton* grid = tab.view->plot_controls->grid_button;
    // The grid starts on, and the button shows the grid glyph.
    QVERIFY(grid->isChecked());
    QCOMPARE(grid->glyph(), QStringLiteral("mdi6.grid"));
    // One click turns off both the x and y grids on both plots.
    grid->click();
    for (SingleYPlot* plot : {tab.view->data_plot->voltage_plot, tab.view->data_plot->current_plot}) {
        QVERIFY(!plot->xGridShown());
        QVERIFY(!plot->yGridShown());
    }
    grid->click();
    for (SingleYPlot* plot : {tab.view->data_plot->voltage_plot, tab.view->data_plot->current_plot}) {
        QVERIFY(plot->xGridShown());
        QVERIFY(plot->yGridShown());
        // Turning the grid back on restores the default alpha on each plot.
        QCOMPARE(plot->gridAlpha(), SingleYPlot::DEFAULT_GRID_ALPHA);
    }
}

// Each row gives the answer to the clear question and how many of the 7 samples should remain.
void TestDataPlot::clearAsksFirst_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("left");
    QTest::newRow("yes empties") << true << 0;
    QTest::newRow("no keeps") << false << 7;
}

void TestDataPlot::clearAsksFirst()
{
    QFETCH(bool, answer);
    QFETCH(int, left);
    Tab tab;
    tab.feed(1, 7);
    QVERIFY(tab.drawn());
    tab.dialogs->yes = answer;
    tab.view->plot_controls->clear_button->click();
    // Exactly one question is recorded, however it is answered.
    QCOMPARE(tab.dialogs->asked, QStringList{"Clear Data: Are you sure you want to clear the data?"});
    QCOMPARE(tab.presenter->sampleCount(), left);
    // The curve only empties on the next frame, so this comparison retries. Vsense 2 is checked
    // without waiting, so it must have been updated in the same pass.
    QTRY_COMPARE(tab.view->smu_1_voltage->dataCount(), left);
    QCOMPARE(tab.view->vsense_2_voltage->dataCount(), left);
}

void TestDataPlot::saveNothing()
{
    Tab tab;
    // With empty buffers no save dialog opens, and a message is emitted instead.
    tab.view->plot_controls->save_button->click();
    QCOMPARE(tab.dialogs->count(QStringLiteral("save:")), 0);
    QCOMPARE(tab.lastMessage(), QStringLiteral("No data to save"));
}

void TestDataPlot::saveCancelled()
{
    Tab tab;
    tab.feed(1, 2);
    // An empty answer stands for a cancelled dialog.
    tab.dialogs->saveAnswer = {};
    tab.view->plot_controls->save_button->click();
    QCOMPARE(tab.dialogs->count(QStringLiteral("save:")), 1);
    // Cancelling emits no message at all, neither success nor error.
    QCOMPARE(tab.messages.count(), 0);
}

void TestDataPlot::saveCsvReadBack()
{
    QTemporaryDir directory;
    Tab tab;
    // Before any save, the save directory is the home path.
    QCOMPARE(tab.presenter->saveDirectory(), QDir::homePath());
    models::AllSmuData first;
    // Fields that are not set come out as 0.0 in the saved file, as the last check of this test
    // shows.
    first.smu1 = {1.0, 2.5e-05};
    first.vs1 = 0.9998;
    tab.presenter->receiveData(first);
    // 600 samples in total, so the first sample and samples 2 to 100 fall out and the buffer holds
    // 101 to 600.
    tab.feed(2, 600);
    const QString path = directory.filePath(QStringLiteral("plot.csv"));
    tab.dialogs->saveAnswer = {path, QStringLiteral("CSV (Comma delimited) (*.csv)")};
    tab.view->plot_controls->save_button->click();
    QCOMPARE(tab.lastMessage(), QStringLiteral("Data saved to %1").arg(path));
    const QStringList lines = fileLines(path);
    // One header line plus the 500 held samples.
    QCOMPARE(lines.size(), 501);
    QCOMPARE(lines.first(),
             QStringLiteral("SMU 1 Voltage (V),SMU 1 Current (A),SMU 2 Voltage (V),SMU 2 Current (A),Vsense 1 "
                            "(V),Vsense 2 (V)"));
    // Every held sample, oldest first, read back to the same doubles.
    for (int row = 1; row <= 500; ++row) {
        const QStringList items = lines.at(row).split(QLatin1Char(','));
        QCOMPARE(items.size(), 6);
        // Row r of the file holds sample r + 100, because sample 101 is the oldest one kept.
        const models::AllSmuData expected = sample(row + 100);
        const QList<double> want{expected.smu1.voltage, expected.smu1.current, expected.smu2.voltage,
                                 expected.smu2.current, expected.vs1,          expected.vs2};
        for (int column = 0; column < 6; ++column)
            QCOMPARE(items.at(column).toDouble(), want.at(column));
    }
    // Whole numbers keep a trailing ".0", and 1.01e-4 is written as 0.000101.
    QCOMPARE(lines.at(1), QStringLiteral("101.0,0.000101,-101.0,-0.000101,50.5,25.25"));
    // A successful save remembers the folder it wrote to.
    QCOMPARE(tab.presenter->saveDirectory(), directory.path());

    // The first line of a small save shows the number texts of the file format.
    tab.dialogs->yes = true;
    tab.presenter->clearData();
    tab.presenter->receiveData(first);
    tab.view->plot_controls->save_button->click();
    // The next save dialog opens in the remembered folder and offers both filters.
    QCOMPARE(tab.dialogs->asked.last(),
             QStringLiteral("save: Save Plot Data in %1 [CSV (Comma delimited) (*.csv);;Text "
                            "(Tab delimited) (*.txt)]")
                 .arg(directory.path()));
    // The same path is overwritten. 2.5e-05 keeps its exponent form, and the channels that were
    // not set are written as 0.0.
    QCOMPARE(fileLines(path).value(1), QStringLiteral("1.0,2.5e-05,0.0,0.0,0.9998,0.0"));
}

void TestDataPlot::saveFilterGivesExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("secondLine");
    // A name typed without an extension takes the chosen filter's extension and its separator.
    QTest::newRow("csv filter") << "data"
                                << "CSV (Comma delimited) (*.csv)"
                                << "data.csv"
                                << "1.0,1e-06,-1.0,-1e-06,0.5,0.25";
    QTest::newRow("txt filter") << "data"
                                << "Text (Tab delimited) (*.txt)"
                                << "data.txt"
                                << "1.0\t1e-06\t-1.0\t-1e-06\t0.5\t0.25";
    // An extension the user typed wins over the filter, so a CSV is written even with the text
    // filter chosen.
    QTest::newRow("typed extension kept") << "data.csv"
                                          << "Text (Tab delimited) (*.txt)"
                                          << "data.csv"
                                          << "1.0,1e-06,-1.0,-1e-06,0.5,0.25";
    // A dot in a folder name is not taken for an extension, so .txt is still added.
    QTest::newRow("dotted directory") << "run.2/data"
                                      << "Text (Tab delimited) (*.txt)"
                                      << "run.2/data.txt"
                                      << "1.0\t1e-06\t-1.0\t-1e-06\t0.5\t0.25";
}

void TestDataPlot::saveFilterGivesExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(QString, secondLine);
    QTemporaryDir directory;
    // Creates the folder that the dotted-directory row writes into.
    QVERIFY(QDir(directory.path()).mkdir(QStringLiteral("run.2")));
    Tab tab;
    tab.feed(1, 1);
    tab.dialogs->saveAnswer = {directory.filePath(typed), filter};
    tab.view->plot_controls->save_button->click();
    const QString path = directory.filePath(written);
    QCOMPARE(tab.lastMessage(), QStringLiteral("Data saved to %1").arg(path));
    QCOMPARE(fileLines(path).value(1), secondLine);
    // The path as typed exists only when it is also the written path, so no extra file without an
    // extension is left behind.
    QCOMPARE(QFile::exists(directory.filePath(typed)), typed == written);
}

void TestDataPlot::saveRefusedExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // Extensions other than .csv and .txt are refused, and the message names the extension.
    QTest::newRow("dat") << "data.dat"
                         << "Invalid file type: .dat.";
    // Matching is case sensitive, so .CSV is refused as well.
    QTest::newRow("upper case") << "data.CSV"
                                << "Invalid file type: .CSV.";
}

void TestDataPlot::saveRefusedExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QTemporaryDir directory;
    Tab tab;
    tab.feed(1, 3);
    tab.dialogs->saveAnswer = {directory.filePath(typed), QStringLiteral("CSV (Comma delimited) (*.csv)")};
    tab.view->plot_controls->save_button->click();
    QCOMPARE(tab.lastMessage(), message);
    // A refused save writes nothing, not even a hidden file.
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // Refusing a save leaves the buffers untouched.
    QCOMPARE(tab.presenter->sampleCount(), 3);
}

void TestDataPlot::saveUnwritableLocation()
{
    QTemporaryDir directory;
    Tab tab;
    tab.feed(1, 3);
    // The subfolder does not exist, and the save does not create it.
    const QString path = directory.filePath(QStringLiteral("missing/plot.csv"));
    tab.dialogs->saveAnswer = {path, QStringLiteral("CSV (Comma delimited) (*.csv)")};
    tab.view->plot_controls->save_button->click();
    // The failure message names the full path. The data is kept, so the user can try again.
    QCOMPARE(tab.lastMessage(), QStringLiteral("Error saving data to %1").arg(path));
    QCOMPARE(tab.presenter->sampleCount(), 3);
}

void TestDataPlot::connectLoadsLegends_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QString>("largest");
    // Firmware 2.4.0 selects the range list whose largest entry is 200 mA.
    QTest::newRow("2.4.0 new list") << "2.4.0"
                                    << "200 mA";
    QTest::newRow("2.3.9 old list") << "2.3.9"
                                    << "150 mA";
    // A firmware string that cannot be read gets the same list as older firmware.
    QTest::newRow("unreadable old list") << "x"
                                         << "150 mA";
}

void TestDataPlot::connectLoadsLegends()
{
    QFETCH(QString, firmware);
    QFETCH(QString, largest);
    Tab tab;
    SmuLegendView* smu1 = tab.view->smu_1_legend;
    SmuLegendView* smu2 = tab.view->smu_2_legend;
    // Before connecting, the controls that drive the unit are disabled, but the switches that show
    // or hide curves are not.
    QVERIFY(!smu1->power_button->isEnabled());
    QVERIFY(!smu1->voltage_spinbox->isEnabled());
    QVERIFY(!tab.view->vsense_2_legend->power_button->isEnabled());
    QVERIFY(smu1->voltage_switch->isEnabled());

    QSignalSpy rangeChanges(smu1->i_range_box, &QComboBox::currentIndexChanged);
    tab.presenter->smuConnected(properties(QStringLiteral("full"), firmware));
    // The connected unit fills each range box with five entries.
    QCOMPARE(smu1->i_range_box->count(), 5);
    QCOMPARE(smu1->i_range_box->itemText(0), largest);
    QCOMPARE(smu2->i_range_box->itemText(0), largest);
    QCOMPARE(smu1->i_range_box->currentIndex(), 2);
    QCOMPARE(smu1->i_range_box->currentText(), QStringLiteral("2000 \u03BCA"));
    QCOMPARE(smu2->i_range_box->currentIndex(), 4);
    // Refilling the list announces only the range the unit is on.
    QCOMPARE(rangeChanges.count(), 1);
    QCOMPARE(smu1->voltage_spinbox->value(), 1.25);
    QCOMPARE(smu2->voltage_spinbox->value(), -2.5);
    QVERIFY(smu1->power_button->isChecked());
    QVERIFY(!smu2->power_button->isChecked());
    QVERIFY(tab.view->vsense_1_legend->power_button->isChecked());
    // After connecting, every power button, voltage box and range box is enabled.
    for (QWidget* control : QList<QWidget*>{
             smu1->power_button, smu1->voltage_spinbox, smu1->i_range_box, smu2->power_button, smu2->voltage_spinbox,
             smu2->i_range_box, tab.view->vsense_1_legend->power_button, tab.view->vsense_2_legend->power_button})
        QVERIFY(control->isEnabled());

    // What the control panel presenter mirrors from the front panel.
    smu2->toggleSmu(true);
    smu2->changeVoltage(3.5);
    smu2->changeIRange(1);
    tab.view->vsense_2_legend->toggleVsense(true);
    QVERIFY(smu2->power_button->isChecked());
    QCOMPARE(smu2->voltage_spinbox->value(), 3.5);
    QCOMPARE(smu2->i_range_box->currentIndex(), 1);
    QVERIFY(tab.view->vsense_2_legend->power_button->isChecked());
    // Index 9 is beyond the five entries and ends at the last index, 4.
    smu2->changeIRange(9);
    QCOMPARE(smu2->i_range_box->currentIndex(), 4);
}

void TestDataPlot::halfBoardHidesSecondChannelsAndSavesZeros()
{
    QTemporaryDir directory;
    Tab tab;
    tab.presenter->smuConnected(properties(QStringLiteral("half")));
    SmuLegendView* smu2 = tab.view->smu_2_legend;
    VsenseLegendView* vs2 = tab.view->vsense_2_legend;
    // On a half board the second channel's curve switches are both disabled and unchecked.
    for (QAbstractButton* toggle :
         QList<QAbstractButton*>{smu2->voltage_switch, smu2->current_switch, vs2->voltage_switch}) {
        QVERIFY(!toggle->isEnabled());
        QVERIFY(!toggle->isChecked());
    }
    QVERIFY(!smu2->power_button->isEnabled());
    QVERIFY(!vs2->power_button->isEnabled());
    QVERIFY(!tab.view->smu_2_voltage->visible());
    QVERIFY(!tab.view->smu_2_current->visible());
    QVERIFY(!tab.view->vsense_2_voltage->visible());
    // The first channel stays usable on a half board.
    QVERIFY(tab.view->smu_1_legend->power_button->isEnabled());

    // Enabling again (after an IV sweep) leaves the absent channels disabled.
    tab.view->setEnabled(true);
    // Enabling the whole view does not enable the absent channels again.
    QVERIFY(!smu2->voltage_spinbox->isEnabled());
    QVERIFY(!vs2->power_button->isEnabled());

    // Only SMU 1 and Vsense 1 are set here. Every other field keeps its default.
    for (int n = 1; n <= 3; ++n) {
        models::AllSmuData data;
        data.smu1 = {n * 1.0, n * 1e-3};
        data.vs1 = n * 2.0;
        tab.presenter->receiveData(data);
    }
    // The absent channel is still buffered, as zeros, so every row keeps six columns.
    QCOMPARE(tab.presenter->buffer(DataPlotPresenter::Smu2Current).values(), (QList<double>{0, 0, 0}));
    const QString path = directory.filePath(QStringLiteral("half.txt"));
    tab.dialogs->saveAnswer = {path, QStringLiteral("Text (Tab delimited) (*.txt)")};
    // Calling saveData directly goes through the same dialog and writer as the button.
    tab.presenter->saveData();
    // mid(1) skips the header. The text filter writes tab-separated rows with 0.0 for the absent
    // channels.
    QCOMPARE(fileLines(path).mid(1), (QStringList{"1.0\t0.001\t0.0\t0.0\t2.0\t0.0", "2.0\t0.002\t0.0\t0.0\t4.0\t0.0",
                                                  "3.0\t0.003\t0.0\t0.0\t6.0\t0.0"}));
}

void TestDataPlot::fullBoardAfterHalfLeavesSwitchesOff()
{
    Tab tab;
    // Connecting a half board and disconnecting it leaves its switches unchecked.
    tab.presenter->smuConnected(properties(QStringLiteral("half")));
    tab.presenter->smuDisconnected();
    tab.presenter->smuConnected(properties(QStringLiteral("full")));
    SmuLegendView* smu2 = tab.view->smu_2_legend;
    // A full board enables the switches again, but they stay unchecked and the curve stays hidden
    // until the user clicks.
    QVERIFY(smu2->voltage_switch->isEnabled());
    QVERIFY(!smu2->voltage_switch->isChecked());
    QVERIFY(smu2->power_button->isEnabled());
    QVERIFY(tab.view->vsense_2_legend->power_button->isEnabled());
    QVERIFY(!tab.view->smu_2_voltage->visible());
    smu2->voltage_switch->click();
    QVERIFY(tab.view->smu_2_voltage->visible());
}

void TestDataPlot::disconnectKeepsData()
{
    Tab tab;
    tab.presenter->smuConnected(properties(QStringLiteral("full")));
    tab.feed(1, 4);
    // Disconnecting disables the controls that drive the unit.
    tab.presenter->smuDisconnected();
    for (QWidget* control :
         QList<QWidget*>{tab.view->smu_1_legend->power_button, tab.view->smu_2_legend->voltage_spinbox,
                         tab.view->smu_1_legend->i_range_box, tab.view->vsense_2_legend->power_button})
        QVERIFY(!control->isEnabled());
    // Switches that show curves, and the save button, stay usable, so data taken earlier can still
    // be viewed and saved.
    QVERIFY(tab.view->smu_1_legend->voltage_switch->isEnabled());
    QVERIFY(tab.view->plot_controls->save_button->isEnabled());
    // The buffers survive the disconnect.
    QCOMPARE(tab.presenter->sampleCount(), 4);
}

void TestDataPlot::themeRecoloursWithoutTouchingData()
{
    Tab tab;
    tab.feed(1, 50);
    QVERIFY(tab.drawn());
    const QList<double> before = values(tab.view->smu_2_current);

    // The application palette is switched first. updateTheme then reads it and is told the theme's
    // name.
    applyLightTheme(*qApp);
    tab.presenter->updateTheme(QStringLiteral("light"));
    const QPalette light = QGuiApplication::palette();
    QCOMPARE(tab.view->smu_1_voltage->pen().color(), QColor("#39499c"));
    // Both SMU 1 curves share one colour. Voltage and current are told apart by the plot they sit
    // in, not by colour.
    QCOMPARE(tab.view->smu_1_current->pen().color(), QColor("#39499c"));
    QCOMPARE(tab.view->vsense_2_voltage->pen().color(), QColor("#A5113F"));
    QCOMPARE(tab.view->smu_2_current->pen().widthF(), 3.0);
    QCOMPARE(tab.view->smu_1_legend->lineColour(), QColor("#39499c"));
    QCOMPARE(tab.view->vsense_1_legend->lineColour(), QColor("#06845C"));
    QCOMPARE(tab.view->smu_1_legend->power_button->theme(), QStringLiteral("light"));
    SingleYPlot* plot = tab.view->data_plot->current_plot;
    // Plot colours follow palette roles: the background uses Light and the axes and view box use
    // Shadow.
    QCOMPARE(plot->backgroundColour(), light.color(QPalette::Light));
    QCOMPARE(plot->yAxis->basePen().color(), light.color(QPalette::Shadow));
    QCOMPARE(plot->xAxis2->tickLabelColor(), light.color(QPalette::Shadow));
    QCOMPARE(plot->viewBoxBorder().color(), light.color(QPalette::Shadow));
    QCOMPARE(plot->viewBoxBorder().widthF(), 2.0);
    // The icon is compared as a 32-pixel image against the same glyph drawn in the ButtonText
    // colour.
    QCOMPARE(tab.view->plot_controls->save_button->icon().pixmap(32).toImage(),
             icons::icon(QStringLiteral("mdi6.content-save"), light.color(QPalette::ButtonText)).pixmap(32).toImage());
    // Recolouring leaves every curve's values and the sample count as they were.
    QCOMPARE(values(tab.view->smu_2_current), before);
    QCOMPARE(tab.presenter->sampleCount(), 50);

    // Switching back to dark checks the dark colours and restores the theme for later tests.
    applyDarkTheme(*qApp);
    tab.presenter->updateTheme(QStringLiteral("dark"));
    const QPalette dark = QGuiApplication::palette();
    QCOMPARE(tab.view->smu_1_voltage->pen().color(), QColor("#418FDE"));
    QCOMPARE(tab.view->vsense_2_legend->lineColour(), QColor("#FF0000"));
    // In dark mode the background uses Dark and the axes use BrightText.
    QCOMPARE(plot->backgroundColour(), dark.color(QPalette::Dark));
    QCOMPARE(plot->yAxis->basePen().color(), dark.color(QPalette::BrightText));
    QCOMPARE(values(tab.view->smu_2_current), before);
}

void TestDataPlot::settingsRoundTrip_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    // With nothing stored, the default of 500 is used.
    QTest::newRow("nothing stored") << QVariant() << 500;
    QTest::newRow("1234") << QVariant(1234) << 1234;
    // Text holding a number is read as that number, while other text falls back to the default.
    QTest::newRow("text of a number") << QVariant(QStringLiteral("42")) << 42;
    QTest::newRow("not a number") << QVariant(QStringLiteral("lots")) << 500;
    // Stored values outside 10 to 9999 end at the nearer limit.
    QTest::newRow("too many") << QVariant(20000) << 9999;
    QTest::newRow("too few") << QVariant(-3) << 10;
}

void TestDataPlot::settingsRoundTrip()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    QTemporaryDir directory;
    const QString file = directory.filePath(QStringLiteral("settings.ini"));
    {
        // This settings object goes out of scope before the tab reads the file, so the stored
        // value has been written to it.
        QSettings settings(file, QSettings::IniFormat);
        if (stored.isValid())
            settings.setValue(QStringLiteral("presenters.DataPlotPresenter/data_length"), stored);
    }
    {
        QSettings settings(file, QSettings::IniFormat);
        Tab tab;
        // 700 samples are fed before the configuration is read, so the buffer is already full at
        // 500.
        tab.feed(1, 700);
        tab.presenter->readConfig(settings);
        QCOMPARE(tab.presenter->dataLength(), expected);
        QCOMPARE(tab.view->plot_controls->data_points_box->value(), expected);
        // A smaller length trims the buffer, while a larger one keeps the 500 samples already
        // held.
        QCOMPARE(tab.presenter->sampleCount(), std::min(expected, 500));
        // The value written back is the resolved one, so the file ends up holding the clamped or
        // default number rather than what was stored.
        tab.presenter->writeConfig(settings);
    }
    QSettings settings(file, QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("presenters.DataPlotPresenter/data_length")).toInt(), expected);
}

void TestDataPlot::controlsNamedAndReachable()
{
    Tab tab;
    tab.presenter->smuConnected(properties(QStringLiteral("full")));
    QCOMPARE(tab.view->data_plot->voltage_plot->accessibleName(), QStringLiteral("Voltage"));
    QCOMPARE(tab.view->data_plot->current_plot->accessibleName(), QStringLiteral("Current"));
    QCOMPARE(tab.view->smu_1_legend->voltage_switch->accessibleName(), QStringLiteral("SMU 1 Voltage"));
    QCOMPARE(tab.view->smu_2_legend->current_switch->accessibleName(), QStringLiteral("SMU 2 Current"));
    QCOMPARE(tab.view->vsense_2_legend->voltage_switch->accessibleName(), QStringLiteral("Vsense 2"));
    QCOMPARE(tab.view->smu_1_legend->power_button->accessibleName(), QStringLiteral("Turn SMU 1 on or off."));
    QCOMPARE(tab.view->vsense_1_legend->power_button->toolTip(), QStringLiteral("Toggle Vsense 1 on or off"));
    QCOMPARE(tab.view->plot_controls->data_points_box->accessibleName(), QStringLiteral("Data Points:"));
    QCOMPARE(tab.view->smu_1_legend->voltage_switch->toolTip(),
             QStringLiteral("Toggle whether to show SMU 1 voltage in the plot."));
    // The label carries the same status tip that the switch has as a tooltip, so hovering either
    // explains the switch.
    QCOMPARE(tab.view->smu_1_legend->voltage_label->statusTip(),
             QStringLiteral("Toggle whether to show SMU 1 voltage in the plot."));

    // Every control can take focus from the keyboard and says what it is.
    QList<QWidget*> focusable;
    for (QWidget* widget : tab.view->findChildren<QWidget*>()) {
        // Keeps widgets that take Tab focus and are visible in the view, leaving out labels.
        // Children of spin boxes and combo boxes are skipped, so each compound control counts
        // once.
        if (widget->focusPolicy() & Qt::TabFocus && widget->isVisibleTo(tab.view.get()) &&
            !qobject_cast<QLabel*>(widget) && widget->parentWidget() &&
            !widget->parentWidget()->inherits("QAbstractSpinBox") && !widget->parentWidget()->inherits("QComboBox"))
            focusable << widget;
    }
    // 21 widgets: the two plots, five controls in each SMU legend, two in each Vsense legend and
    // five in the plot controls.
    QCOMPARE(focusable.size(), 2 + 2 * 5 + 2 * 2 + 5);
    for (QWidget* widget : focusable)
        QVERIFY2(!widget->accessibleName().isEmpty(), widget->metaObject()->className());

    // Tab walks through every one of them.
    tab.view->show();
    tab.view->activateWindow();
    // Keyboard focus only moves in an active window, so the test waits for activation before
    // pressing Tab.
    QVERIFY(QTest::qWaitForWindowActive(tab.view.get()));
    tab.view->data_plot->voltage_plot->setFocus(Qt::TabFocusReason);
    QSet<QWidget*> reached;
    // Presses Tab at most twice as many times as there are widgets, which is enough for one full
    // cycle. The loop stops early if nothing has focus.
    for (int step = 0; step < 2 * focusable.size() && QApplication::focusWidget(); ++step) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // A widget counts as reached if it, or the widget it passes focus to, ever had focus.
    for (QWidget* widget : focusable)
        QVERIFY2(reached.contains(widget) || reached.contains(widget->focusProxy()),
                 qPrintable(widget->accessibleName() + QStringLiteral(" not reached; focus started on ") +
                            (reached.isEmpty() ? QStringLiteral("nothing") : QString())));
}

// QTEST_MAIN creates the application and runs every private slot in declaration order. The moc
// include is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestDataPlot)
#include "test_data_plot.moc"

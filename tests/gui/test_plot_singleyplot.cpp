// SingleYPlot: titles, units and fonts, the frame and grid, colours, the context menu, axes
// that follow the data, the pointer reports and redraws merged to display rate.
#include "KelvraPlotWidgets/FastLineGraph.h"
#include "KelvraPlotWidgets/PlotContextMenu.h"
#include "KelvraPlotWidgets/SiAxisTicker.h"
#include "KelvraPlotWidgets/SingleYPlot.h"
#include "KelvraPlotWidgets/UnitAxisLabel.h"
#include "util/Failures.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Builds a plot with the family list "Open Sans, Arial", title size 14, tick size 12 and the given
// menu flag, sizes it to 600x400 and shows it. It then waits until the window is exposed, so that
// the axis rectangle, the pixel-to-coordinate mapping and the pixmap grabs used by the tests come
// from real geometry. If exposure times out it only warns, and the later pixel checks fail
// instead.
std::unique_ptr<SingleYPlot> shownPlot(const QString& xLabel, const QString& xUnit, const QString& yLabel,
                                       const QString& yUnit, bool menu = false)
{
    auto plot =
        std::make_unique<SingleYPlot>(xLabel, xUnit, yLabel, yUnit, QStringLiteral("Open Sans, Arial"), 14, 12, menu);
    plot->resize(600, 400);
    plot->show();
    if (!QTest::qWaitForWindowExposed(plot.get()))
        qWarning("plot window not exposed");
    return plot;
}

// Delivers the event synchronously with sendEvent, so the widget's handlers have already run when
// this returns and no event loop turn is needed. `button` is the button that changed and `buttons`
// is the state after the change. For example, a left press passes LeftButton for both, while the
// release passes LeftButton and NoButton. The global position is mapped from the same local point,
// so both agree.
void sendMouse(QWidget* widget, QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Collects the texts of the non-separator actions in menu order, so that menu layout checks ignore
// separators.
QStringList actionTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}

}  // namespace

// Each private slot runs as one test. A slot with a `_data` companion runs once for every row that
// the companion adds, and its QFETCH calls read that row's columns by name.
class TestPlotSingleYPlot : public QObject {
    Q_OBJECT

private slots:
    void prefixes_data();
    void prefixes();
    void axisTitles_data();
    void axisTitles();
    void tickLabelsAreScaled();
    void fontsFrameAndGrid();
    void axisColoursAndGrid();
    void unknownAxisNameFails();
    void backgroundAndBorder();
    void gridSwitchKeepsOpacity();
    void rightClick_data();
    void rightClick();
    void menuOffersViewMenuOnly();
    void mouseModes();
    void zoomModeZoomsToTheDraggedRectangle();
    void axesFollowTheData();
    void fixedXRangeKeepsYFollowing();
    void panningStopsFollowingUntilViewAll();
    void hiddenCurvesAreLeftOutOfTheFit();
    void removedCurvesAreDeleted();
    void pointerInside();
    void pointerOutside_data();
    void pointerOutside();
    void pointerReportsAreRateLimited();
    void replotRequestsAreMerged();
    void replotsKeepToDisplayRate();
};

// Each row gives a value, the factor that turns it into the shown number, and the prefix symbol.
// Values of 1000 and above are scaled down (1000 → ×1e-3, "k"), and values below 1 are scaled up
// (0.5 → ×1e3, "m"). The boundary 999 stays unscaled. Zero, values beyond the largest prefix and
// infinity all get factor 1 and no symbol.
void TestPlotSingleYPlot::prefixes_data()
{
    QTest::addColumn<double>("magnitude");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("symbol");
    QTest::newRow("zero") << 0.0 << 1.0 << "";
    QTest::newRow("one") << 1.0 << 1.0 << "";
    QTest::newRow("just below a thousand") << 999.0 << 1.0 << "";
    QTest::newRow("kilo") << 1000.0 << 1e-3 << "k";
    QTest::newRow("milli at 0.5") << 0.5 << 1e3 << "m";
    QTest::newRow("milli at 0.001") << 0.001 << 1e3 << "m";
    // The micro symbol expected here is the Greek small mu, U+03BC, not the micro sign U+00B5 that
    // the reading-format tests expect.
    QTest::newRow("micro") << 2.5e-5 << 1e6 << "\u03bc";
    QTest::newRow("nano") << 3e-9 << 1e9 << "n";
    QTest::newRow("negative values use their size") << -0.02 << 1e3 << "m";
    QTest::newRow("mega") << 4.2e6 << 1e-6 << "M";
    QTest::newRow("beyond yotta stays unscaled") << 1e30 << 1.0 << "";
    QTest::newRow("infinity stays unscaled") << qInf() << 1.0 << "";
}

void TestPlotSingleYPlot::prefixes()
{
    QFETCH(double, magnitude);
    QFETCH(double, scale);
    QFETCH(QString, symbol);
    const SiAxisTicker::Prefix prefix = SiAxisTicker::prefixFor(magnitude);
    // A relative comparison is used because the expected factors run from 1e-6 to 1e9. On failure
    // the message prints the factor that was actually returned.
    QVERIFY2(qFuzzyCompare(prefix.scale, scale), qPrintable(QString::number(prefix.scale)));
    QCOMPARE(prefix.symbol, symbol);
}

// The y title is built as "label (prefix+unit)", with the prefix taken from the y range; for
// example, an upper bound of 0.15 A gives "mA". The x range of 0..5 needs no prefix, so the bottom
// titles show the bare unit. A label without a unit drops the brackets, a unit without a label
// keeps only "(unit)", and an empty pair gives an empty title.
void TestPlotSingleYPlot::axisTitles_data()
{
    QTest::addColumn<QString>("xLabel");
    QTest::addColumn<QString>("xUnit");
    QTest::addColumn<QString>("yLabel");
    QTest::addColumn<QString>("yUnit");
    QTest::addColumn<double>("yUpper");
    QTest::addColumn<QString>("bottomTitle");
    QTest::addColumn<QString>("leftTitle");
    QTest::newRow("data plot: no bottom title") << ""
                                                << ""
                                                << "Voltage"
                                                << "V" << 5.0 << ""
                                                << "Voltage (V)";
    QTest::newRow("milliamperes") << ""
                                  << ""
                                  << "Current"
                                  << "A" << 0.15 << ""
                                  << "Current (mA)";
    QTest::newRow("microamperes") << ""
                                  << ""
                                  << "Current"
                                  << "A" << 2e-5 << ""
                                  << "Current (\u03bcA)";
    QTest::newRow("IV plot") << "Voltage"
                             << "V"
                             << "Current"
                             << "A" << 0.002 << "Voltage (V)"
                             << "Current (mA)";
    QTest::newRow("title without unit") << "Sample"
                                        << ""
                                        << "Level"
                                        << "" << 0.002 << "Sample"
                                        << "Level";
    QTest::newRow("unit without title") << ""
                                        << "s"
                                        << ""
                                        << "V" << 2000.0 << "(s)"
                                        << "(kV)";
}

void TestPlotSingleYPlot::axisTitles()
{
    QFETCH(QString, xLabel);
    QFETCH(QString, xUnit);
    QFETCH(QString, yLabel);
    QFETCH(QString, yUnit);
    QFETCH(double, yUpper);
    QFETCH(QString, bottomTitle);
    QFETCH(QString, leftTitle);
    // The plot is never shown or replotted here, so the titles must already follow from the
    // setYRange call alone.
    SingleYPlot plot(xLabel, xUnit, yLabel, yUnit);
    plot.setXRange(0, 5);
    plot.setYRange(0, yUpper);
    QCOMPARE(plot.xAxis->label(), bottomTitle);
    QCOMPARE(plot.yAxis->label(), leftTitle);
}

// With y spanning 0..0.15 A, the ticks are printed in mA, so the 0.1 A tick reads "100". The
// replot is needed because the tick vectors and their labels are computed while drawing.
void TestPlotSingleYPlot::tickLabelsAreScaled()
{
    auto plot = shownPlot(QString(), QString(), QStringLiteral("Current"), QStringLiteral("A"));
    plot->setXRange(0, 10);
    plot->setYRange(0, 0.15);
    plot->replot();
    const QVector<QString> labels = plot->yAxis->tickVectorLabels();
    QVERIFY(!labels.isEmpty());
    // On failure, the message lists every computed tick label.
    QVERIFY2(labels.contains(QStringLiteral("100")), qPrintable(QStringList(labels.begin(), labels.end()).join(' ')));
    QCOMPARE(plot->yAxis->label(), QStringLiteral("Current (mA)"));
    // The unscaled axis keeps its values.
    QVERIFY(plot->xAxis->tickVectorLabels().contains(QStringLiteral("10")));
}

void TestPlotSingleYPlot::fontsFrameAndGrid()
{
    // Passes title size 16 and tick size 11 to check that the constructor's sizes reach both fonts
    // on the bottom and left axes. It also checks that the family string is split into an ordered
    // family list.
    SingleYPlot plot(QStringLiteral("Voltage"), QStringLiteral("V"), QStringLiteral("Current"), QStringLiteral("A"),
                     QStringLiteral("Open Sans, Arial"), 16, 11);
    const QStringList families{QStringLiteral("Open Sans"), QStringLiteral("Arial")};
    for (QCPAxis* axis : {plot.xAxis, plot.yAxis}) {
        QCOMPARE(axis->labelFont().families(), families);
        QCOMPARE(axis->labelFont().pointSize(), 16);
        QCOMPARE(axis->tickLabelFont().families(), families);
        QCOMPARE(axis->tickLabelFont().pointSize(), 11);
        QCOMPARE(axis->tickLabelPadding(), 5);
        QVERIFY(axis->tickLabels());
        QVERIFY(axis->grid()->visible());
        // The grid defaults to 0.2 opacity, and the tolerance absorbs the 8-bit rounding of the
        // alpha channel.
        QVERIFY(qAbs(axis->grid()->pen().color().alphaF() - 0.2) < 1e-3);
    }
    // The top and right axes close the box, without values and without grids of their own.
    for (QCPAxis* axis : {plot.xAxis2, plot.yAxis2}) {
        QVERIFY(axis->visible());
        QVERIFY(!axis->tickLabels());
        QVERIFY(!axis->grid()->visible());
    }
    QCOMPARE(plot.gridAlpha(), 0.2);
    QVERIFY(!plot.legend->visible());
}

// The four names "left", "right", "top" and "bottom" must between them reach every axis of the
// axis rectangle. The pen sets both the base line and the ticks, and the text colour sets both the
// title and the tick labels.
void TestPlotSingleYPlot::axisColoursAndGrid()
{
    SingleYPlot plot;
    const QColor white(255, 255, 255);
    const QColor shadow(0x15, 0x16, 0x17);
    for (const char* name : {"left", "right", "top", "bottom"}) {
        plot.setAxisPen(QLatin1String(name), white);
        plot.setAxisTextColour(QLatin1String(name), shadow);
    }
    for (QCPAxis* axis : plot.axisRect()->axes()) {
        QCOMPARE(axis->basePen().color(), white);
        QCOMPARE(axis->tickPen().color(), white);
        QCOMPARE(axis->labelColor(), shadow);
        QCOMPARE(axis->tickLabelColor(), shadow);
    }
    // The grid is drawn in its axis's colour at the grid opacity.
    QColor grid = plot.yAxis->grid()->pen().color();
    // The grid took its colour from the white pen (red 255) but kept its own alpha. setGridAlpha
    // then changes only the opacity.
    QCOMPARE(grid.red(), 255);
    QVERIFY(qAbs(grid.alphaF() - 0.2) < 1e-3);
    plot.setGridAlpha(0.5);
    grid = plot.xAxis->grid()->pen().color();
    QVERIFY(qAbs(grid.alphaF() - 0.5) < 1e-3);
}

// An unknown name must throw util::BadArgument with the message "Invalid axis: <name>" before any
// pen changes. QFAIL is reached only if no exception was thrown.
void TestPlotSingleYPlot::unknownAxisNameFails()
{
    SingleYPlot plot;
    const QColor before = plot.yAxis->basePen().color();
    try {
        plot.setAxisPen(QStringLiteral("middle"), Qt::red);
        QFAIL("no failure for an unknown axis");
    } catch (const util::BadArgument& failure) {
        QCOMPARE(failure.message(), QStringLiteral("Invalid axis: middle"));
    }
    QCOMPARE(plot.yAxis->basePen().color(), before);
}

// The red border is set 2 px wide so that it covers the edge pixels of the axis rectangle that are
// sampled below. Pixel (2,2) lies in the widget margin, outside that rectangle, so it shows the
// background colour. The loose channel thresholds allow for antialiasing on the edge.
void TestPlotSingleYPlot::backgroundAndBorder()
{
    auto plot = shownPlot(QString(), QString(), QStringLiteral("Voltage"), QStringLiteral("V"));
    plot->setBackgroundColour(QColor(0x2A, 0x2B, 0x2D));
    plot->setViewBoxBorder(QColor(255, 0, 0));
    QCOMPARE(plot->viewBoxBorder().widthF(), 2.0);
    plot->replot();
    const QImage image = plot->toPixmap().toImage();
    const QRect area = plot->axisRect()->rect();
    // Background outside the plot area, the red frame on its edge.
    QCOMPARE(image.pixelColor(2, 2), QColor(0x2A, 0x2B, 0x2D));
    const QColor onEdge = image.pixelColor(area.center().x(), area.top());
    QVERIFY2(onEdge.red() > 200 && onEdge.green() < 60, qPrintable(onEdge.name()));
    const QColor onLeftEdge = image.pixelColor(area.left(), area.center().y());
    QVERIFY2(onLeftEdge.red() > 200 && onLeftEdge.green() < 60, qPrintable(onLeftEdge.name()));
}

// showGrid takes separate x and y switches. Switching a grid off and on again must bring it back
// at the 0.2 opacity, not at some hidden state.
void TestPlotSingleYPlot::gridSwitchKeepsOpacity()
{
    SingleYPlot plot;
    plot.showGrid(false, false);
    QVERIFY(!plot.xGridShown());
    QVERIFY(!plot.yGridShown());
    plot.showGrid(true, false);
    QVERIFY(plot.xGridShown());
    QVERIFY(!plot.yGridShown());
    plot.showGrid(true, true);
    QVERIFY(qAbs(plot.xAxis->grid()->pen().color().alphaF() - 0.2) < 1e-3);
    QVERIFY(qAbs(plot.yAxis->grid()->pen().color().alphaF() - 0.2) < 1e-3);
}

// `atConstruction` is passed to the constructor and `later` to setMenuEnabled, so only the later
// value decides `opens`. For example, the row "turned off afterwards" builds with true, then
// disables the menu, and expects no popup.
void TestPlotSingleYPlot::rightClick_data()
{
    QTest::addColumn<bool>("atConstruction");
    QTest::addColumn<bool>("later");
    QTest::addColumn<bool>("opens");
    QTest::newRow("off by default") << false << false << false;
    QTest::newRow("on at construction") << true << true << true;
    QTest::newRow("turned on afterwards") << false << true << true;
    QTest::newRow("turned off afterwards") << true << false << false;
}

void TestPlotSingleYPlot::rightClick()
{
    QFETCH(bool, atConstruction);
    QFETCH(bool, later);
    QFETCH(bool, opens);
    auto plot = shownPlot(QString(), QString(), QStringLiteral("Voltage"), QStringLiteral("V"), atConstruction);
    QCOMPARE(plot->menuEnabled(), atConstruction);
    plot->setMenuEnabled(later);
    const QPoint centre = plot->axisRect()->rect().center();
    // The context menu event is sent at the centre of the plot area, with the mouse as its reason.
    QContextMenuEvent event(QContextMenuEvent::Mouse, centre, plot->mapToGlobal(centre));
    QCoreApplication::sendEvent(plot.get(), &event);
    // The event is accepted whether or not the menu is enabled.
    QVERIFY(event.isAccepted());
    if (opens) {
        // QTRY is used because the popup may appear only after the event loop turns. Closing it
        // keeps an open popup from leaking into the next row.
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(plot->contextMenu()));
        plot->contextMenu()->close();
    } else {
        // Runs pending events first, so that a popup shown later in the loop would still be
        // caught.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QVERIFY(!plot->contextMenu()->isVisible());
    }
}

// The submenus are read by raw index from actions(), which includes separators. Because of this,
// any separator placed before "Export" would shift the indices and break these checks.
void TestPlotSingleYPlot::menuOffersViewMenuOnly()
{
    SingleYPlot plot(QString(), QString(), QStringLiteral("Voltage"), QStringLiteral("V"), QStringLiteral("Arial"), 14,
                     12, true);
    const PlotContextMenu* menu = plot.contextMenu();
    QCOMPARE(actionTexts(menu), (QStringList{"View All", "Mouse Mode", "Export"}));
    QCOMPARE(actionTexts(menu->actions().at(1)->menu()), (QStringList{"Pan", "Zoom"}));
    QCOMPARE(actionTexts(menu->actions().at(2)->menu()),
             (QStringList{"Image (PNG)...", "Document (PDF)...", "Vector Image (SVG)...", "Data (CSV)..."}));
}

// Pan is the default: there is no selection rectangle and range dragging is on. Triggering the
// zoom action, or calling setMouseMode from code, must update the mode, the selection rectangle
// mode and which of the two actions is checked. Only one of the two actions stays checked.
void TestPlotSingleYPlot::mouseModes()
{
    SingleYPlot plot(QString(), QString(), QString(), QString(), QStringLiteral("Arial"), 14, 12, true);
    QCOMPARE(plot.mouseMode(), SingleYPlot::MouseMode::Pan);
    QVERIFY(plot.contextMenu()->panAction()->isChecked());
    QCOMPARE(plot.selectionRectMode(), QCP::srmNone);
    QVERIFY(plot.interactions().testFlag(QCP::iRangeDrag));

    plot.contextMenu()->zoomAction()->trigger();
    QCOMPARE(plot.mouseMode(), SingleYPlot::MouseMode::Zoom);
    QCOMPARE(plot.selectionRectMode(), QCP::srmZoom);
    QVERIFY(plot.contextMenu()->zoomAction()->isChecked());
    QVERIFY(!plot.contextMenu()->panAction()->isChecked());

    plot.setMouseMode(SingleYPlot::MouseMode::Pan);
    QVERIFY(plot.contextMenu()->panAction()->isChecked());
    QCOMPARE(plot.selectionRectMode(), QCP::srmNone);
}

// The drag corners are computed from data points, so the dragged rectangle should map back to x
// 20..40 and y 2..8. The tolerances of 0.5 and 0.1 cover rounding to whole pixels.
void TestPlotSingleYPlot::zoomModeZoomsToTheDraggedRectangle()
{
    auto plot = shownPlot(QString(), QString(), QStringLiteral("Voltage"), QStringLiteral("V"));
    plot->setXRange(0, 100);
    plot->setYRange(0, 10);
    plot->replot();
    plot->setMouseMode(SingleYPlot::MouseMode::Zoom);
    const QPointF from(plot->xAxis->coordToPixel(20), plot->yAxis->coordToPixel(8));
    const QPointF to(plot->xAxis->coordToPixel(40), plot->yAxis->coordToPixel(2));

    // A right click opens the menu (or nothing); it never zooms.
    sendMouse(plot.get(), QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
    sendMouse(plot.get(), QEvent::MouseButtonRelease, from, Qt::RightButton, Qt::NoButton);
    // The x range is still exactly 0..100, which shows that the right-button press and release did
    // not start a zoom.
    QCOMPARE(plot->xAxis->range(), QCPRange(0, 100));

    sendMouse(plot.get(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(plot.get(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(plot.get(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QVERIFY2(qAbs(plot->xAxis->range().lower - 20) < 0.5 && qAbs(plot->xAxis->range().upper - 40) < 0.5,
             qPrintable(QStringLiteral("%1 %2").arg(plot->xAxis->range().lower).arg(plot->xAxis->range().upper)));
    QVERIFY(qAbs(plot->yAxis->range().lower - 2) < 0.1 && qAbs(plot->yAxis->range().upper - 8) < 0.1);
    // A zoom counts as a manual view, so the x axis stops following new data.
    QVERIFY(!plot->xFollowsData());
}

// A new curve makes both axes follow the data on replot. Here y spans 0..0.15, and the upper bound
// below 0.16 checks that the fit adds only a small margin. The 0.15 maximum also turns the y title
// into mA.
void TestPlotSingleYPlot::axesFollowTheData()
{
    auto plot = shownPlot(QString(), QString(), QStringLiteral("Current"), QStringLiteral("A"));
    FastLineGraph* curve = plot->addCurve(QPen(Qt::blue, 3));
    curve->setData({1, 2, 3, 4}, {0.0, 0.1, 0.05, 0.15});
    plot->replot();
    QVERIFY(plot->xFollowsData());
    QVERIFY(plot->yFollowsData());
    QVERIFY(plot->xAxis->range().contains(1) && plot->xAxis->range().contains(4));
    QVERIFY(plot->yAxis->range().contains(0) && plot->yAxis->range().contains(0.15));
    QVERIFY(plot->yAxis->range().upper < 0.16);
    QCOMPARE(plot->yAxis->label(), QStringLiteral("Current (mA)"));

    // Points added with addData extend the fitted ranges on the next replot, with no further range
    // calls.
    curve->addData(5, 2e-3);
    curve->addData(6, 0.9);
    plot->replot();
    QVERIFY(plot->xAxis->range().contains(6));
    QVERIFY(plot->yAxis->range().contains(0.9));

    // A single value still gets a range around it.
    curve->setData({1}, {0.004});
    plot->replot();
    QVERIFY(plot->yAxis->range().contains(0.004));
    QVERIFY(plot->yAxis->range().size() > 0);
}

// A fixed x range switches off only x following. Here the point (4, 7) widens y on replot while x
// stays at exactly 0..500.
void TestPlotSingleYPlot::fixedXRangeKeepsYFollowing()
{
    auto plot = shownPlot(QString(), QString(), QStringLiteral("Voltage"), QStringLiteral("V"));
    FastLineGraph* curve = plot->addCurve(QPen(Qt::blue, 3));
    curve->setData({1, 2, 3}, {1, 2, 3});
    plot->setXRange(0, 500);
    plot->replot();
    QCOMPARE(plot->xAxis->range(), QCPRange(0, 500));
    QVERIFY(!plot->xFollowsData());
    QVERIFY(plot->yFollowsData());
    curve->addData(4, 7);
    plot->replot();
    QCOMPARE(plot->xAxis->range(), QCPRange(0, 500));
    QVERIFY(plot->yAxis->range().contains(7));
}

// The default pan mode drags both axes, so a drag of 80 px right and 40 px down moves both ranges
// and stops both axes from following.
void TestPlotSingleYPlot::panningStopsFollowingUntilViewAll()
{
    auto plot = shownPlot(QString(), QString(), QStringLiteral("Voltage"), QStringLiteral("V"));
    FastLineGraph* curve = plot->addCurve(QPen(Qt::blue, 3));
    curve->setData({1, 2, 3, 4}, {1, 2, 3, 4});
    plot->replot();
    const QCPRange fitted = plot->xAxis->range();

    const QPointF from = plot->axisRect()->rect().center();
    const QPointF to = from + QPointF(80, 40);
    sendMouse(plot.get(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(plot.get(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(plot.get(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!plot->xFollowsData());
    QVERIFY(!plot->yFollowsData());
    const QCPRange panned = plot->xAxis->range();
    QVERIFY(panned != fitted);

    // New data does not move a panned view...
    curve->addData(10, 10);
    plot->replot();
    QCOMPARE(plot->xAxis->range(), panned);
    // ...until the menu's "View All".
    plot->contextMenu()->viewAllAction()->trigger();
    QVERIFY(plot->xFollowsData());
    QVERIFY(plot->yFollowsData());
    QVERIFY(plot->xAxis->range().contains(1) && plot->xAxis->range().contains(10));
    QVERIFY(plot->yAxis->range().contains(10));
}

// The hidden 0..100 curve must be left out of the y fit. A hidden curve still accepts data, and
// once visible again it counts in the fit with all three of its points.
void TestPlotSingleYPlot::hiddenCurvesAreLeftOutOfTheFit()
{
    auto plot = shownPlot(QString(), QString(), QStringLiteral("Voltage"), QStringLiteral("V"));
    FastLineGraph* small = plot->addCurve(QPen(Qt::blue, 3));
    FastLineGraph* large = plot->addCurve(QPen(Qt::red, 3));
    small->setData({1, 2}, {0.0, 1.0});
    large->setData({1, 2}, {0.0, 100.0});
    plot->setCurveVisible(large, false);
    plot->replot();
    QVERIFY(!plot->yAxis->range().contains(100.0));
    // Hidden curves keep their data and come back with it.
    large->addData(3, 50.0);
    plot->setCurveVisible(large, true);
    plot->replot();
    QCOMPARE(large->dataCount(), 3);
    QVERIFY(plot->yAxis->range().contains(100.0));
}

// removeCurve deletes the curve, which the QPointer shows by turning null, and returns true. It
// returns false for nullptr and for a curve that belongs to another plot, and in that case the
// other plot keeps the curve.
void TestPlotSingleYPlot::removedCurvesAreDeleted()
{
    SingleYPlot plot;
    QPointer<FastLineGraph> curve = plot.addCurve(QPen(Qt::blue, 3), QStringLiteral("A"));
    QCOMPARE(plot.plottableCount(), 1);
    QVERIFY(plot.removeCurve(curve));
    QVERIFY(curve.isNull());
    QCOMPARE(plot.plottableCount(), 0);
    QVERIFY(!plot.removeCurve(nullptr));
    SingleYPlot other;
    FastLineGraph* foreign = other.addCurve();
    QVERIFY(!plot.removeCurve(foreign));
    QCOMPARE(other.plottableCount(), 1);
}

// The ranges are set and replotted first so that the pixel-to-coordinate mapping used for the
// check matches the one the plot uses. The report is a QList<double> holding x and then y, in axis
// coordinates.
void TestPlotSingleYPlot::pointerInside()
{
    auto plot = shownPlot(QString(), QString(), QStringLiteral("Voltage"), QStringLiteral("V"));
    plot->setXRange(0, 100);
    plot->setYRange(-1, 1);
    plot->replot();
    QSignalSpy reports(plot.get(), &SingleYPlot::coord_signal);
    const QPointF at(plot->axisRect()->rect().center());
    sendMouse(plot.get(), QEvent::MouseMove, at + QPointF(0.7, 0.6), Qt::NoButton, Qt::NoButton);
    // QTRY is used because a report may be sent from a timer rather than during sendEvent.
    QTRY_COMPARE(reports.count(), 1);
    const QList<double> position = reports.at(0).at(0).value<QList<double>>();
    QCOMPARE(position.size(), 2);
    // Whole pixels: the fraction of the pointer position is dropped.
    QCOMPARE(position.at(0), plot->xAxis->pixelToCoord(at.x()));
    QCOMPARE(position.at(1), plot->yAxis->pixelToCoord(at.y()));
}

// Each point lies just outside the 600x400 widget. For example, x = 600 is one column past the
// last column, 599, and y = -0.5 is half a pixel above the top row.
void TestPlotSingleYPlot::pointerOutside_data()
{
    QTest::addColumn<QPointF>("at");
    QTest::newRow("left of the widget") << QPointF(-3, 100);
    QTest::newRow("above the widget") << QPointF(100, -0.5);
    QTest::newRow("right of the widget") << QPointF(600, 100);
    QTest::newRow("below the widget") << QPointF(100, 412);
}

void TestPlotSingleYPlot::pointerOutside()
{
    QFETCH(QPointF, at);
    auto plot = shownPlot(QString(), QString(), QStringLiteral("Voltage"), QStringLiteral("V"));
    QSignalSpy reports(plot.get(), &SingleYPlot::coord_signal);
    // Outside positions arrive while a button holds the pointer; the inside one shows
    // that reports are flowing at all.
    sendMouse(plot.get(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    sendMouse(plot.get(), QEvent::MouseMove, QPointF(50, 50), Qt::NoButton, Qt::NoButton);
    // Exactly one report arrives, and its x matches pixel 50, so the moves outside the widget
    // produced no report at all.
    QTRY_COMPARE(reports.count(), 1);
    const QList<double> position = reports.at(0).at(0).value<QList<double>>();
    QCOMPARE(position.at(0), plot->xAxis->pixelToCoord(50));
}

// Sends 300 moves back to back, from x = 20 to x = 319, without letting the event loop run.
void TestPlotSingleYPlot::pointerReportsAreRateLimited()
{
    auto plot = shownPlot(QString(), QString(), QStringLiteral("Voltage"), QStringLiteral("V"));
    QSignalSpy reports(plot.get(), &SingleYPlot::coord_signal);
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < 300; ++i)
        sendMouse(plot.get(), QEvent::MouseMove, QPointF(20 + i, 100), Qt::NoButton, Qt::NoButton);
    // The first position passes at once; the last one follows within one interval.
    QCOMPARE(reports.count(), 1);
    // Only the first move and the last one, x = 319, should be reported; the positions in between
    // are dropped.
    QTRY_COMPARE(reports.count(), 2);
    const qint64 ms = elapsed.elapsed();
    // The upper bound allows one report at the start, one per interval of the elapsed time, and
    // one for a timer that may fire late.
    QVERIFY2(reports.count() <= 1 + ms * SingleYPlot::POINTER_REPORTS_PER_SECOND / 1000 + 1,
             qPrintable(QStringLiteral("%1 reports in %2 ms").arg(reports.count()).arg(ms)));
    const QList<double> last = reports.last().at(0).value<QList<double>>();
    QCOMPARE(last.at(0), plot->xAxis->pixelToCoord(319));
}

// Waits first for the redraw queued by showing the plot, so that the spy counts only the redraws
// requested below.
void TestPlotSingleYPlot::replotRequestsAreMerged()
{
    auto plot = shownPlot(QString(), QString(), QStringLiteral("Voltage"), QStringLiteral("V"));
    FastLineGraph* curve = plot->addCurve(QPen(Qt::blue, 3));
    QTRY_VERIFY(!plot->replotPending());
    QSignalSpy replots(plot.get(), &QCustomPlot::afterReplot);
    for (int i = 1; i <= 200; ++i) {
        curve->addData(i, i * 0.5);
        plot->requestReplot();
    }
    // 200 requests made without an event loop turn must produce exactly one afterReplot.
    QTRY_COMPARE(replots.count(), 1);
    QVERIFY(!plot->replotPending());
    // The one redraw saw every point added before it.
    QVERIFY(plot->xAxis->range().contains(200));
    // The top point is (200, 100), since 200 × 0.5 = 100, so these checks show that the merged
    // redraw fitted the data added after the first request.
    QVERIFY(plot->yAxis->range().contains(100));

    curve->addData(201, 400);
    plot->requestReplot();
    QTRY_COMPARE(replots.count(), 2);
    QVERIFY(plot->yAxis->range().contains(400));
}

// Requests a redraw on every loop turn. processEvents is limited to 1 ms, and a 5 s guard ends the
// test if redraws stop.
void TestPlotSingleYPlot::replotsKeepToDisplayRate()
{
    auto plot = shownPlot(QString(), QString(), QStringLiteral("Voltage"), QStringLiteral("V"));
    QTRY_VERIFY(!plot->replotPending());
    QList<qint64> times;
    QElapsedTimer clock;
    clock.start();
    connect(plot.get(), &QCustomPlot::afterReplot, this, [&] { times << clock.nsecsElapsed(); });
    // Requests as fast as the event loop turns, for five redraws.
    while (times.size() < 5) {
        plot->requestReplot();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QVERIFY2(clock.elapsed() < 5000, "redraws stopped");
    }
    for (int i = 1; i < times.size(); ++i) {
        const qint64 gapMs = (times.at(i) - times.at(i - 1)) / 1'000'000;
        // The gaps are truncated from nanoseconds to whole milliseconds, so one millisecond of
        // slack is allowed below REPLOT_INTERVAL_MS.
        QVERIFY2(gapMs >= SingleYPlot::REPLOT_INTERVAL_MS - 1, qPrintable(QString::number(gapMs)));
    }
}

// QTEST_MAIN creates the application object that the widgets need, then runs the slots. The moc
// include is required because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestPlotSingleYPlot)
#include "test_plot_singleyplot.moc"

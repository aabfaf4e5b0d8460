// CustomisableLegend: rich-text labels in the legend's font family, a text colour for old
// and new entries, removal by curve, and its place over the plot area.
#include "KelvraPlotWidgets/CustomisableLegend.h"
#include "KelvraPlotWidgets/FastLineGraph.h"
#include "KelvraPlotWidgets/LegendKeyItem.h"
#include "KelvraPlotWidgets/RichLegendItem.h"
#include "KelvraPlotWidgets/SingleYPlot.h"
#include "util/Failures.h"

#include <QApplication>
#include <QHelpEvent>
#include <QtTest>

#include <functional>

namespace {

// A 500 by 350 plot with a legend attached to its axis rect and three two-point curves in
// different hues (36, 72 and 108), so tests can add entries straight away.
struct Fixture {
    SingleYPlot plot{QStringLiteral("Voltage"), QStringLiteral("V"), QStringLiteral("Current"), QStringLiteral("A")};
    CustomisableLegend* legend = nullptr;
    QList<FastLineGraph*> curves;

    explicit Fixture(const LegendOptions& options = {})
    {
        plot.resize(500, 350);
        plot.show();
        plot.setBackgroundColour(Qt::white);
        plot.showGrid(false, false);
        // The family string is passed as it stands and turns up unchanged in each entry's HTML
        // span.
        legend = new CustomisableLegend(QStringLiteral("Open Sans, Arial"), options);
        legend->attachTo(plot.axisRect());
        for (int i = 0; i < 3; ++i) {
            // Each curve gets a different hue, with saturation 255 and value 200.
            FastLineGraph* curve = plot.addCurve(QPen(QColor::fromHsv(36 * (i + 1), 255, 200), 2));
            curve->setData({0, 1}, {0, 1});
            curves << curve;
        }
    }

    // The labels of all entries, in entry order.
    QStringList labels() const
    {
        QStringList result;
        for (int i = 0; i < legend->entryCount(); ++i)
            result << legend->entry(i)->label();
        return result;
    }

    // Pixels of the legend's area that `match` accepts.
    int countPixels(const std::function<bool(const QColor&)>& match)
    {
        // Replots first, so a colour change made just before is in the picture that gets counted.
        plot.replot();
        const QImage image = plot.toPixmap().toImage();
        int count = 0;
        // The pixmap has the plot's size, so the legend's outerRect, in plot coordinates, marks
        // its pixels directly.
        const QRect area = legend->outerRect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += match(image.pixelColor(x, y));
        return count;
    }
};

// Strict red: red above 200 with little green or blue, so antialiased edges blended toward white
// do not count.
bool isRed(const QColor& c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}
// QColor(0, 160, 0) passes, because its green is above 100 and its red and blue are 0.
bool isGreen(const QColor& c)
{
    return c.green() > 100 && c.red() < 60 && c.blue() < 60;
}

}  // namespace

class TestPlotLegend : public QObject {
    Q_OBJECT

private slots:
    void labelsAreRichTextInTheFamily_data();
    void labelsAreRichTextInTheFamily();
    void entriesGoOnRowsInOrder();
    void textColourAppliesToOldAndNewEntries_data();
    void textColourAppliesToOldAndNewEntries();
    void textColourIsDrawn();
    void invalidColoursFail_data();
    void invalidColoursFail();
    void labelTextSize();
    void removeEntryOfOneCurve();
    void deletedCurveLosesItsEntry();
    void clearAndRebuild();
    void floatsAtTheOffset();
    void entriesMadeBeforeAttachingAreShown();
    void neverRunsPastThePlotArea_data();
    void neverRunsPastThePlotArea();
    void aVeryLongLabelIsCutShortWithTheWholeInTheTip();
    void keyEntriesStandForNoOneCurve();
    void leastCoveredCornerFollowsTheData();
};

void TestPlotLegend::labelsAreRichTextInTheFamily_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("html");
    // The label is wrapped in a span that sets the legend's font family.
    QTest::newRow("plain") << "Measurement 1"
                           << "<span style=\"font-family: Open Sans, Arial\">Measurement 1</span>";
    // Markup the label already holds, such as <sub>, passes through unchanged.
    QTest::newRow("rich text stays rich") << "I<sub>D</sub> (2)"
                                          << "<span style=\"font-family: Open Sans, Arial\">I<sub>D</sub> (2)</span>";
    // <1> is not taken as markup, so it is escaped and appears as typed.
    QTest::newRow("a plain angle bracket is shown as typed")
        << "Cell <1> (3)"
        << "<span style=\"font-family: Open Sans, Arial\">Cell &lt;1&gt; (3)</span>";
}

void TestPlotLegend::labelsAreRichTextInTheFamily()
{
    QFETCH(QString, name);
    QFETCH(QString, html);
    Fixture f;
    // addItem returns the new entry, which keeps the plain label and the curve it stands for.
    RichLegendItem* entry = f.legend->addItem(f.curves.at(0), name);
    QCOMPARE(entry->label(), name);
    QCOMPARE(entry->html(), html);
    QCOMPARE(entry->curve(), f.curves.at(0));
    // The curve's own name is left alone.
    QCOMPARE(f.curves.at(0)->name(), QString());
}

void TestPlotLegend::entriesGoOnRowsInOrder()
{
    Fixture f;
    f.legend->addItem(f.curves.at(0), QStringLiteral("Measurement 1"));
    f.legend->addItem(f.curves.at(1), QStringLiteral("Dark (2)"));
    // Entries follow the order they were added, each on its own row of a single column.
    QCOMPARE(f.labels(), (QStringList{"Measurement 1", "Dark (2)"}));
    QCOMPARE(f.legend->rowCount(), 2);
    QCOMPARE(f.legend->columnCount(), 1);
    // A null curve gives no entry and adds nothing to the count.
    QVERIFY(f.legend->addItem(nullptr, QStringLiteral("none")) == nullptr);
    QCOMPARE(f.legend->entryCount(), 2);
}

void TestPlotLegend::textColourAppliesToOldAndNewEntries_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QColor>("expected");
    // The "how" column picks which setTextColour overload is called; the "colour" row passes the
    // expected QColor itself.
    QTest::newRow("colour") << "colour" << QColor(0xDD, 0xDD, 0xDE);
    QTest::newRow("name") << "name" << QColor(Qt::red);
    QTest::newRow("hex name") << "hex" << QColor(0x15, 0x16, 0x17);
    QTest::newRow("rgb triple") << "rgb" << QColor(1, 2, 3);
}

void TestPlotLegend::textColourAppliesToOldAndNewEntries()
{
    QFETCH(QString, how);
    QFETCH(QColor, expected);
    Fixture f;
    f.legend->addItem(f.curves.at(0), QStringLiteral("before"));
    // An entry exists before the colour is set and another is added after it, so both the update
    // of old entries and the default for new ones are checked.
    if (how == "colour")
        f.legend->setTextColour(expected);
    else if (how == "name")
        f.legend->setTextColour(QStringLiteral("red"));
    else if (how == "hex")
        f.legend->setTextColour(QStringLiteral("#151617"));
    else
        f.legend->setTextColour(1, 2, 3);
    f.legend->addItem(f.curves.at(1), QStringLiteral("after"));
    QCOMPARE(f.legend->textColour(), expected);
    QCOMPARE(f.legend->entry(0)->textColor(), expected);
    QCOMPARE(f.legend->entry(1)->textColor(), expected);
}

void TestPlotLegend::textColourIsDrawn()
{
    Fixture f;
    f.legend->addItem(f.curves.at(0), QStringLiteral("Measurement 1"));
    f.legend->setTextColour(QColor(255, 0, 0));
    QVERIFY(f.countPixels(isRed) > 10);
    f.legend->setTextColour(QColor(0, 160, 0));
    // Zero red pixels after the switch shows that the old colour is gone everywhere in the legend,
    // not just mixed in.
    QCOMPARE(f.countPixels(isRed), 0);
    QVERIFY(f.countPixels(isGreen) > 10);
}

void TestPlotLegend::invalidColoursFail_data()
{
    QTest::addColumn<QString>("name");
    // A component of -1 selects the name overload; 256 is one past the 0 to 255 range of the
    // three-component overload.
    QTest::addColumn<int>("component");
    QTest::newRow("unknown name") << "reddish" << -1;
    QTest::newRow("empty name") << "" << -1;
    QTest::newRow("component out of range") << "" << 256;
}

void TestPlotLegend::invalidColoursFail()
{
    QFETCH(QString, name);
    QFETCH(int, component);
    Fixture f;
    f.legend->setTextColour(Qt::blue);
    f.legend->addItem(f.curves.at(0), QStringLiteral("kept"));
    QVERIFY_THROWS_EXCEPTION(util::BadArgument,
                             component < 0 ? f.legend->setTextColour(name) : f.legend->setTextColour(component, 0, 0));
    QCOMPARE(f.legend->textColour(), QColor(Qt::blue));
    QCOMPARE(f.legend->entry(0)->textColor(), QColor(Qt::blue));
}

void TestPlotLegend::labelTextSize()
{
    Fixture f;
    f.legend->addItem(f.curves.at(0), QStringLiteral("before"));
    // The size applies to the existing entry as well as the one added after it, as a point size. A
    // size of 0 throws.
    f.legend->setLabelTextSize(10);
    f.legend->addItem(f.curves.at(1), QStringLiteral("after"));
    QCOMPARE(f.legend->labelTextSize(), 10.0);
    QCOMPARE(f.legend->entry(0)->font().pointSizeF(), 10.0);
    QCOMPARE(f.legend->entry(1)->font().pointSizeF(), 10.0);
    QVERIFY_THROWS_EXCEPTION(util::BadArgument, f.legend->setLabelTextSize(0));
}

void TestPlotLegend::removeEntryOfOneCurve()
{
    Fixture f;
    f.legend->addItem(f.curves.at(0), QStringLiteral("Measurement 1"));
    f.legend->addItem(f.curves.at(1), QStringLiteral("Cell (2)"));
    f.legend->addItem(f.curves.at(2), QStringLiteral("Measurement 3"));
    // Returns true once; a second removal for the same curve returns false. The curve itself stays
    // on the plot, as the plottable count shows.
    QVERIFY(f.legend->removeEntry(f.curves.at(1)));
    QCOMPARE(f.labels(), (QStringList{"Measurement 1", "Measurement 3"}));
    QCOMPARE(f.legend->rowCount(), 2);
    QVERIFY(!f.legend->removeEntry(f.curves.at(1)));
    QCOMPARE(f.plot.plottableCount(), 3);
}

void TestPlotLegend::deletedCurveLosesItsEntry()
{
    Fixture f;
    f.legend->addItem(f.curves.at(0), QStringLiteral("Measurement 1"));
    f.legend->addItem(f.curves.at(1), QStringLiteral("Measurement 2"));
    // removeCurve deletes the curve. The entry may only go once events are processed, so
    // QTRY_COMPARE retries while it processes events.
    QVERIFY(f.plot.removeCurve(f.curves.at(0)));
    // Drawing in between must not touch the deleted curve.
    f.plot.replot();
    QTRY_COMPARE(f.labels(), QStringList{"Measurement 2"});
}

void TestPlotLegend::clearAndRebuild()
{
    Fixture f;
    f.legend->addItem(f.curves.at(0), QStringLiteral("Measurement 1"));
    f.legend->addItem(f.curves.at(1), QStringLiteral("Cell (2)"));
    // After clear the entries are added in the other order, and labels follow the order of adding,
    // not of the curves.
    f.legend->clear();
    QCOMPARE(f.legend->entryCount(), 0);
    f.legend->addItem(f.curves.at(1), QStringLiteral("Cell B (2)"));
    f.legend->addItem(f.curves.at(0), QStringLiteral("Measurement 1"));
    QCOMPARE(f.labels(), (QStringList{"Cell B (2)", "Measurement 1"}));
}

void TestPlotLegend::floatsAtTheOffset()
{
    LegendOptions options;
    options.offset = QPoint(5, 5);
    options.pen = QPen(QColor(255, 0, 0), 1);
    Fixture f(options);
    f.legend->addItem(f.curves.at(0), QStringLiteral("Measurement 1"));
    f.legend->addItem(f.curves.at(1), QStringLiteral("I<sub>D</sub> Cell &lt;1&gt; (2)"));
    f.legend->setLabelTextSize(10);
    // The legend is placed in the axis rect's inset layout, so it floats over the plot area.
    QCOMPARE(f.legend->layout(), static_cast<QCPLayout*>(f.plot.axisRect()->insetLayout()));
    f.plot.replot();
    const QImage image = f.plot.toPixmap().toImage();
    const QPoint corner = f.plot.axisRect()->rect().topLeft();
    // The frame's corner sits five pixels right of and below the plot area's.
    QVERIFY(isRed(image.pixelColor(corner + QPoint(5, 5))));
    QVERIFY(isRed(image.pixelColor(corner + QPoint(5, 12))));
    QVERIFY(!isRed(image.pixelColor(corner + QPoint(3, 12))));
    QVERIFY(!isRed(image.pixelColor(corner + QPoint(12, 3))));
}

void TestPlotLegend::entriesMadeBeforeAttachingAreShown()
{
    SingleYPlot plot;
    plot.resize(400, 300);
    plot.show();
    plot.setBackgroundColour(Qt::white);
    FastLineGraph* first = plot.addCurve(QPen(Qt::blue, 2));
    FastLineGraph* second = plot.addCurve(QPen(Qt::blue, 2));
    // The entry checks below show this gives offset (5, 5) and a red text colour.
    auto* legend = new CustomisableLegend(QStringLiteral("Arial"), {QPoint(5, 5), 10, QColor(255, 0, 0)});
    legend->addItem(first, QStringLiteral("Measurement 1"));
    legend->addItem(second, QStringLiteral("Measurement 2"));
    // Attaching comes after both entries are added, yet they must be kept and drawn.
    legend->attachTo(plot.axisRect());
    QCOMPARE(legend->entryCount(), 2);
    QCOMPARE(legend->entry(1)->label(), QStringLiteral("Measurement 2"));
    QCOMPARE(legend->entry(0)->textColor(), QColor(255, 0, 0));
    plot.replot();
    const QImage image = plot.toPixmap().toImage();
    int red = 0;
    const QRect area = legend->outerRect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            red += isRed(image.pixelColor(x, y));
    // More than 20 red pixels in the legend means the entries made before attaching are drawn in
    // the set colour.
    QVERIFY(red > 20);
}

void TestPlotLegend::neverRunsPastThePlotArea_data()
{
    QTest::addColumn<int>("curves");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("labelLength");
    // Rows go from a few short labels to 101 long ones, and down to plots whose area holds two
    // rows or less than one.
    QTest::newRow("a few") << 4 << QSize(700, 500) << 20;
    QTest::newRow("more than one column holds") << 40 << QSize(900, 600) << 30;
    QTest::newRow("101 curves") << 101 << QSize(900, 600) << 30;
    QTest::newRow("101 long labels in a small plot") << 101 << QSize(420, 300) << 200;
    QTest::newRow("a plot of two rows") << 12 << QSize(300, 150) << 30;
    QTest::newRow("a plot lower than a row") << 12 << QSize(300, 110) << 30;
}

// However many entries and however long their labels, the legend stays inside the plot
// area: it folds into columns, cuts labels short, and says how many entries it leaves out.
void TestPlotLegend::neverRunsPastThePlotArea()
{
    QFETCH(int, curves);
    QFETCH(QSize, size);
    QFETCH(int, labelLength);
    LegendOptions options;
    options.offset = QPoint(6, 6);
    options.brush = QBrush(Qt::white);
    Fixture f(options);
    f.plot.resize(size);
    for (int i = 0; i < curves; ++i) {
        // The fixture's three curves are used first; later entries get new curves.
        FastLineGraph* curve = i < f.curves.size() ? f.curves.at(i) : f.plot.addCurve(QPen(Qt::blue, 2));
        QString label = QStringLiteral("Curve %1 ").arg(i + 1);
        // The label is padded with x up to labelLength. "Curve 1 " is 8 characters, so a length of
        // 20 adds 12; a label already longer is not padded.
        label += QString(std::max<qsizetype>(0, labelLength - label.size()), QLatin1Char('x'));
        f.legend->addItem(curve, label);
    }
    f.plot.replot();
    const QRect area = f.plot.axisRect()->rect();
    const QRect box = f.legend->outerRect();
    qInfo().noquote() << QStringLiteral("%1 of %2 entries in %3 column(s), %4x%5 in %6x%7")
                             .arg(f.legend->shownEntryCount())
                             .arg(curves)
                             .arg(f.legend->foldedColumns())
                             .arg(box.width())
                             .arg(box.height())
                             .arg(area.width())
                             .arg(area.height());
    // Every entry is counted as either shown or hidden.
    QCOMPARE(f.legend->shownEntryCount() + f.legend->hiddenEntryCount(), curves);
    if (area.height() < 40) {
        // No room for one row: no legend rather than one that spills.
        QCOMPARE(f.legend->shownEntryCount(), 0);
        QVERIFY(box.isEmpty());
        return;
    }
    QVERIFY(area.contains(box));
    QVERIFY(f.legend->shownEntryCount() > 0);
    QList<QRect> taken;
    for (int i = 0; i < f.legend->entryCount(); ++i) {
        RichLegendItem* entry = f.legend->entry(i);
        // The shown entries are exactly the first shownEntryCount ones; the rest are hidden.
        QCOMPARE(entry->visible(), i < f.legend->shownEntryCount());
        if (!entry->visible()) {
            continue;
        }
        // Each shown entry lies inside the legend and overlaps no shown entry before it.
        QVERIFY(box.contains(entry->outerRect()));
        for (const QRect& other : std::as_const(taken)) {
            QVERIFY(!other.intersects(entry->outerRect()));
        }
        taken << entry->outerRect();
    }
    if (f.legend->hiddenEntryCount() > 0) {
        // The last place says how many are left out.
        const QRect last = taken.constLast();
        // Two probe points: one under the last shown entry, and one beside it at the top row,
        // where a next column would start. The two tips are joined, so the count may appear at
        // either place.
        const QPointF below(last.center().x(), last.bottom() + last.height() / 2.0 + 2);
        const QPointF beside(last.right() + 12, box.top() + f.legend->margins().top() + last.height() / 2.0);
        const QString tip = f.legend->toolTipAt(below) + f.legend->toolTipAt(beside);
        QVERIFY2(tip.contains(QString::number(f.legend->hiddenEntryCount())), qPrintable(tip));
    }
    // Four entries in 700 by 500 need one column. The 40 and 101 entries in 900 by 600 need more
    // than one column, and all are shown.
    if (curves == 4) {
        QCOMPARE(f.legend->foldedColumns(), 1);
        QCOMPARE(f.legend->hiddenEntryCount(), 0);
    } else if (size == QSize(900, 600)) {
        QVERIFY(f.legend->foldedColumns() > 1);
        QCOMPARE(f.legend->hiddenEntryCount(), 0);
    }
}

void TestPlotLegend::aVeryLongLabelIsCutShortWithTheWholeInTheTip()
{
    LegendOptions options;
    options.offset = QPoint(5, 5);
    options.maximumLabelWidth = 300;
    Fixture f(options);
    // A label of over 100000 characters; the legend must still fit the area and the entry must
    // keep the whole text.
    const QString huge = QStringLiteral("Sample ") + QString(100000, QLatin1Char('A'));
    f.legend->addItem(f.curves.at(0), huge);
    f.legend->addItem(f.curves.at(1), QStringLiteral("Short (2)"));
    f.legend->addItem(f.curves.at(2), QStringLiteral("I<sub>D</sub> ") + QString(200, QLatin1Char('b')));
    f.plot.replot();
    const QRect area = f.plot.axisRect()->rect();
    QVERIFY(area.contains(f.legend->outerRect()));
    // Width stays within the 300 px label limit plus up to 60 px for the sample and margins.
    QVERIFY(f.legend->outerRect().width() <= 300 + 60);
    QCOMPARE(f.legend->entry(0)->label(), huge);

    const QString tip = f.legend->toolTipAt(f.legend->entry(0)->outerRect().center());
    // The tip holds TIP_LENGTH characters of the label plus one ellipsis character (U+2026).
    QCOMPARE(tip.size(), CustomisableLegend::TIP_LENGTH + 1);
    QVERIFY(tip.startsWith(QStringLiteral("Sample AAA")));
    QCOMPARE(tip.back(), QChar(0x2026));
    // A label that fits needs no tip; a rich one cut short is given as its plain text.
    QVERIFY(f.legend->toolTipAt(f.legend->entry(1)->outerRect().center()).isEmpty());
    // The rich label's tip is its plain text, so I<sub>D</sub> becomes "ID".
    QCOMPARE(f.legend->toolTipAt(f.legend->entry(2)->outerRect().center()),
             QStringLiteral("ID ") + QString(200, QLatin1Char('b')));

    // The plot shows the tip where the pointer rests.
    QHelpEvent help(QEvent::ToolTip, f.legend->entry(1)->outerRect().center(),
                    f.plot.mapToGlobal(f.legend->entry(1)->outerRect().center()));
    // sendEvent returns true, so the plot accepts the tooltip event at an entry.
    QVERIFY(QApplication::sendEvent(&f.plot, &help));
}

void TestPlotLegend::keyEntriesStandForNoOneCurve()
{
    Fixture f;
    f.legend->addItem(f.curves.at(0), QStringLiteral("Measurement 1"));
    // The key is counted among the entries, but entry() returns null for it because it stands for
    // no curve; item() gives it as a generic item.
    LegendKeyItem* key = f.legend->addKey(QStringLiteral("dashed: SMU 1 current"), Qt::DashLine);
    QCOMPARE(f.legend->entryCount(), 2);
    QVERIFY(f.legend->entry(1) == nullptr);
    QCOMPARE(key->label(), QStringLiteral("dashed: SMU 1 current"));
    f.legend->setTextColour(QColor(255, 0, 0));
    QCOMPARE(key->textColor(), QColor(255, 0, 0));
    // Drawn in the text colour, sample and label alike.
    f.plot.replot();
    const QImage image = f.plot.toPixmap().toImage();
    int red = 0;
    // Counts only the columns from the key's left edge across the icon width, so the red pixels
    // come from the sample, not the label.
    const QRect area = key->outerRect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.left() + f.legend->iconSize().width(); ++x)
            red += isRed(image.pixelColor(x, y));
    QVERIFY(red > 8);
    // Kept when the legend is attached anew.
    f.legend->attachTo(f.plot.axisRect());
    QCOMPARE(f.legend->entryCount(), 2);
    QVERIFY(qobject_cast<LegendKeyItem*>(f.legend->item(1)) != nullptr);
}

void TestPlotLegend::leastCoveredCornerFollowsTheData()
{
    LegendOptions options;
    options.offset = QPoint(5, 5);
    options.placement = LegendOptions::Placement::LeastCovered;
    Fixture f(options);
    for (FastLineGraph* curve : f.curves) {
        f.legend->addItem(curve, QStringLiteral("A curve with a label"));
    }
    // The data's corners a little inside the frame, as a fitted plot has them.
    f.plot.setXRange(-1, 11);
    f.plot.setYRange(-1, 11);
    // Each row of curves leaves exactly one corner free.
    struct Case {
        QList<double> x;
        QList<double> y;
        CustomisableLegend::Corner free;
    };
    using Corner = CustomisableLegend::Corner;
    // A diagonal leaves two corners free, and the expected corner is the upper one in both
    // diagonal rows. A line along the top and down the right edge leaves only the bottom left
    // free; one down the left edge and along the bottom leaves only the top right.
    const QList<Case> cases = {
        {{0, 10}, {0, 10}, Corner::TopLeft},
        {{0, 10}, {10, 0}, Corner::TopRight},
        {{0, 9.9, 10}, {10, 10, 0}, Corner::BottomLeft},
        {{0, 0.1, 10}, {10, 0, 0}, Corner::TopRight},
    };
    for (const Case& data : cases) {
        for (FastLineGraph* curve : f.curves) {
            curve->setData(QVector<double>(data.x.cbegin(), data.x.cend()),
                           QVector<double>(data.y.cbegin(), data.y.cend()));
        }
        f.plot.replot();
        QCOMPARE(f.legend->corner(), data.free);
    }
    // Curves through every corner: the legend goes along an edge, to a place they leave free.
    f.curves.at(0)->setData({0, 10}, {10, 0});
    f.curves.at(1)->setData({0, 10}, {0, 10});
    f.curves.at(2)->setData({0, 10}, {10, 0});
    f.plot.replot();
    const CustomisableLegend::Place between = f.legend->place();
    QVERIFY2(between.step > 0 && between.step < CustomisableLegend::EDGE_STEPS,
             qPrintable(QString::number(between.step)));
    // Hidden curves hide nothing: the legend stays where it is.
    for (FastLineGraph* curve : f.curves) {
        // The curves are given a diagonal that would cover corners, but they are hidden, and the
        // place stays equal to the previous one.
        curve->setData({0, 10}, {0, 10});
        f.plot.setCurveVisible(curve, false);
    }
    f.plot.replot();
    QVERIFY(f.legend->place() == between);
}

QTEST_MAIN(TestPlotLegend)
#include "test_plot_legend.moc"

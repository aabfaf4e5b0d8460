// Contrast of both themes as rendered: every control the window uses, in the states that
// matter, measured on its pixels with the relative luminance and contrast ratio of WCAG 2.1.
// Text needs 4.5:1 against its background; the parts of a control that show its state (a
// box's border and tick, a ring and its dot, a switch's track and knob, a focus frame) and
// the lines of a plot need 3:1 against what is next to them. Disabled controls are exempt
// but must still be seen, dimmer than when enabled.

#include "KelvraPlotWidgets/FastLineCurve.h"
#include "KelvraPlotWidgets/SingleYPlot.h"
#include "KelvraWidgets/FamilyPalette.h"
#include "KelvraWidgets/OSRComboBox.h"
#include "KelvraWidgets/OutputLCD.h"
#include "KelvraWidgets/RGIconToggleButton.h"
#include "KelvraWidgets/Themes.h"
#include "KelvraWidgets/ToggleSwitch.h"
#include "KelvraWidgets/VoltSpinBox.h"
#include "views/StatusBarView.h"
#include "views/data_logger/DataLoggerView.h"
#include "views/data_plot/DataPlotView.h"
#include "views/data_plot/SmuLegendView.h"
#include "views/front_panel/ComplianceLabel.h"
#include "views/front_panel/SmuPanelView.h"
#include "views/iv_curve/IVCurveControlView.h"
#include "views/iv_curve/IVCurvePlotView.h"
#include "views/iv_curve/IVCurveSettingView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

void applyTheme(const QString& theme)
{
    if (theme == QLatin1String("light")) {
        applyLightTheme(*qApp);
    } else {
        applyDarkTheme(*qApp);
    }
}

double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance of an opaque sRGB colour.
double luminance(const QColor& colour)
{
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

double contrast(const QColor& a, const QColor& b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The colour that covers most pixels of `area`: the background of a widget, the fill of a box.
QColor commonest(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> counts;
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            ++counts[image.pixel(x, y) | 0xFF000000U];
        }
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor::fromRgb(best);
}

// The contrast against `against` that at least `pixels` pixels of `area` reach: a border or
// a glyph must be drawn with enough pixels to be seen, so a stray dark pixel does not count.
double reached(const QImage& image, const QRect& area, const QColor& against, int pixels)
{
    std::vector<double> ratios;
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            ratios.push_back(contrast(image.pixelColor(x, y), against));
        }
    }
    if (ratios.size() < static_cast<size_t>(pixels) || pixels < 1) {
        return 1.0;
    }
    std::nth_element(ratios.begin(), ratios.begin() + (pixels - 1), ratios.end(), std::greater<>());
    return ratios[static_cast<size_t>(pixels - 1)];
}

// A top-level host for the control under test, shown offscreen as the window shows it. It
// owns what it shows.
class Stage {
public:
    bool show(QWidget* content, const QSize& size = QSize())
    {
        auto* layout = new QVBoxLayout(&m_window);
        layout->addWidget(content);
        m_window.setAutoFillBackground(true);
        if (size.isValid()) {
            m_window.resize(size);
        }
        m_window.show();
        return QTest::qWaitForWindowExposed(&m_window);
    }

    QWidget& window() { return m_window; }
    QImage shot() { return m_window.grab().toImage(); }
    QRect rectOf(const QWidget* widget, const QRect& inner) const
    {
        return inner.translated(widget->mapTo(&m_window, QPoint(0, 0)));
    }
    QRect rectOf(const QWidget* widget) const { return rectOf(widget, widget->rect()); }

private:
    QWidget m_window;
};

QRect radioIndicator(const QRadioButton* radio)
{
    QStyleOptionButton option;
    option.initFrom(radio);
    return radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
}

// The middle half of a rectangle: where a tick or a dot is drawn.
QRect middle(const QRect& rect)
{
    return rect.adjusted(rect.width() / 4, rect.height() / 4, -rect.width() / 4, -rect.height() / 4);
}

struct Figure {
    double ratio = 1.0;
    QString detail;
};

// An indicator in its two states: off, its outline against what surrounds the control; on,
// its mark against the indicator's own fill (taken from the off rendering). A round outline
// one pixel wide is blended at most of its pixels, so a side's length of them must reach.
Figure indicator(const QImage& off, const QImage& on, const QRect& control, const QRect& box, bool checked)
{
    if (!checked) {
        const QColor around = commonest(off, control);
        return {reached(off, box, around, box.width()), QStringLiteral("outline against %1").arg(around.name())};
    }
    const QColor fill = commonest(off, middle(box));
    return {reached(on, middle(box), fill, std::max(4, box.width() / 2)),
            QStringLiteral("mark against fill %1").arg(fill.name())};
}

Figure radioButton(bool checked, bool enabled)
{
    Stage stage;
    auto* view = new IVCurveControlView;
    if (!stage.show(view)) {
        return {};
    }
    QRadioButton* radio = view->setting_view->hysteresis_yes;
    radio->setEnabled(enabled);
    radio->setChecked(false);
    const QImage off = stage.shot();
    radio->setChecked(true);
    const QImage on = stage.shot();
    return indicator(off, on, stage.rectOf(radio), stage.rectOf(radio, radioIndicator(radio)), checked);
}

// The menu's check item: its indicator is what changes between the two renderings, and its
// outline lies a little outside the mark.
Figure menuCheck(bool checked)
{
    QMenu menu;
    QAction* action = menu.addAction(QStringLiteral("Check for Updates on Startup"));
    action->setCheckable(true);
    menu.ensurePolished();
    menu.resize(menu.sizeHint());
    action->setChecked(false);
    const QImage off = menu.grab().toImage();
    action->setChecked(true);
    const QImage on = menu.grab().toImage();
    const QRect item = menu.actionGeometry(action);
    QRect changed;
    for (int y = item.top(); y <= item.bottom(); ++y) {
        for (int x = item.left(); x <= item.right(); ++x) {
            if (off.pixel(x, y) != on.pixel(x, y)) {
                changed |= QRect(x, y, 1, 1);
            }
        }
    }
    if (changed.isEmpty()) {
        return {1.0, QStringLiteral("checking changes nothing")};
    }
    // The box around the mark: square, centred on it, as tall as the item allows.
    const int side = std::min(item.height() - 2, changed.width() + 8);
    const QRect box(changed.center().x() - side / 2, item.center().y() - side / 2, side, side);
    return indicator(off, on, item, box, checked);
}

// A switch on its real legend panel: the track against the panel and the knob against the
// track, whichever is less.
Figure toggleSwitch(const QString& theme, bool checked)
{
    Stage stage;
    auto* legend = new SmuLegendView(1);
    legend->updateTheme(theme);
    if (!stage.show(legend)) {
        return {};
    }
    ToggleSwitch* toggle = legend->voltage_switch;
    toggle->setChecked(checked);
    const QImage image = stage.shot();
    const QRect area = stage.rectOf(toggle);
    const int centreY = area.center().y();
    const int knobX = area.left() + toggle->offset();
    const int trackX = checked ? area.left() + area.height() / 4 : area.right() - area.height() / 4;
    const QColor around = image.pixelColor(area.topLeft());
    const QColor track = image.pixelColor(trackX, centreY);
    const QColor knob = image.pixelColor(knobX, centreY);
    const double trackRatio = contrast(track, around);
    const double knobRatio = contrast(knob, track);
    return {std::min(trackRatio, knobRatio), QStringLiteral("track %1 on %2: %3, knob %4 on track: %5")
                                                 .arg(track.name(), around.name())
                                                 .arg(trackRatio, 0, 'f', 2)
                                                 .arg(knob.name())
                                                 .arg(knobRatio, 0, 'f', 2)};
}

// The text of an entry field against the field's own background.
Figure fieldText(const QString& control, bool enabled)
{
    Stage stage;
    auto* view = new IVCurveControlView;
    IVCurveSettingView* settings = view->setting_view;
    QWidget* field = control == QLatin1String("spin box") ? static_cast<QWidget*>(settings->start_v_spinbox)
                                                          : static_cast<QWidget*>(settings->osr_box);
    field->setEnabled(enabled);
    if (!stage.show(view)) {
        return {};
    }
    const QImage image = stage.shot();
    const QRect area = stage.rectOf(field).adjusted(3, 3, -3, -3);
    const QColor background = commonest(image, area);
    return {reached(image, area, background, 12), QStringLiteral("text against %1").arg(background.name())};
}

// The frame a focused field draws: the pixels that focus changes, against what is outside.
Figure focusFrame()
{
    Stage stage;
    auto* view = new IVCurveControlView;
    QWidget* field = view->setting_view->start_v_spinbox;
    if (!stage.show(view)) {
        return {};
    }
    const QRect area = stage.rectOf(field);
    const QColor around = commonest(stage.shot(), area.adjusted(-4, -4, 4, 4));
    view->setting_view->label_line_edit->setFocus(Qt::TabFocusReason);
    stage.window().activateWindow();
    if (!QTest::qWaitForWindowActive(&stage.window())) {
        return {};
    }
    const QImage before = stage.shot();
    field->setFocus(Qt::TabFocusReason);
    const QImage after = stage.shot();
    QImage changed(after.size(), QImage::Format_ARGB32);
    changed.fill(around);
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                changed.setPixel(x, y, after.pixel(x, y));
                ++count;
            }
        }
    }
    return {reached(changed, area, around, std::max(1, area.width())),
            QStringLiteral("%1 pixels changed, against %2").arg(count).arg(around.name())};
}

// A "-" cell of the logger's table, on a plain and on an alternate row, in the muted colour
// the logger gives such cells.
Figure mutedCell(int row)
{
    Stage stage;
    auto* view = new DataLoggerView;
    auto* model = new QStandardItemModel(2, 3, view);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            auto* item = new QStandardItem(QStringLiteral("-"));
            item->setForeground(QApplication::palette().color(QPalette::PlaceholderText));
            model->setItem(r, c, item);
        }
    }
    view->table->setModel(model);
    if (!stage.show(view)) {
        return {};
    }
    const QImage image = stage.shot();
    const QRect cell = stage.rectOf(view->table->viewport(), view->table->visualRect(model->index(row, 1)));
    const QColor background = commonest(image, cell);
    // The dash is a couple of pixels long; its edges are blended into the background.
    return {reached(image, cell, background, 2), QStringLiteral("dash against %1").arg(background.name())};
}

// A text of the status bar against the bar.
Figure statusText(const QString& which)
{
    Stage stage;
    auto* bar = new StatusBarView;
    bar->setLoggingStatus(true);
    models::SmuInfo info;
    info.hardware = QStringLiteral("2.1");
    info.firmware = QStringLiteral("2.4.0");
    info.mac_address = QStringLiteral("00:11:22:33:44:55");
    bar->updatePermanentWidgets(info);
    bar->updateAvailable(QStringLiteral("9.9.9"));
    bar->showMessage(QStringLiteral("Connected to 127.0.0.1"));
    if (!stage.show(bar, QSize(1000, 60))) {
        return {};
    }
    const QImage image = stage.shot();
    QRect area;
    if (which == QLatin1String("message")) {
        area = stage.rectOf(bar, QRect(0, 0, bar->width() / 4, bar->height()));
    } else if (which == QLatin1String("update link")) {
        area = stage.rectOf(bar->update_label);
    } else if (which == QLatin1String("logging")) {
        area = stage.rectOf(bar->logging_label);
    } else {
        area = stage.rectOf(bar->mac_address_line).adjusted(2, 2, -2, -2);
    }
    const QColor background = commonest(image, area);
    return {reached(image, area, background, 12), QStringLiteral("text against %1").arg(background.name())};
}

// The channel panel: its LCD readout, its compliance warning and its power button.
Figure channelPanel(const QString& theme, const QString& part)
{
    Stage stage;
    auto* panel = new SmuPanelView(1);
    panel->power_button->updateTheme(theme);
    panel->updateLcd(QStringLiteral("1.2345"), QStringLiteral("V"), QStringLiteral("0.0012"), QStringLiteral("A"));
    if (part == QLatin1String("compliance")) {
        panel->setCompliance(true);
    }
    if (!stage.show(panel, QSize(900, 600))) {
        return {};
    }
    const QImage image = stage.shot();
    const QRect panelArea = stage.rectOf(panel);
    if (part == QLatin1String("LCD")) {
        const QRect lcd = stage.rectOf(panel->voltage_lcd);
        const QColor background = commonest(image, lcd);
        return {reached(image, lcd, background, 60), QStringLiteral("digits against %1").arg(background.name())};
    }
    const QColor background = commonest(image, panelArea);
    const QWidget* shown = part == QLatin1String("compliance") ? static_cast<QWidget*>(panel->compliance_label)
                                                               : static_cast<QWidget*>(panel->power_button);
    return {reached(image, stage.rectOf(shown), background, 40),
            QStringLiteral("against the panel's %1").arg(background.name())};
}

// A data plot's axes (lines and tick labels) against the plot's background, or its grid
// lines: the pixels that showing the grid changes.
Figure plot(const QString& theme, bool grid)
{
    Stage stage;
    auto* view = new DataPlotView;
    view->setPlotColours(theme);
    SingleYPlot* target = view->voltage_plot;
    target->xAxis->setRange(0, 10);
    target->yAxis->setRange(-5, 5);
    if (!stage.show(view, QSize(800, 600))) {
        return {};
    }
    target->showGrid(false, false);
    target->replot();
    const QImage bare = stage.shot();
    const QRect area = stage.rectOf(target);
    const QColor background = commonest(bare, area);
    if (!grid) {
        return {reached(bare, area, background, 200), QStringLiteral("against %1").arg(background.name())};
    }
    target->showGrid(true, true);
    target->replot();
    const QImage withGrid = stage.shot();
    QImage lines(withGrid.size(), QImage::Format_ARGB32);
    lines.fill(background);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (bare.pixel(x, y) != withGrid.pixel(x, y)) {
                lines.setPixel(x, y, withGrid.pixel(x, y));
            }
        }
    }
    return {reached(lines, area, background, 200), QStringLiteral("grid against %1").arg(background.name())};
}

// One curve of a family's colour on the IV plot, against the plot's background: its line and
// markers, with the legend hidden so that only the curve is measured.
Figure familyCurve(const QString& theme, int index)
{
    Stage stage;
    auto* view = new IVCurvePlotView;
    view->setPlotColours(theme);
    view->setLegendShown(false);
    view->plot->showGrid(false, false);
    models::IVCurveMap data;
    for (int k = 0; k <= 40; ++k) {
        data.append(0.025 * k, 1e-3 * std::sin(0.1 * k));
    }
    FastLineCurve* curve = view->addFamilyPlot(QStringLiteral("Family"), index, FamilyPalette::DISTINCT_COLOURS, 2);
    view->setCurveData(curve, data);
    if (!stage.show(view, QSize(800, 600))) {
        return {};
    }
    view->plot->replot();
    const QImage image = stage.shot();
    // Inside the frame, clear of the axes.
    const QRect area = stage.rectOf(view->plot, view->plot->axisRect()->rect().adjusted(4, 4, -4, -4));
    const QColor background = commonest(image, area);
    return {reached(image, area, background, 200),
            QStringLiteral("%1 against %2").arg(view->curveColour(curve).name(), background.name())};
}

Figure measure(const QString& theme, const QString& control, const QString& state)
{
    const bool on = state == QLatin1String("on");
    const bool enabled = !state.endsWith(QLatin1String("disabled"));
    if (control == QLatin1String("radio button")) {
        return radioButton(on, enabled);
    }
    if (control == QLatin1String("menu check item")) {
        return menuCheck(on);
    }
    if (control == QLatin1String("toggle switch")) {
        return toggleSwitch(theme, on);
    }
    if (control == QLatin1String("spin box") || control == QLatin1String("combo box")) {
        return fieldText(control, enabled);
    }
    if (control == QLatin1String("focus frame")) {
        return focusFrame();
    }
    if (control == QLatin1String("table dash cell")) {
        return mutedCell(state == QLatin1String("alternate row") ? 1 : 0);
    }
    if (control == QLatin1String("status bar")) {
        return statusText(state);
    }
    if (control == QLatin1String("channel panel")) {
        return channelPanel(theme, state);
    }
    if (control == QLatin1String("plot")) {
        return plot(theme, state == QLatin1String("grid"));
    }
    if (control == QLatin1String("family curve")) {
        return familyCurve(theme, state.toInt() - 1);
    }
    return {0.0, QStringLiteral("no such control")};
}

constexpr double textFigure = 4.5;
constexpr double partFigure = 3.0;

}  // namespace

class TestContrast : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { addOpenSans(); }
    void cleanup() { applyLightTheme(*qApp); }

    void statesReachTheirFigure_data();
    void statesReachTheirFigure();
    void disabledControlsStayVisible_data();
    void disabledControlsStayVisible();
    void familyColoursStandApartInOrder_data();
    void familyColoursStandApartInOrder();
};

void TestContrast::statesReachTheirFigure_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("state");
    QTest::addColumn<double>("figure");
    struct Row {
        const char* control;
        const char* state;
        double figure;
    };
    // The grid only guides the eye between the labelled ticks; it stays fainter than the
    // axes on purpose but must still be there.
    const Row rows[] = {
        {"menu check item", "off", partFigure},
        {"menu check item", "on", partFigure},
        {"radio button", "off", partFigure},
        {"radio button", "on", partFigure},
        {"toggle switch", "off", partFigure},
        {"toggle switch", "on", partFigure},
        {"spin box", "enabled", textFigure},
        {"combo box", "enabled", textFigure},
        {"focus frame", "focused", partFigure},
        {"table dash cell", "plain row", textFigure},
        {"table dash cell", "alternate row", textFigure},
        {"status bar", "message", textFigure},
        {"status bar", "update link", textFigure},
        {"status bar", "logging", textFigure},
        {"status bar", "MAC address", textFigure},
        {"channel panel", "LCD", textFigure},
        {"channel panel", "compliance", textFigure},
        {"channel panel", "power", partFigure},
        {"plot", "axes", textFigure},
        {"plot", "grid", 1.5},
    };
    for (const char* theme : {"light", "dark"}) {
        for (const Row& row : rows) {
            QTest::addRow("%s %s %s", theme, row.control, row.state)
                << QString::fromLatin1(theme) << QString::fromLatin1(row.control) << QString::fromLatin1(row.state)
                << row.figure;
        }
        // Every colour of the family palette is a line of a plot.
        for (int index = 1; index <= FamilyPalette::DISTINCT_COLOURS; ++index) {
            QTest::addRow("%s family curve %d", theme, index)
                << QString::fromLatin1(theme) << QStringLiteral("family curve") << QString::number(index) << partFigure;
        }
    }
}

void TestContrast::statesReachTheirFigure()
{
    QFETCH(QString, theme);
    QFETCH(QString, control);
    QFETCH(QString, state);
    QFETCH(double, figure);
    applyTheme(theme);
    const Figure measured = measure(theme, control, state);
    qInfo().noquote() << QStringLiteral("%1:1 (%2)").arg(measured.ratio, 0, 'f', 2).arg(measured.detail);
    QVERIFY2(
        measured.ratio >= figure,
        qPrintable(QStringLiteral("%1:1 < %2:1, %3").arg(measured.ratio, 0, 'f', 2).arg(figure).arg(measured.detail)));
}

void TestContrast::disabledControlsStayVisible_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("state");
    for (const char* theme : {"light", "dark"}) {
        for (const char* control : {"spin box", "combo box"}) {
            QTest::addRow("%s %s", theme, control)
                << QString::fromLatin1(theme) << QString::fromLatin1(control) << QStringLiteral("disabled");
        }
        QTest::addRow("%s radio button", theme)
            << QString::fromLatin1(theme) << QStringLiteral("radio button") << QStringLiteral("off disabled");
    }
}

// WCAG asks no ratio of a disabled control, but it must not vanish, and it must look
// different from the enabled one.
void TestContrast::disabledControlsStayVisible()
{
    QFETCH(QString, theme);
    QFETCH(QString, control);
    QFETCH(QString, state);
    applyTheme(theme);
    const Figure disabled = measure(theme, control, state);
    const Figure enabled =
        measure(theme, control,
                state.section(QLatin1Char(' '), 0, -2).isEmpty() ? QStringLiteral("enabled")
                                                                 : state.section(QLatin1Char(' '), 0, -2));
    qInfo().noquote() << QStringLiteral("disabled %1:1 (%2), enabled %3:1")
                             .arg(disabled.ratio, 0, 'f', 2)
                             .arg(disabled.detail)
                             .arg(enabled.ratio, 0, 'f', 2);
    QVERIFY2(disabled.ratio >= 1.5, qPrintable(disabled.detail));
    QVERIFY2(disabled.ratio < enabled.ratio * 0.8, qPrintable(enabled.detail));
}

namespace {

struct Lab {
    double l;
    double a;
    double b;
};

double labF(double t)
{
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
}

// CIELAB (D65) of linear RGB.
Lab labOfLinear(const std::array<double, 3>& rgb)
{
    const double x = (0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2]) / 0.95047;
    const double y = 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
    const double z = (0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2]) / 1.08883;
    return {116.0 * labF(y) - 16.0, 500.0 * (labF(x) - labF(y)), 200.0 * (labF(y) - labF(z))};
}

// How a colour looks to a reader with no red, green or blue cones (Machado, Oliveira and
// Fernandes 2009, severity 1), or as it is ("none").
Lab seenAs(const QColor& colour, const QString& vision)
{
    std::array<double, 3> linear = {channel(colour.red()), channel(colour.green()), channel(colour.blue())};
    using Matrix = std::array<std::array<double, 3>, 3>;
    static const QHash<QString, Matrix> matrices = {
        {QStringLiteral("protan"),
         Matrix{{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
        {QStringLiteral("deutan"),
         Matrix{{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
        {QStringLiteral("tritan"),
         Matrix{{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
    };
    if (matrices.contains(vision)) {
        const Matrix& m = matrices[vision];
        std::array<double, 3> seen{};
        for (size_t row = 0; row < 3; ++row) {
            seen[row] = std::clamp(m[row][0] * linear[0] + m[row][1] * linear[1] + m[row][2] * linear[2], 0.0, 1.0);
        }
        linear = seen;
    }
    return labOfLinear(linear);
}

double radians(double degrees)
{
    return degrees * M_PI / 180.0;
}

// CIEDE2000 colour difference (Sharma, Wu and Dalal 2005).
double deltaE2000(const Lab& first, const Lab& second)
{
    const double c1 = std::hypot(first.a, first.b);
    const double c2 = std::hypot(second.a, second.b);
    const double meanC7 = std::pow((c1 + c2) / 2.0, 7.0);
    const double g = 0.5 * (1.0 - std::sqrt(meanC7 / (meanC7 + std::pow(25.0, 7.0))));
    const double a1 = (1.0 + g) * first.a;
    const double a2 = (1.0 + g) * second.a;
    const double cp1 = std::hypot(a1, first.b);
    const double cp2 = std::hypot(a2, second.b);
    const auto hue = [](double b, double a) {
        const double h = std::atan2(b, a) * 180.0 / M_PI;
        return h < 0.0 ? h + 360.0 : h;
    };
    const double h1 = cp1 == 0.0 ? 0.0 : hue(first.b, a1);
    const double h2 = cp2 == 0.0 ? 0.0 : hue(second.b, a2);
    double dh = 0.0;
    if (cp1 * cp2 != 0.0) {
        dh = h2 - h1;
        dh += dh > 180.0 ? -360.0 : (dh < -180.0 ? 360.0 : 0.0);
    }
    const double dL = second.l - first.l;
    const double dC = cp2 - cp1;
    const double dH = 2.0 * std::sqrt(cp1 * cp2) * std::sin(radians(dh / 2.0));
    const double meanL = (first.l + second.l) / 2.0;
    const double meanCp = (cp1 + cp2) / 2.0;
    double meanH = h1 + h2;
    if (cp1 * cp2 != 0.0) {
        meanH = std::fabs(h1 - h2) <= 180.0 ? (h1 + h2) / 2.0
                                            : (h1 + h2 < 360.0 ? (h1 + h2 + 360.0) / 2.0 : (h1 + h2 - 360.0) / 2.0);
    }
    const double t = 1.0 - 0.17 * std::cos(radians(meanH - 30.0)) + 0.24 * std::cos(radians(2.0 * meanH)) +
                     0.32 * std::cos(radians(3.0 * meanH + 6.0)) - 0.20 * std::cos(radians(4.0 * meanH - 63.0));
    const double dTheta = 30.0 * std::exp(-std::pow((meanH - 275.0) / 25.0, 2.0));
    const double meanCp7 = std::pow(meanCp, 7.0);
    const double rc = 2.0 * std::sqrt(meanCp7 / (meanCp7 + std::pow(25.0, 7.0)));
    const double sl = 1.0 + 0.015 * std::pow(meanL - 50.0, 2.0) / std::sqrt(20.0 + std::pow(meanL - 50.0, 2.0));
    const double sc = 1.0 + 0.045 * meanCp;
    const double sh = 1.0 + 0.015 * meanCp * t;
    const double rt = -std::sin(radians(2.0 * dTheta)) * rc;
    return std::sqrt(std::pow(dL / sl, 2.0) + std::pow(dC / sc, 2.0) + std::pow(dH / sh, 2.0) +
                     rt * (dC / sc) * (dH / sh));
}

}  // namespace

void TestContrast::familyColoursStandApartInOrder_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<int>("count");
    for (const char* theme : {"light", "dark"}) {
        for (int count : {2, 3, 4, 5, 6, 7, 12, 101}) {
            QTest::addRow("%s, %d curves", theme, count) << QString::fromLatin1(theme) << count;
        }
    }
}

// The family palette as numbers: neighbours at least 15 apart in CIEDE2000 (a family of up
// to six), still apart for readers with a colour deficiency, lightness rising with the curve
// (so the order reads in any vision) and 3:1 against the plot background for every size.
void TestContrast::familyColoursStandApartInOrder()
{
    QFETCH(QString, theme);
    QFETCH(int, count);
    // The measure itself, on pairs of its authors' table.
    QVERIFY(std::fabs(deltaE2000({50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}) - 2.0425) < 1e-4);
    QVERIFY(std::fabs(deltaE2000({50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}) - 27.1492) < 1e-4);
    QVERIFY(std::fabs(deltaE2000({2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}) - 0.9082) < 1e-4);
    applyTheme(theme);
    const QPalette palette = QApplication::palette();
    const QColor background = palette.color(theme == QLatin1String("dark") ? QPalette::Dark : QPalette::Light);
    const QList<QColor> colours = FamilyPalette::colours(count, theme);
    QCOMPARE(colours.size(), qsizetype{count});
    double closest = 1e9;
    double closestDeficient = 1e9;
    for (qsizetype k = 0; k < colours.size(); ++k) {
        const QColor& colour = colours.at(k);
        QVERIFY2(contrast(colour, background) >= partFigure,
                 qPrintable(QStringLiteral("%1 on %2: %3:1")
                                .arg(colour.name(), background.name())
                                .arg(contrast(colour, background), 0, 'f', 2)));
        if (k == 0) {
            continue;
        }
        const QColor& before = colours.at(k - 1);
        // Each step of the palette is a clear step of lightness; a larger family's steps are
        // smaller, and only the rounding to 8-bit colour may undo one of them a little.
        const double rise = seenAs(colour, QStringLiteral("none")).l - seenAs(before, QStringLiteral("none")).l;
        QVERIFY2(count <= FamilyPalette::DISTINCT_COLOURS ? rise >= 5.0 : rise > -0.5,
                 qPrintable(QStringLiteral("%1 after %2: %3").arg(colour.name(), before.name()).arg(rise)));
        closest = std::min(closest,
                           deltaE2000(seenAs(before, QStringLiteral("none")), seenAs(colour, QStringLiteral("none"))));
        for (const QString& vision : {QStringLiteral("protan"), QStringLiteral("deutan"), QStringLiteral("tritan")}) {
            closestDeficient = std::min(closestDeficient, deltaE2000(seenAs(before, vision), seenAs(colour, vision)));
        }
    }
    qInfo().noquote() << QStringLiteral("closest neighbours: %1, as a colour-deficient reader sees them: %2")
                             .arg(closest, 0, 'f', 1)
                             .arg(closestDeficient, 0, 'f', 1);
    if (count <= FamilyPalette::DISTINCT_COLOURS) {
        QVERIFY(closest >= 15.0);
        QVERIFY(closestDeficient >= 6.0);
    }
    const double span =
        seenAs(colours.constLast(), QStringLiteral("none")).l - seenAs(colours.constFirst(), QStringLiteral("none")).l;
    QVERIFY2(span >= 30.0, qPrintable(QString::number(span)));
}

QTEST_MAIN(TestContrast)
#include "test_contrast.moc"

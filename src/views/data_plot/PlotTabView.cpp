/*
 * Builds the Data Plot tab: two plots on the left and, in a column on the right, four legend
 * panels above the plot controls. The six curves are made once, in the dark theme's colours, and
 * recoloured later by updateTheme. setStartUpProperties loads the legends from the connection's
 * properties, then enables them and applies the board type. setEnabled and setBoardType together
 * keep the SMU 2 and Vsense 2 legends disabled on a half board. The save and clear questions go
 * through the shared FileDialogs object, so callers can hand in their own answers.
 */
#include "views/data_plot/PlotTabView.h"

#include "KelvraPlotWidgets/FastLineGraph.h"
#include "KelvraPlotWidgets/SingleYPlot.h"
#include "KelvraWidgets/RGIconToggleButton.h"
#include "util/Defaults.h"
#include "util/Failures.h"
#include "util/Version.h"
#include "views/data_plot/DataPlotView.h"
#include "views/data_plot/PlotControlView.h"
#include "views/data_plot/SmuLegendView.h"
#include "views/data_plot/VsenseLegendView.h"

#include <QGridLayout>
#include <QLoggingCategory>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcPlotTabView, "views.PlotTabView")

namespace {

// The only board type that removes the second channels; any other text counts as a full board.
const QString halfBoard = QStringLiteral("half");

QPen linePen(const util::Defaults::LineColours& colours, int channel, const QString& theme)
{
    // The colour text comes from the defaults table for this channel and theme, and every curve
    // uses the same LINE_WIDTH.
    return QPen(QColor(QLatin1String(colours.forChannel(channel, theme))), PlotTabView::LINE_WIDTH);
}

bool hasNewRanges(const QString& firmware)
{
    // Parsed once, on the first call. A firmware of "2.3.9" gives false, while "2.4.0" or later
    // gives true.
    static const util::Version threshold = util::Version::parse(QStringLiteral("2.4.0"));
    try {
        return util::Version::parse(firmware) >= threshold;
    } catch (const util::BadArgument& failure) {
        // Connection has already checked the versions; keep the older list if one slips by.
        qCWarning(lcPlotTabView) << "unreadable firmware version" << firmware << "-" << failure.message();
        return false;
    }
}

}  // namespace

PlotTabView::PlotTabView(QWidget* parent, std::shared_ptr<FileDialogs> dialogs)
    : QGroupBox(parent), data_plot(new DataPlotView(this)), legend_box(new QGroupBox(this)),
      smu_1_legend(new SmuLegendView(1, legend_box)), smu_2_legend(new SmuLegendView(2, legend_box)),
      vsense_1_legend(new VsenseLegendView(1, legend_box)), vsense_2_legend(new VsenseLegendView(2, legend_box)),
      plot_controls(new PlotControlView(legend_box)), m_dialogs(std::move(dialogs))
{
    setAccessibleName(tr("Data Plot"));

    legend_box->setAccessibleName(tr("Legends and plot controls"));
    auto* column = new QVBoxLayout(legend_box);
    column->addWidget(smu_1_legend);
    column->addWidget(smu_2_legend);
    column->addWidget(vsense_1_legend);
    column->addWidget(vsense_2_legend);
    column->addWidget(plot_controls);

    auto* layout = new QGridLayout(this);
    layout->addWidget(data_plot, 0, 0);
    layout->addWidget(legend_box, 0, 1, Qt::AlignTop);
    layout->setColumnStretch(0, 1);

    // This calls the tab's own setEnabled, which disables only the legends' channel controls. With
    // the default "full" board type, all four legends end up disabled.
    setEnabled(false);
    makeCurves();
}

void PlotTabView::makeCurves()
{
    using util::Defaults::SMU_LINE_COLOUR;
    using util::Defaults::VSENSE_LINE_COLOUR;
    // The legends also draw their line icons in "dark" at construction, so curves and icons match
    // until the first updateTheme.
    const QString theme = QStringLiteral("dark");
    SingleYPlot* voltage = data_plot->voltage_plot;
    SingleYPlot* current = data_plot->current_plot;
    smu_1_voltage = voltage->addCurve(linePen(SMU_LINE_COLOUR, 1, theme), tr("SMU 1 Voltage"));
    smu_2_voltage = voltage->addCurve(linePen(SMU_LINE_COLOUR, 2, theme), tr("SMU 2 Voltage"));
    vsense_1_voltage = voltage->addCurve(linePen(VSENSE_LINE_COLOUR, 1, theme), tr("Vsense 1"));
    vsense_2_voltage = voltage->addCurve(linePen(VSENSE_LINE_COLOUR, 2, theme), tr("Vsense 2"));
    smu_1_current = current->addCurve(linePen(SMU_LINE_COLOUR, 1, theme), tr("SMU 1 Current"));
    smu_2_current = current->addCurve(linePen(SMU_LINE_COLOUR, 2, theme), tr("SMU 2 Current"));
}

QString PlotTabView::showSaveDialog(const QString& starting_dir)
{
    const FileDialogs::SaveChoice choice =
        m_dialogs->saveFile(this, tr("Save Plot Data"), starting_dir,
                            QStringLiteral("CSV (Comma delimited) (*.csv);;Text (Tab delimited) (*.txt)"));
    // A name typed without an extension gets the one from the filter chosen in the dialog. For
    // example, "run1" with the tab-delimited filter becomes "run1.txt".
    return FileDialogs::withFilterExtension(choice.path, choice.filter);
}

bool PlotTabView::showConfirmDeleteDialog()
{
    return m_dialogs->askYesNo(this, tr("Clear Data"), tr("Are you sure you want to clear the data?"));
}

void PlotTabView::updateTheme(const QString& theme)
{
    using util::Defaults::SMU_LINE_COLOUR;
    using util::Defaults::VSENSE_LINE_COLOUR;
    data_plot->setPlotColours(theme);
    smu_1_legend->updateTheme(theme);
    smu_2_legend->updateTheme(theme);
    vsense_1_legend->updateTheme(theme);
    vsense_2_legend->updateTheme(theme);
    // The plot controls take no theme, because they read the tint from the current palette
    // themselves.
    plot_controls->updateTheme();
    smu_1_voltage->setPen(linePen(SMU_LINE_COLOUR, 1, theme));
    smu_1_current->setPen(linePen(SMU_LINE_COLOUR, 1, theme));
    smu_2_voltage->setPen(linePen(SMU_LINE_COLOUR, 2, theme));
    smu_2_current->setPen(linePen(SMU_LINE_COLOUR, 2, theme));
    vsense_1_voltage->setPen(linePen(VSENSE_LINE_COLOUR, 1, theme));
    vsense_2_voltage->setPen(linePen(VSENSE_LINE_COLOUR, 2, theme));
    // New pens alone do not redraw the plots, so both plots are asked to replot even when no new
    // data arrives.
    data_plot->voltage_plot->requestReplot();
    data_plot->current_plot->requestReplot();
}

void PlotTabView::setStartUpProperties(const models::SmuProperties& properties)
{
    // An unreadable firmware text falls back to the older range list, with a warning in the log.
    const bool newRanges = hasNewRanges(properties.smu_info.firmware);
    smu_1_legend->setCurrentRanges(newRanges);
    smu_2_legend->setCurrentRanges(newRanges);
    smu_1_legend->setSettings(properties.smu1);
    smu_2_legend->setSettings(properties.smu2);
    vsense_1_legend->setSettings(properties.vs1);
    vsense_2_legend->setSettings(properties.vs2);
    // Enabling must come before the board type. setBoardType enables the second legends only while
    // the first legends' power buttons are enabled.
    setEnabled(true);
    setBoardType(properties.board_type);
}

void PlotTabView::setBoardType(const QString& type)
{
    board_type = type;
    const bool present = type != halfBoard;
    // The second legends follow their first legend's enabled state, so they stay disabled while
    // the tab is disabled, even on a full board.
    smu_2_legend->setEnabled(present && smu_1_legend->power_button->isEnabled());
    vsense_2_legend->setEnabled(present && vsense_1_legend->power_button->isEnabled());
    // switchOn(false) also unchecks the curve switches. switchOn(true) only re-enables them, so
    // after a half board they stay off until the user turns them on.
    smu_2_legend->switchOn(present);
    vsense_2_legend->switchOn(present);
}

void PlotTabView::setEnabled(bool enabled)
{
    // Uses the stored board_type, so the second legends stay disabled on a half board whatever the
    // caller asks.
    const bool second = enabled && board_type != halfBoard;
    smu_1_legend->setEnabled(enabled);
    vsense_1_legend->setEnabled(enabled);
    smu_2_legend->setEnabled(second);
    vsense_2_legend->setEnabled(second);
}

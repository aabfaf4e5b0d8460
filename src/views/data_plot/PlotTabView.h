#pragma once

#include "models/data_models/SmuProperties.h"
#include "views/FileDialogs.h"

#include <QGroupBox>
#include <QString>

#include <memory>

class DataPlotView;
class FastLineGraph;
class PlotControlView;
class SmuLegendView;
class VsenseLegendView;

// The Data Plot tab: the two plots with their six curves, and beside them the legend panel
// of each channel and the plot controls. It builds and shows; the data plot presenter keeps
// the samples and fills the curves. GUI thread only.
class PlotTabView : public QGroupBox {
    Q_OBJECT

public:
    static constexpr double LINE_WIDTH = 3.0;

    explicit PlotTabView(QWidget* parent = nullptr,
                         std::shared_ptr<FileDialogs> dialogs = std::make_shared<FileDialogs>());

    QString board_type = QStringLiteral("full");

    DataPlotView* const data_plot;
    // Beside the plots: the four legends and the plot controls, built inside it.
    QGroupBox* const legend_box;
    SmuLegendView* const smu_1_legend;
    SmuLegendView* const smu_2_legend;
    VsenseLegendView* const vsense_1_legend;
    VsenseLegendView* const vsense_2_legend;
    PlotControlView* const plot_controls;

    // On the voltage plot: SMU 1, SMU 2, Vsense 1, Vsense 2; on the current plot: SMU 1, SMU 2.
    FastLineGraph* smu_1_voltage = nullptr;
    FastLineGraph* smu_1_current = nullptr;
    FastLineGraph* smu_2_voltage = nullptr;
    FastLineGraph* smu_2_current = nullptr;
    FastLineGraph* vsense_1_voltage = nullptr;
    FastLineGraph* vsense_2_voltage = nullptr;

    // The path to save the plotted data to, empty when cancelled. A name typed without an
    // extension gets the one of the filter chosen in the dialog.
    QString showSaveDialog(const QString& starting_dir);
    // True only when the user answers Yes.
    bool showConfirmDeleteDialog();

public slots:
    // Recolours plots, curves, legend icons and buttons for "dark" or "light"; the data stays.
    void updateTheme(const QString& theme);
    // Loads the legend panels from what was read at connection and enables them.
    void setStartUpProperties(const models::SmuProperties& properties);
    // "half": SMU 2 and Vsense 2 are absent, so their controls and curve switches are
    // disabled and the switches off.
    void setBoardType(const QString& board_type);
    // The legends' channel controls only; the curve switches, plots and plot controls work
    // throughout. SMU 2 and Vsense 2 stay disabled on a half board.
    void setEnabled(bool enabled);

private:
    void makeCurves();

    std::shared_ptr<FileDialogs> m_dialogs;
};

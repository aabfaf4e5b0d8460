#pragma once

#include <QGroupBox>
#include <QString>

class SingleYPlot;

// The two live plots of the Data Plot tab against sample number: voltage above current.
// GUI thread only.
class DataPlotView : public QGroupBox {
    Q_OBJECT

public:
    explicit DataPlotView(QWidget* parent = nullptr);

    // Axes, plot backgrounds and plot-area borders in the colours of the installed palette
    // for the theme ("dark" or "light").
    void setPlotColours(const QString& theme);

    SingleYPlot* const voltage_plot;
    SingleYPlot* const current_plot;
};

#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTabWidget>

class ControlPanelView;
class PlotTabView;
class DataLoggerView;
class IVCurveView;

// The main window's central widget: the four tabs, and the one error dialog that may be
// open at a time.
class MainView : public QTabWidget {
    Q_OBJECT

public:
    explicit MainView(QWidget* parent = nullptr);

    // Shows a non-blocking error box; a box shown before is closed and destroyed, so only
    // the latest error stays on screen. The trace, when given, becomes the box's details.
    void showErrorDialog(const QString& title, const QString& message, const QStringList& trace = {});

    ControlPanelView* const control_panel_view;
    PlotTabView* const plot_view;
    DataLoggerView* const data_logger_view;
    IVCurveView* const iv_curve_view;
    QPointer<QMessageBox> error_dialog;
};

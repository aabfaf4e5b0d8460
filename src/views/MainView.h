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
// open at a time. It starts with the Front Panel page only, which is what the window shows
// first; the other tabs hold empty stand-ins until buildHiddenPages() builds their pages in
// place.
class MainView : public QTabWidget {
    Q_OBJECT

public:
    explicit MainView(QWidget* parent = nullptr);

    // Builds the Data Plot, Data Logger and IV Measurement pages where the stand-ins were,
    // keeping the tab that is shown. Once; later calls do nothing.
    void buildHiddenPages();
    bool hiddenPagesBuilt() const { return m_plotView != nullptr; }

    // Shows a non-blocking error box; a box shown before is closed and destroyed, so only
    // the latest error stays on screen. The trace, when given, becomes the box's details.
    void showErrorDialog(const QString& title, const QString& message, const QStringList& trace = {});

    // Null until buildHiddenPages().
    PlotTabView* plotView() const { return m_plotView; }
    DataLoggerView* dataLoggerView() const { return m_dataLoggerView; }
    IVCurveView* ivCurveView() const { return m_ivCurveView; }

    ControlPanelView* const control_panel_view;
    QPointer<QMessageBox> error_dialog;

private:
    // Puts `page` in the place of the stand-in at `index`.
    void replaceStandIn(int index, QWidget* page);

    PlotTabView* m_plotView = nullptr;
    DataLoggerView* m_dataLoggerView = nullptr;
    IVCurveView* m_ivCurveView = nullptr;
};

#include "views/MainView.h"

#include "KelvraWidgets/IconProvider.h"
#include "views/data_logger/DataLoggerView.h"
#include "views/data_plot/PlotTabView.h"
#include "views/front_panel/ControlPanelView.h"
#include "views/iv_curve/IVCurveView.h"

#include <QIcon>

MainView::MainView(QWidget* parent)
    : QTabWidget(parent), control_panel_view(new ControlPanelView(this)), plot_view(new PlotTabView(this)),
      data_logger_view(new DataLoggerView(this)), iv_curve_view(new IVCurveView(this))
{
    setAutoFillBackground(true);
    addTab(control_panel_view, tr("Front Panel"));
    addTab(plot_view, tr("Data Plot"));
    addTab(data_logger_view, tr("Data Logger"));
    addTab(iv_curve_view, tr("IV Measurement"));
}

void MainView::showErrorDialog(const QString& title, const QString& message, const QStringList& trace)
{
    if (error_dialog) {
        error_dialog->close();
        delete error_dialog;
    }
    auto* box = new QMessageBox(this);
    box->setWindowTitle(title);
    box->setWindowIcon(icons::programIcon());
    box->setIcon(QMessageBox::Critical);
    box->setText(message);
    if (!trace.isEmpty()) {
        box->setDetailedText(trace.join(QLatin1Char('\n')));
    }
    box->setModal(false);
    box->show();
    error_dialog = box;
}

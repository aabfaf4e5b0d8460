#include "views/MainView.h"

#include "KelvraWidgets/IconProvider.h"
#include "views/data_logger/DataLoggerView.h"
#include "views/data_plot/PlotTabView.h"
#include "views/front_panel/ControlPanelView.h"
#include "views/iv_curve/IVCurveView.h"

#include <QIcon>
#include <QStackedWidget>

namespace {

// Where a tab widget keeps its pages. A page built there from the start is not moved when it
// is added: with the theme's style sheet installed, every move gives the whole page a new
// style (and every list box its popup), which would cost the start-up once per tab.
QWidget* pageParent(QTabWidget* tabs)
{
    if (auto* stack = tabs->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        return stack;
    }
    return tabs;
}

}  // namespace

MainView::MainView(QWidget* parent)
    : QTabWidget(parent), control_panel_view(new ControlPanelView(pageParent(this))),
      plot_view(new PlotTabView(pageParent(this))), data_logger_view(new DataLoggerView(pageParent(this))),
      iv_curve_view(new IVCurveView(pageParent(this)))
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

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

MainView::MainView(QWidget* parent) : QTabWidget(parent), control_panel_view(new ControlPanelView(pageParent(this)))
{
    setAutoFillBackground(true);
    addTab(control_panel_view, tr("Front Panel"));
    // Stand-ins until their pages are built: the tab bar looks the same from the first paint.
    for (const QString& title : {tr("Data Plot"), tr("Data Logger"), tr("IV Measurement")}) {
        addTab(new QWidget(pageParent(this)), title);
    }
}

void MainView::buildHiddenPages()
{
    if (hiddenPagesBuilt()) {
        return;
    }
    m_plotView = new PlotTabView(pageParent(this));
    m_dataLoggerView = new DataLoggerView(pageParent(this));
    m_ivCurveView = new IVCurveView(pageParent(this));
    replaceStandIn(1, m_plotView);
    replaceStandIn(2, m_dataLoggerView);
    replaceStandIn(3, m_ivCurveView);
}

void MainView::replaceStandIn(int index, QWidget* page)
{
    const int shown = currentIndex();
    QWidget* standIn = widget(index);
    const QString title = tabText(index);
    removeTab(index);
    insertTab(index, page, title);
    delete standIn;
    setCurrentIndex(shown);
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

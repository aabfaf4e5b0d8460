#include "KelvraWidgets/ToolBarWidget.h"

#include <QToolBar>
#include <QWidgetAction>

#include <utility>

namespace {

// Hands the tool bar the widget it already holds, once, instead of a default widget that
// would be moved.
class InPlaceWidgetAction : public QWidgetAction {
public:
    InPlaceWidgetAction(QWidget* widget, QObject* parent) : QWidgetAction(parent), m_widget(widget) {}

protected:
    QWidget* createWidget(QWidget* parent) override
    {
        return m_widget != nullptr && m_widget->parentWidget() == parent ? std::exchange(m_widget, nullptr) : nullptr;
    }

private:
    QWidget* m_widget;
};

}  // namespace

QAction* addToolBarWidget(QToolBar* bar, QWidget* widget)
{
    if (widget->parentWidget() != bar) {
        return bar->addWidget(widget);
    }
    auto* action = new InPlaceWidgetAction(widget, bar);
    bar->addAction(action);
    return action;
}

#pragma once

#include <QWidget>

// The tab's page. Its controls arrive with the tab's own view classes; the class name is
// what the stylesheets select on.
class ControlPanelView : public QWidget {
    Q_OBJECT

public:
    explicit ControlPanelView(QWidget* parent = nullptr);
};

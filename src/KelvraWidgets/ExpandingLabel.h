#pragma once

#include <QLabel>
#include <QString>

class QEnterEvent;
class QEvent;

// A label that takes all the room it is given; the stylesheets size its font by class name.
// Reports the pointer entering (with the label's tool tip) and leaving.
class ExpandingLabel : public QLabel {
    Q_OBJECT

public:
    explicit ExpandingLabel(const QString& text = QString(), QWidget* parent = nullptr);

signals:
    void mouse_enter(const QString& text);
    void mouse_leave();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

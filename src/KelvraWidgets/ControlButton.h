#pragma once

#include <QIcon>
#include <QString>
#include <QToolButton>

// A tool button that grows with its layout (at least 50 × 50 px), showing an icon and,
// when given, a text under it.
class ControlButton : public QToolButton {
    Q_OBJECT

public:
    explicit ControlButton(const QIcon& icon = QIcon(), const QString& text = QString(), QWidget* parent = nullptr);
};

#pragma once

#include <QIcon>
#include <QPushButton>

// A push button showing `icon` at size × size pixels.
class IconButton : public QPushButton {
    Q_OBJECT

public:
    explicit IconButton(const QIcon& icon = QIcon(), int size = 15, QWidget* parent = nullptr);
};

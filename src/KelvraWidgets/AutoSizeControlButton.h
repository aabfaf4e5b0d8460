#pragma once

#include "KelvraWidgets/ControlButton.h"

// A control button whose icon is three quarters of the button's shorter side, following
// every resize.
class AutoSizeControlButton : public ControlButton {
    Q_OBJECT

public:
    explicit AutoSizeControlButton(const QIcon& icon = QIcon(), const QString& text = QString(),
                                   QWidget* parent = nullptr);
};

#pragma once

#include "KelvraWidgets/IconButton.h"

// An icon button whose icon is `scale` times the button's shorter side, following every
// resize. Throws util::BadArgument for a scale outside 0 to 1.
class AutoSizeIconButton : public IconButton {
    Q_OBJECT

public:
    explicit AutoSizeIconButton(const QIcon& icon = QIcon(), double scale = 0.75, QWidget* parent = nullptr);

    double scale() const { return m_scale; }

private:
    double m_scale;
};

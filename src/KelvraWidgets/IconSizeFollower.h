#pragma once

#include <QObject>

class QAbstractButton;

// Keeps a button's icon `scale` times the button's shorter side: after every resize and
// before every paint, so that a size set meanwhile (by a style or an owner) does not stay.
// A child of the button; the button's class stays the one the stylesheets select.
class IconSizeFollower : public QObject {
public:
    IconSizeFollower(QAbstractButton* button, double scale);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();

    QAbstractButton* m_button;
    double m_scale;
};

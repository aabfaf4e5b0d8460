#pragma once

#include <QColor>
#include <QProxyStyle>

class QPalette;

// The colour that shows a control's state against the window: the window colour mixed 60 %
// of the way toward the window-text colour. On both themes' backgrounds (window, group boxes,
// menus, light panels) it reaches 3:1, the contrast a state needs, in either direction.
QColor stateOutline(const QPalette& palette);

// "Fusion", except that check boxes (also in menus and item views) and radio buttons are
// outlined in stateOutline(), and a focused entry field is framed in the highlight colour.
// Fusion derives those outlines from the window colour, only a shade darker, which on a dark
// window leaves an unchecked box or radio button invisible, and darkens the highlight for
// its focus frame until the frame hardly shows on a dark window.
class ThemeStyle : public QProxyStyle {
    Q_OBJECT

public:
    ThemeStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

/*
 * Drives a checkable icon button's glyph and tint from its check state, the theme and the pointer.
 * Every slot and event handler ends in applyLook. applyLook picks the glyph for the state, picks
 * the tint by state, theme and Look from four fixed three-shade rows, and sets a freshly rendered
 * icon. Enter, press and release give hover or press tints; leave, the toggled connection,
 * setChecked and updateTheme return to the base tint.
 */
#include "KelvraWidgets/RGIconToggleButton.h"

#include "KelvraWidgets/IconProvider.h"
#include "util/Failures.h"

#include <QEnterEvent>
#include <QMouseEvent>

namespace {

// Three shades of one state and theme: at rest, under the pointer, and while pressed.
struct Tints {
    QColor base;
    QColor hovered;
    QColor pressed;
};

// Returns a reference to function-local statics, so it stays valid for the life of the program;
// dark is false for the "light" theme.
const Tints& tintsFor(bool checked, bool dark)
{
    static const Tints checkedDark{QColor(0x00, 0x96, 0x39), QColor(0x13, 0xB4, 0x4F), QColor(0x00, 0x7B, 0x2E)};
    static const Tints checkedLight{QColor(0x06, 0x84, 0x5C), QColor(0x38, 0x9D, 0x7D), QColor(0x05, 0x63, 0x45)};
    static const Tints uncheckedDark{QColor(0xC3, 0x14, 0x4B), QColor(0xD2, 0x3C, 0x6C), QColor(0x9C, 0x08, 0x37)};
    static const Tints uncheckedLight{QColor(0xA5, 0x11, 0x3F), QColor(0xB7, 0x41, 0x65), QColor(0x7C, 0x0D, 0x2F)};
    if (checked) {
        return dark ? checkedDark : checkedLight;
    }
    return dark ? uncheckedDark : uncheckedLight;
}

}  // namespace

RGIconToggleButton::RGIconToggleButton(const QString& uncheckedGlyph, const QString& checkedGlyph, double scale,
                                       QWidget* parent)
    : AutoSizeIconButton(QIcon(), scale, parent), m_uncheckedGlyph(uncheckedGlyph),
      m_checkedGlyph(checkedGlyph.isEmpty() ? uncheckedGlyph : checkedGlyph)
{
    setCheckable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A new button is unchecked, so its first icon is the unchecked glyph in the base tint.
    applyLook(false, Look::Base);
    // Catches toggles from clicks and keys as well as from code, so the glyph and tint flip
    // together with the state.
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) { applyLook(checked, Look::Base); });
}

void RGIconToggleButton::applyLook(bool checked, Look look)
{
    const Tints& tints = tintsFor(checked, m_theme == QLatin1String("dark"));
    m_glyph = checked ? m_checkedGlyph : m_uncheckedGlyph;
    m_tint = look == Look::Hovered ? tints.hovered : look == Look::Pressed ? tints.pressed : tints.base;
    setIcon(icons::icon(m_glyph, m_tint));
}

void RGIconToggleButton::setChecked(bool checked)
{
    applyLook(checked, Look::Base);
    // The look is applied before the base call, so even an unchanged state loses a hover or press
    // tint. When the state does change, the toggled handler applies the same base look again.
    AutoSizeIconButton::setChecked(checked);
}

void RGIconToggleButton::updateTheme(const QString& theme)
{
    // The name is checked before anything is stored, so a bad name leaves both m_theme and the
    // icon as they were.
    if (theme != QLatin1String("dark") && theme != QLatin1String("light")) {
        throw util::BadArgument(QStringLiteral("Theme must be one of ['dark', 'light']"));
    }
    m_theme = theme;
    applyLook(isChecked(), Look::Base);
}

void RGIconToggleButton::enterEvent(QEnterEvent* event)
{
    AutoSizeIconButton::enterEvent(event);
    applyLook(isChecked(), Look::Hovered);
}

void RGIconToggleButton::leaveEvent(QEvent* event)
{
    AutoSizeIconButton::leaveEvent(event);
    applyLook(isChecked(), Look::Base);
}

void RGIconToggleButton::mousePressEvent(QMouseEvent* event)
{
    // Only the left button shows the pressed tint; other buttons pass to the base handler with the
    // look unchanged.
    if (event->button() == Qt::LeftButton) {
        applyLook(isChecked(), Look::Pressed);
    }
    AutoSizeIconButton::mousePressEvent(event);
}

void RGIconToggleButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A click toggles inside the base handler; the tint then follows the new state.
    AutoSizeIconButton::mouseReleaseEvent(event);
    // A release inside the button leaves the pointer over it, so it gets the hover tint; a press
    // dragged out and released outside ends in the base tint.
    applyLook(isChecked(), rect().contains(event->position().toPoint()) ? Look::Hovered : Look::Base);
}

/*
 * An AutoSizeControlButton whose icon is rebuilt from one of two glyphs each time the checked
 * state toggles.
 */
#include "KelvraWidgets/CheckableControlButton.h"

#include "KelvraWidgets/IconProvider.h"

#include <QGuiApplication>
#include <QPalette>

CheckableControlButton::CheckableControlButton(const QString& falseGlyph, const QString& trueGlyph, QWidget* parent)
    : AutoSizeControlButton(QIcon(), QString(), parent), m_falseGlyph(falseGlyph),
      m_trueGlyph(trueGlyph.isEmpty() ? falseGlyph : trueGlyph)
{
    setCheckable(true);
    // Called once by hand so the unchecked glyph shows before any toggle happens.
    showState(false);
    connect(this, &QAbstractButton::toggled, this, &CheckableControlButton::showState);
}

void CheckableControlButton::showState(bool checked)
{
    m_glyph = checked ? m_trueGlyph : m_falseGlyph;
    // Read on every state change, so a toggle after a theme switch takes the new colour.
    m_tint = QGuiApplication::palette().color(QPalette::ButtonText);
    setIcon(icons::icon(m_glyph, m_tint));
}

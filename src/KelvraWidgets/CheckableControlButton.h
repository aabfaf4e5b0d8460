#pragma once

#include "KelvraWidgets/AutoSizeControlButton.h"

#include <QColor>
#include <QString>

// A checkable control button with one glyph per state (pause/play, grid-off/grid), tinted in
// the application palette's ButtonText colour of the moment it last changed state.
class CheckableControlButton : public AutoSizeControlButton {
    Q_OBJECT

public:
    // The checked glyph defaults to the unchecked one.
    explicit CheckableControlButton(const QString& falseGlyph, const QString& trueGlyph = QString(),
                                    QWidget* parent = nullptr);

    QString falseIcon() const { return m_falseGlyph; }
    QString trueIcon() const { return m_trueGlyph; }
    // What the button shows now.
    QString glyph() const { return m_glyph; }
    QColor tint() const { return m_tint; }

private:
    void showState(bool checked);

    QString m_falseGlyph;
    QString m_trueGlyph;
    QString m_glyph;
    QColor m_tint;
};

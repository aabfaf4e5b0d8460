#pragma once

#include "KelvraWidgets/AutoSizeIconButton.h"

#include <QColor>
#include <QString>
#include <QStringList>

// An on/off power button whose glyph alone shows the state: red while unchecked, green while
// checked, lighter under the pointer and darker while pressed, from a fixed table for the
// "dark" and "light" themes ("dark" until updateTheme says otherwise). Views react to the
// toggled and clicked signals. GUI thread only.
class RGIconToggleButton : public AutoSizeIconButton {
    Q_OBJECT

public:
    // The glyph's share of the button's height.
    static constexpr double DEFAULT_SCALE = 0.75;

    // The checked glyph defaults to the unchecked one. Throws as AutoSizeIconButton.
    explicit RGIconToggleButton(const QString& uncheckedGlyph, const QString& checkedGlyph = QString(),
                                double scale = DEFAULT_SCALE, QWidget* parent = nullptr);

    // The glyph names for unchecked and checked.
    QStringList icons() const { return {m_uncheckedGlyph, m_checkedGlyph}; }
    QString theme() const { return m_theme; }
    // What the button shows now.
    QString glyph() const { return m_glyph; }
    QColor tint() const { return m_tint; }

public slots:
    // Hides QAbstractButton::setChecked so that a call that changes nothing still drops a
    // hover or press tint.
    void setChecked(bool checked);
    // Throws util::BadArgument "Theme must be one of ['dark', 'light']" for any other name,
    // changing nothing.
    void updateTheme(const QString& theme);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Look { Base, Hovered, Pressed };
    void applyLook(bool checked, Look look);

    QString m_uncheckedGlyph;
    QString m_checkedGlyph;
    QString m_theme = QStringLiteral("dark");
    QString m_glyph;
    QColor m_tint;
};

#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

#include <array>

class QPropertyAnimation;

// A two-position switch: a rounded track with a round handle that slides to the right when
// on. A user's toggle (click or keyboard) slides the handle over 120 ms; setChecked from code
// puts it in place at once. Colours come from the application palette at the last
// updateTheme(), which owners call after every theme change. Views connect `toggled`.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
    // The x position of the handle's centre, in pixels; animated.
    Q_PROPERTY(int offset READ offset WRITE setOffset)

public:
    explicit ToggleSwitch(QWidget* parent = nullptr, int trackRadius = 10, int handleRadius = 8,
                          const QString& checkedText = QString(), const QString& uncheckedText = QString());

    int offset() const { return m_offset; }
    void setOffset(int offset);

    QSize sizeHint() const override;

public slots:
    // Hides QAbstractButton::setChecked: the handle goes to its place without sliding.
    void setChecked(bool checked);
    void updateTheme();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void nextCheckState() override;

private:
    int endOffset(bool checked) const;
    void placeHandle();

    int m_trackRadius;
    int m_handleRadius;
    int m_margin;
    int m_baseOffset;
    int m_offset;
    QString m_checkedText;
    QString m_uncheckedText;

    // Index 0 unchecked, 1 checked.
    std::array<QColor, 2> m_trackColours;
    std::array<QColor, 2> m_handleColours;
    std::array<QColor, 2> m_textColours;
    qreal m_trackOpacity = 1.0;

    QPropertyAnimation* m_slide;
    bool m_userToggle = false;
};

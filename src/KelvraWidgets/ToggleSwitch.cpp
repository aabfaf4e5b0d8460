/*
 * Draws a rounded track and a round handle whose x centre, the animatable offset property, is the
 * one moving part. The toggled connection chooses how it moves. While nextCheckState runs,
 * m_userToggle is set and the animation slides offset from where it is to the new state's end. Any
 * other toggle, setChecked and every resize go through placeHandle, which stops a slide and jumps
 * to the end. updateTheme copies palette colours into two-entry arrays indexed by check state, and
 * paintEvent reads them.
 */
#include "KelvraWidgets/ToggleSwitch.h"

#include "KelvraWidgets/ThemeStyle.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPropertyAnimation>
#include <QResizeEvent>

#include <algorithm>

namespace {

// Length of a user-driven slide, in milliseconds.
constexpr int slideMilliseconds = 120;

}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent, int trackRadius, int handleRadius, const QString& checkedText,
                           const QString& uncheckedText)
    : QAbstractButton(parent), m_trackRadius(std::max(0, trackRadius)), m_handleRadius(std::max(0, handleRadius)),
      m_margin(std::max(0, m_handleRadius - m_trackRadius)), m_baseOffset(std::max(m_handleRadius, m_trackRadius)),
      m_offset(m_baseOffset), m_checkedText(checkedText), m_uncheckedText(uncheckedText),
      m_slide(new QPropertyAnimation(this, "offset", this))
{
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    m_slide->setDuration(slideMilliseconds);
    // A toggle that does not come through nextCheckState (e.g. a call through a base-class
    // pointer) must not leave the handle on the wrong side.
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        // The slide starts from the handle's current offset, so a second click during a slide
        // turns it back from there instead of jumping.
        if (m_userToggle) {
            m_slide->stop();
            m_slide->setStartValue(m_offset);
            m_slide->setEndValue(endOffset(checked));
            m_slide->start();
        } else {
            placeHandle();
        }
    });
    updateTheme();
}

void ToggleSwitch::setOffset(int offset)
{
    m_offset = offset;
    update();
}

QSize ToggleSwitch::sizeHint() const
{
    // Defaults give 4·10 by 2·10, so 40 by 20. A handle of 12 on a track of 10 adds a margin of 2
    // on each side, giving 44 by 24, the handle just touching the edges.
    return {4 * m_trackRadius + 2 * m_margin, 2 * m_trackRadius + 2 * m_margin};
}

int ToggleSwitch::endOffset(bool checked) const
{
    // Unchecked puts the centre m_baseOffset from the left edge, and checked puts it the same
    // distance from the right. At width 40 and base offset 10 these are 10 and 30.
    return checked ? width() - m_baseOffset : m_baseOffset;
}

void ToggleSwitch::placeHandle()
{
    // Stopped first so that a running slide cannot overwrite the placed offset on its next frame.
    m_slide->stop();
    setOffset(endOffset(isChecked()));
}

void ToggleSwitch::setChecked(bool checked)
{
    QAbstractButton::setChecked(checked);
    // The base call emits toggled only on a change, which places the handle already. Placing it
    // again ends a slide in progress even when the state stays the same.
    placeHandle();
}

void ToggleSwitch::nextCheckState()
{
    // The flag is true only during the base call, which emits toggled for a click or key press.
    // That lets the handler tell a user's toggle from any other.
    m_userToggle = true;
    QAbstractButton::nextCheckState();
    m_userToggle = false;
}

void ToggleSwitch::updateTheme()
{
    const QPalette palette = QGuiApplication::palette();
    // A handle bigger than the track sits on a half-transparent track and takes the text or
    // highlight colour, with its label in the field or highlighted-text colour. A handle inside
    // the track swaps those roles.
    const bool bigHandle = m_handleRadius > m_trackRadius;
    // Off, the track is drawn in the colour that shows a state against the window and the
    // knob in the field colour, which stands out from that track in both themes.
    m_trackColours[0] = stateOutline(palette);
    m_trackColours[1] = palette.color(QPalette::Highlight);
    m_handleColours[0] = palette.color(bigHandle ? QPalette::Text : QPalette::Base);
    m_handleColours[1] = palette.color(bigHandle ? QPalette::Highlight : QPalette::HighlightedText);
    m_textColours[0] = palette.color(bigHandle ? QPalette::Base : QPalette::Text);
    m_textColours[1] = palette.color(bigHandle ? QPalette::HighlightedText : QPalette::Highlight);
    m_trackOpacity = bigHandle ? 0.5 : 1.0;
    update();
}

void ToggleSwitch::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeHandle();
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    // Index into the colour arrays: 0 unchecked, 1 checked.
    const size_t state = isChecked() ? 1 : 0;
    QColor track = m_trackColours[state];
    QColor handle = m_handleColours[state];
    QColor text = m_textColours[state];
    qreal trackOpacity = m_trackOpacity;
    // Disabled uses roles from the widget's own palette, read at paint time, instead of the stored
    // state colours, and dims the track to 80 %; for example, 0.5 becomes 0.4.
    if (!isEnabled()) {
        track = palette().color(QPalette::Shadow);
        handle = palette().color(QPalette::Mid);
        text = palette().color(QPalette::Shadow);
        trackOpacity *= 0.8;
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    painter.setOpacity(trackOpacity);
    painter.setBrush(track);
    painter.drawRoundedRect(QRectF(m_margin, m_margin, width() - 2 * m_margin, height() - 2 * m_margin), m_trackRadius,
                            m_trackRadius);

    painter.setOpacity(1.0);
    painter.setBrush(handle);
    // The handle's square is centred on (m_offset, m_baseOffset), so it sits as far from the top
    // as its end positions sit from the sides.
    const QRectF handleSquare(m_offset - m_handleRadius, m_baseOffset - m_handleRadius, 2 * m_handleRadius,
                              2 * m_handleRadius);
    painter.drawEllipse(handleSquare);

    const QString& label = isChecked() ? m_checkedText : m_uncheckedText;
    // A label is drawn only on a handle with a radius. Its pixel size equals the radius, so an
    // 8-pixel handle gets 8-pixel text centred in its 16-pixel square.
    if (!label.isEmpty() && m_handleRadius > 0) {
        QFont labelFont = font();
        labelFont.setPixelSize(m_handleRadius);
        painter.setFont(labelFont);
        painter.setPen(text);
        painter.drawText(handleSquare, Qt::AlignCenter, label);
    }
}

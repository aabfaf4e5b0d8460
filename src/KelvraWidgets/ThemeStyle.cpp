#include "KelvraWidgets/ThemeStyle.h"

#include <QPainter>
#include <QPalette>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>
#include <memory>

namespace {

constexpr double outlineMix = 0.6;

// Fusion outlines a check box in the window colour darkened by 140 % and lightened again by
// 110 %, and a radio button in the window colour darkened by 150 %. The window colour that
// those steps turn into `outline`.
QColor outlineSource(const QColor& outline, double darkening)
{
    return QColor::fromHsvF(outline.hsvHueF(), outline.hsvSaturationF(),
                            std::min<float>(1.0F, static_cast<float>(outline.valueF() * darkening)));
}

// A frame of one pixel in the highlight colour along the edge of a focused field.
void drawFocusFrame(const QStyleOption& option, QPainter* painter)
{
    if (!option.state.testFlag(QStyle::State_HasFocus) || !option.state.testFlag(QStyle::State_Enabled)) {
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(option.palette.color(QPalette::Highlight), 1.0));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5), 2.0, 2.0);
    painter->restore();
}

}  // namespace

QColor stateOutline(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    const auto mix = [](int from, int to) { return from + qRound((to - from) * outlineMix); };
    return QColor(mix(window.red(), text.red()), mix(window.green(), text.green()), mix(window.blue(), text.blue()));
}

ThemeStyle::ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    const bool box = element == PE_IndicatorCheckBox;
    if ((!box && element != PE_IndicatorRadioButton) || option == nullptr) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        // A field inside a spin box or combo box has no frame of its own: its owner draws one.
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (element == PE_PanelLineEdit && frame != nullptr && frame->lineWidth > 0) {
            drawFocusFrame(*option, painter);
        }
        return;
    }
    // Fusion reads the check box's own fields through its option type, so the copy keeps it.
    std::unique_ptr<QStyleOption> copy;
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
        copy = std::make_unique<QStyleOptionButton>(*button);
    } else {
        copy = std::make_unique<QStyleOption>(*option);
    }
    // A disabled control's palette mixes toward its dimmed text, so its outline recedes but stays.
    const QColor outline = stateOutline(option->palette);
    copy->palette.setColor(QPalette::Window, outlineSource(outline, box ? 1.40 / 1.10 : 1.50));
    QProxyStyle::drawPrimitive(element, copy.get(), painter, widget);
}

void ThemeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if ((control == CC_SpinBox || control == CC_ComboBox) && option != nullptr) {
        drawFocusFrame(*option, painter);
    }
}

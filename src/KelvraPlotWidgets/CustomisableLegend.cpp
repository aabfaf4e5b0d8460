#include "KelvraPlotWidgets/CustomisableLegend.h"

#include "KelvraPlotWidgets/RichLegendItem.h"
#include "KelvraPlotWidgets/SingleYPlot.h"
#include "util/Failures.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPointer>

CustomisableLegend::CustomisableLegend(const QString& fontFamily, const LegendOptions& options)
    : m_fontFamily(fontFamily), m_offset(options.offset)
{
    QFont labelFont = SingleYPlot::fontFromFamilies(fontFamily, 0);
    labelFont.setPointSizeF(options.labelTextSize > 0 ? options.labelTextSize : 9.0);
    setFont(labelFont);
    setSelectedFont(labelFont);
    setTextColor(options.labelTextColour.isValid() ? options.labelTextColour
                                                   : QGuiApplication::palette().color(QPalette::WindowText));
    setBorderPen(options.pen);
    setBrush(options.brush);
    // The offset is kept as extra margin on the anchored sides; draw() keeps the frame
    // inside it, so the legend's box starts exactly at the offset.
    const QMargins padding = margins();
    setMargins(QMargins(padding.left() + std::max(0, m_offset.x()), padding.top() + std::max(0, m_offset.y()),
                        padding.right() + std::max(0, -m_offset.x()), padding.bottom() + std::max(0, -m_offset.y())));
}

void CustomisableLegend::attachTo(QCPAxisRect* plotArea)
{
    // Entries made before the legend had a plot never learn of it; they are made afresh.
    QList<QPair<QPointer<QCPAbstractPlottable>, QString>> entries;
    for (int i = 0; i < itemCount(); ++i) {
        if (RichLegendItem* existing = entry(i)) {
            entries.append({existing->curve(), existing->label()});
        }
    }
    clearItems();

    if (layout()) {
        layout()->take(this);
    }
    const Qt::Alignment alignment =
        (m_offset.x() < 0 ? Qt::AlignRight : Qt::AlignLeft) | (m_offset.y() < 0 ? Qt::AlignBottom : Qt::AlignTop);
    // Offsets count from the plot area's edge, not from the inset layout's own margin.
    plotArea->insetLayout()->setMargins(QMargins());
    plotArea->insetLayout()->addElement(this, alignment);
    setVisible(true);
    moveOntoLegendLayer(this);
    for (const auto& [curve, label] : entries) {
        if (curve) {
            addItem(curve, label);
        }
    }
}

void CustomisableLegend::moveOntoLegendLayer(QCPLayerable* layerable)
{
    if (!mParentPlot) {
        return;
    }
    if (QCPLayer* legendLayer = mParentPlot->layer(QStringLiteral("legend"))) {
        layerable->setLayer(legendLayer);
    }
}

RichLegendItem* CustomisableLegend::addItem(QCPAbstractPlottable* curve, const QString& name)
{
    if (!curve) {
        return nullptr;
    }
    auto* entry = new RichLegendItem(this, curve, name, m_fontFamily);
    QCPLegend::addItem(entry);
    moveOntoLegendLayer(entry);
    connect(curve, &QObject::destroyed, this, &CustomisableLegend::removeDeletedEntries, Qt::QueuedConnection);
    return entry;
}

bool CustomisableLegend::removeEntry(QCPAbstractPlottable* curve)
{
    for (int i = 0; i < itemCount(); ++i) {
        auto* candidate = qobject_cast<QCPPlottableLegendItem*>(item(i));
        if (candidate && candidate->plottable() == curve) {
            return removeItem(i);
        }
    }
    return false;
}

void CustomisableLegend::removeDeletedEntries()
{
    for (int i = itemCount() - 1; i >= 0; --i) {
        auto* candidate = qobject_cast<RichLegendItem*>(item(i));
        if (candidate && !candidate->curve()) {
            removeItem(i);
        }
    }
}

RichLegendItem* CustomisableLegend::entry(int index) const
{
    return qobject_cast<RichLegendItem*>(item(index));
}

void CustomisableLegend::setTextColour(const QColor& colour)
{
    if (!colour.isValid()) {
        throw util::BadArgument(QStringLiteral("Invalid colour"));
    }
    // Sets the legend's default and every present label alike.
    setTextColor(colour);
    setSelectedTextColor(colour);
}

void CustomisableLegend::setTextColour(const QString& name)
{
    const QColor colour = QColor::fromString(name);
    if (!colour.isValid()) {
        throw util::BadArgument(QStringLiteral("Invalid colour: ") + name);
    }
    setTextColour(colour);
}

void CustomisableLegend::setTextColour(int red, int green, int blue)
{
    if (red < 0 || red > 255 || green < 0 || green > 255 || blue < 0 || blue > 255) {
        throw util::BadArgument(QStringLiteral("Invalid colour: (%1, %2, %3)").arg(red).arg(green).arg(blue));
    }
    setTextColour(QColor(red, green, blue));
}

void CustomisableLegend::setLabelTextSize(double points)
{
    if (points <= 0) {
        throw util::BadArgument(QStringLiteral("Invalid text size: %1").arg(points));
    }
    QFont labelFont = font();
    labelFont.setPointSizeF(points);
    setFont(labelFont);
    setSelectedFont(labelFont);
}

void CustomisableLegend::draw(QCPPainter* painter)
{
    const QRect frame = mOuterRect.adjusted(std::max(0, m_offset.x()), std::max(0, m_offset.y()),
                                            -std::max(0, -m_offset.x()), -std::max(0, -m_offset.y()));
    painter->setBrush(getBrush());
    painter->setPen(getBorderPen());
    painter->drawRect(frame);
}

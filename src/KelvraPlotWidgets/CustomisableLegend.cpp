/*
 * Lays a QCPLegend over one plot area and works out, at each replot, its size, where it sits and
 * which entries it shows. Once attachTo has given it a plot area, the layout phase of update calls
 * arrange to fold entries into columns, cut labels and keep a place for a "more" line, then picks
 * a place (fixed, or found by leastCoveredPlace from the visible curves' pixels) and sets the
 * outer rectangle. updateLayout, draw, toolTipAt and minimumOuterSizeHint then read the
 * Arrangement and counts kept from that pass. Before attachTo, layout and size are QCPLegend's
 * own.
 */
#include "KelvraPlotWidgets/CustomisableLegend.h"

#include "KelvraPlotWidgets/LegendKeyItem.h"
#include "KelvraPlotWidgets/RichLegendItem.h"
#include "KelvraPlotWidgets/SingleYPlot.h"
#include "util/Failures.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QTextDocumentFragment>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Place = CustomisableLegend::Place;

// The corners first, then the places between them from the top down: on a tie the legend
// takes a corner.
QList<Place> candidatePlaces()
{
    // With EDGE_STEPS at 6 this makes fourteen places: the four corners, left before right, then
    // steps 1 to 5 down the edges, left and right in turn; list order settles ties in
    // leastCoveredPlace.
    QList<Place> places = {
        {false, 0}, {true, 0}, {false, CustomisableLegend::EDGE_STEPS}, {true, CustomisableLegend::EDGE_STEPS}};
    for (int step = 1; step < CustomisableLegend::EDGE_STEPS; ++step) {
        places << Place{false, step} << Place{true, step};
    }
    return places;
}

// Points taken from all curves together for finding a free corner: fifty sweeps of a
// thousand points, or one of a hundred thousand, are judged as well from every few of them.
constexpr qint64 sampledPoints = 20000;
// Room around the legend in which a point still counts as hidden: a marker's radius.
constexpr double markerRoom = 4.0;

// Whether the segment from a to b passes through `box` (Liang and Barsky's clipping test).
bool crosses(const QPointF& a, const QPointF& b, const QRectF& box)
{
    // Most pieces of a curve lie well away from a corner.
    if (std::max(a.x(), b.x()) < box.left() || std::min(a.x(), b.x()) > box.right() ||
        std::max(a.y(), b.y()) < box.top() || std::min(a.y(), b.y()) > box.bottom()) {
        // A segment whose bounding rectangle misses the box cannot cross it, so the clipping below
        // is skipped.
        return false;
    }
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    double enter = 0.0;
    double leave = 1.0;
    // For each edge, t = q/p is where the line a + t·(b − a) meets it; negative p means the line
    // enters there, positive means it leaves. Example: a = (0, 5), b = (10, 5), box x 4 to 6, y 0
    // to 10: p = {−10, 10, 0, 0}, q = {−4, 6, 5, 5}, so enter 0.4, leave 0.6, and it crosses.
    const std::array<double, 4> p = {-dx, dx, -dy, dy};
    const std::array<double, 4> q = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(), box.bottom() - a.y()};
    for (size_t k = 0; k < 4; ++k) {
        // Zero p means the segment runs parallel to that edge: it misses when it lies outside it
        // (q < 0), and that edge puts no bound on t otherwise.
        if (p[k] == 0.0) {
            if (q[k] < 0.0) {
                return false;
            }
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0.0) {
            enter = std::max(enter, t);
        } else {
            leave = std::min(leave, t);
        }
        // Entering after leaving means no part of the segment lies inside all four edges.
        if (enter > leave) {
            return false;
        }
    }
    return true;
}

// How many points, and lines between them, of `plottable` lie in each of the boxes.
template <class Container>
void countCovered(const QCPAbstractPlottable* plottable, const Container& data, int stride, const QList<QRectF>& boxes,
                  QList<qint64>& counts)
{
    // Only every stride-th point is taken, and lines join consecutive taken points: with stride 5,
    // lines span points 0 to 5, 5 to 10, and so on.
    const int size = data.size();
    bool havePrevious = false;
    QPointF previous;
    for (int k = 0; k < size; k += stride) {
        const auto point = data.at(k);
        double x = 0.0;
        double y = 0.0;
        plottable->coordsToPixels(point->key, point->value, x, y);
        // A point with no finite pixel is skipped and breaks the line, so no line is counted
        // across the gap.
        if (!std::isfinite(x) || !std::isfinite(y)) {
            havePrevious = false;
            continue;
        }
        const QPointF pixel(x, y);
        for (qsizetype c = 0; c < boxes.size(); ++c) {
            // A point inside a box adds one, and the line reaching it adds another when it touches
            // that box.
            counts[c] += boxes[c].contains(pixel) ? 1 : 0;
            counts[c] += havePrevious && crosses(previous, pixel, boxes[c]) ? 1 : 0;
        }
        previous = pixel;
        havePrevious = true;
    }
}

QString plainLabel(const QString& label)
{
    // The text a rich-text label shows, for the tool tip; plain labels come back as they are.
    return Qt::mightBeRichText(label) ? QTextDocumentFragment::fromHtml(label).toPlainText() : label;
}

}  // namespace

// The first place is the corner the offset's signs name: right for negative x, bottom (step
// EDGE_STEPS) for negative y; a negative maximum label width becomes 0, no limit.
CustomisableLegend::CustomisableLegend(const QString& fontFamily, const LegendOptions& options)
    : m_fontFamily(fontFamily), m_offset(options.offset), m_placement(options.placement),
      m_maximumLabelWidth(std::max(0, options.maximumLabelWidth)), m_place{options.offset.x() < 0,
                                                                           options.offset.y() < 0 ? EDGE_STEPS : 0}
{
    QFont labelFont = SingleYPlot::fontFromFamilies(fontFamily, 0);
    // A size of 0 or less gives 9 points; selected labels use the same font.
    labelFont.setPointSizeF(options.labelTextSize > 0 ? options.labelTextSize : 9.0);
    setFont(labelFont);
    setSelectedFont(labelFont);
    // An invalid colour, the default, takes the palette's window text colour.
    setTextColor(options.labelTextColour.isValid() ? options.labelTextColour
                                                   : QGuiApplication::palette().color(QPalette::WindowText));
    setBorderPen(options.pen);
    setBrush(options.brush);
}

void CustomisableLegend::setPlacement(LegendOptions::Placement placement)
{
    // Only stored; the next replot's layout phase uses it.
    m_placement = placement;
}

void CustomisableLegend::attachTo(QCPAxisRect* plotArea)
{
    // Entries made before the legend had a plot never learn of it; they are made afresh.
    struct Entry {
        QPointer<QCPAbstractPlottable> curve;
        QString label;
        Qt::PenStyle style = Qt::SolidLine;
        bool key = false;
    };
    QList<Entry> entries;
    // Curve entries hold their curve through a QPointer, so one whose curve has been deleted is
    // dropped below; items that are neither curve entries nor keys are not carried over.
    for (int i = 0; i < itemCount(); ++i) {
        if (RichLegendItem* existing = entry(i)) {
            entries.append({existing->curve(), existing->label(), Qt::SolidLine, false});
        } else if (auto* key = qobject_cast<LegendKeyItem*>(item(i))) {
            entries.append({nullptr, key->label(), key->style(), true});
        }
    }
    clearItems();

    // Taken out of any earlier layout so that it sits in one only.
    if (layout()) {
        layout()->take(this);
    }
    const Qt::Alignment alignment =
        (m_offset.x() < 0 ? Qt::AlignRight : Qt::AlignLeft) | (m_offset.y() < 0 ? Qt::AlignBottom : Qt::AlignTop);
    // Offsets count from the plot area's edge, not from the inset layout's own margin.
    plotArea->insetLayout()->setMargins(QMargins());
    plotArea->insetLayout()->addElement(this, alignment);
    m_plotArea = plotArea;
    setVisible(true);
    // This and the re-adding come after addElement: moveOntoLegendLayer does nothing while the
    // legend has no parent plot.
    moveOntoLegendLayer(this);
    for (const Entry& made : entries) {
        if (made.key) {
            addKey(made.label, made.style);
        } else if (made.curve) {
            addItem(made.curve, made.label);
        }
    }
}

void CustomisableLegend::moveOntoLegendLayer(QCPLayerable* layerable)
{
    // Without a parent plot, or a layer named "legend", the layer stays as it is.
    if (!mParentPlot) {
        return;
    }
    if (QCPLayer* legendLayer = mParentPlot->layer(QStringLiteral("legend"))) {
        layerable->setLayer(legendLayer);
    }
}

RichLegendItem* CustomisableLegend::addItem(QCPAbstractPlottable* curve, const QString& name)
{
    // A null curve adds nothing and gives null.
    if (!curve) {
        return nullptr;
    }
    auto* entry = new RichLegendItem(this, curve, name, m_fontFamily);
    QCPLegend::addItem(entry);
    moveOntoLegendLayer(entry);
    // Queued, so removeDeletedEntries runs after the curve is gone, when the entry's QPointer
    // reads null.
    connect(curve, &QObject::destroyed, this, &CustomisableLegend::removeDeletedEntries, Qt::QueuedConnection);
    return entry;
}

LegendKeyItem* CustomisableLegend::addKey(const QString& name, Qt::PenStyle style)
{
    auto* key = new LegendKeyItem(this, name, style, m_fontFamily);
    QCPLegend::addItem(key);
    moveOntoLegendLayer(key);
    return key;
}

bool CustomisableLegend::removeEntry(QCPAbstractPlottable* curve)
{
    // Only the first entry for the curve goes; key entries are not plottable items and never
    // match.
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
    // Walks from the end so a removal does not shift items still to be checked.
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

QString CustomisableLegend::toolTipAt(const QPointF& position) const
{
    if (!realVisibility() || !mOuterRect.contains(position.toPoint())) {
        return {};
    }
    // Only entries shown at the last layout can be under the point, and only a cut label gives a
    // tip.
    for (int i = 0; i < std::min(m_shown, itemCount()); ++i) {
        QCPAbstractLegendItem* shown = item(i);
        const auto* eliding = dynamic_cast<const ElidingLegendEntry*>(shown);
        if (eliding == nullptr || !shown->outerRect().contains(position.toPoint()) ||
            !eliding->text().elided(shown->font())) {
            continue;
        }
        const QString whole = plainLabel(eliding->text().label());
        return whole.size() > TIP_LENGTH ? whole.left(TIP_LENGTH) + QChar(0x2026) : whole;
    }
    // The more line is kept relative to the box, so it is moved by the box's top left first.
    if (m_arrangement.more.translated(mOuterRect.topLeft()).contains(position.toPoint())) {
        return tr("%n more entries find no room in the legend.", nullptr, hiddenEntryCount());
    }
    return {};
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
    // A name QColor::fromString does not know gives an invalid colour and fails here.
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
    // Keeps the current font's family and settings, changing only its size.
    QFont labelFont = font();
    labelFont.setPointSizeF(points);
    setFont(labelFont);
    setSelectedFont(labelFont);
}

QString CustomisableLegend::moreText(int hidden)
{
    // %n picks the translation's plural form for the count.
    return tr("+%n more", nullptr, hidden);
}

CustomisableLegend::Arrangement CustomisableLegend::arrange(const QSize& area)
{
    Arrangement result;
    // Reset first, so an early return leaves no entry counted as shown.
    m_shown = 0;
    m_columns = 0;
    const int count = itemCount();
    const QMargins padding = margins();
    // The offset applies on both sides, and the margins come off too: area 400 × 100, offset (10,
    // 10), margins 5 give 370 × 70.
    const int width = area.width() - 2 * std::abs(m_offset.x()) - padding.left() - padding.right();
    const int height = area.height() - 2 * std::abs(m_offset.y()) - padding.top() - padding.bottom();
    // With no entries or no room the box is empty and draw paints nothing.
    if (count == 0 || width <= 0 || height <= 0) {
        return result;
    }

    QList<ElidingLegendEntry*> eliding(count, nullptr);
    int rowHeight = 0;
    int beside = 0;
    for (int i = 0; i < count; ++i) {
        QCPAbstractLegendItem* entry = item(i);
        // dynamic_cast, as the eliding interface is a second base that is not a QObject; beside is
        // the widest non-label part of any entry.
        eliding[i] = dynamic_cast<ElidingLegendEntry*>(entry);
        // Labels are cut to their width once, below; their height is that of one line anyway.
        if (eliding[i] != nullptr) {
            beside = std::max(beside, eliding[i]->widthBesideText());
        }
        rowHeight = std::max(rowHeight, entry->minimumOuterSizeHint().height());
    }
    // A row taller than the room shows nothing at all.
    if (rowHeight <= 0 || rowHeight > height) {
        return result;
    }
    const int rowStep = rowHeight + rowSpacing();
    // n rows need n·rowStep ≤ height + spacing, at least one: height 70, rows 20 high, spacing 0
    // give 3 rows.
    const int rowsFit = std::max(1, (height + rowSpacing()) / rowStep);
    // The narrowest label worth showing: a few letters and the ellipsis.
    const int narrowest = QFontMetrics(font()).averageCharWidth() * 4;
    const auto columnWidth = [&](int columns) { return (width - (columns - 1) * columnSpacing()) / columns; };
    int columns = (count + rowsFit - 1) / rowsFit;
    int shown = count;
    // Columns too narrow for the widest non-label part plus a few letters are replaced by as many
    // as fit at that width.
    if (columnWidth(columns) < beside + narrowest) {
        // Example: width 100, beside plus narrowest 60, spacing 8: (100 + 8) / 68 = 1 column; with
        // 3 rows, 2 entries and the more line.
        columns = std::max(1, (width + columnSpacing()) / (beside + narrowest + columnSpacing()));
        // The last place says how many entries are left out.
        shown = std::max(0, columns * rowsFit - 1);
    }
    // The more line takes one place after the shown entries.
    const int places = shown < count ? shown + 1 : shown;
    // Rows are evened out: 5 places with 4 rows fitting give 2 columns, then 3 rows, so 3 and 2
    // instead of 4 and 1.
    const int rows = std::min(rowsFit, (places + columns - 1) / columns);
    columns = (places + rows - 1) / rows;
    const int widest = columnWidth(columns);

    QList<int> widths(columns, 0);
    QList<QSize> sizes(shown);
    // Entry i sits in column i / rows, row i % rows.
    for (int i = 0; i < shown; ++i) {
        QCPAbstractLegendItem* entry = item(i);
        if (eliding[i] != nullptr) {
            const int room = widest - eliding[i]->widthBesideText();
            // The cut is set before the size is read below, so the size is that of the cut label.
            eliding[i]->text().setMaximumWidth(m_maximumLabelWidth > 0 ? std::min(room, m_maximumLabelWidth) : room);
        }
        sizes[i] = entry->minimumOuterSizeHint();
        // A column is as wide as its widest entry, capped at the shared width.
        widths[i / rows] = std::max(widths[i / rows], std::min(sizes[i].width(), widest));
    }
    if (shown < count) {
        const int moreWidth = QFontMetrics(font()).horizontalAdvance(moreText(count - shown)) + 2;
        widths[shown / rows] = std::max(widths[shown / rows], std::min(moreWidth, widest));
    }
    QList<int> lefts(columns, padding.left());
    for (int c = 1; c < columns; ++c) {
        lefts[c] = lefts[c - 1] + widths[c - 1] + columnSpacing();
    }
    for (int i = 0; i < places; ++i) {
        const QRect place(lefts[i / rows], padding.top() + (i % rows) * rowStep, widths[i / rows], rowHeight);
        if (i < shown) {
            result.entries << place;
        } else {
            result.more = place;
        }
    }
    // The box holds the columns and rows with margins round them; places are relative to its top
    // left.
    result.box = QSize(lefts.constLast() + widths.constLast() + padding.right(),
                       padding.top() + rows * rowHeight + (rows - 1) * rowSpacing() + padding.bottom());
    m_shown = shown;
    m_columns = columns;
    return result;
}

CustomisableLegend::Corner CustomisableLegend::corner() const
{
    // Steps up to half of EDGE_STEPS count as top: with 6, steps 0 to 3 are top.
    const bool top = m_place.step * 2 <= EDGE_STEPS;
    if (m_place.right) {
        return top ? Corner::TopRight : Corner::BottomRight;
    }
    return top ? Corner::TopLeft : Corner::BottomLeft;
}

QRect CustomisableLegend::boxAt(const Place& place, const QRect& area) const
{
    const QSize size = m_arrangement.box;
    // QRect's right() is left + width − 1, hence the + 1.
    const int x =
        place.right ? area.right() + 1 - std::abs(m_offset.x()) - size.width() : area.left() + std::abs(m_offset.x());
    const int top = area.top() + std::abs(m_offset.y());
    // Held at top when the box is taller than the room, so every step then gives the top.
    const int bottom = std::max(top, area.bottom() + 1 - std::abs(m_offset.y()) - size.height());
    // Integer steps: top 10, bottom 70, step 2 gives 10 + 60·2/6 = 30.
    return {QPoint(x, top + (bottom - top) * place.step / EDGE_STEPS), size};
}

CustomisableLegend::Place CustomisableLegend::leastCoveredPlace(const QRect& area) const
{
    if (m_arrangement.box.isEmpty() || !mParentPlot) {
        return m_place;
    }
    static const QList<Place> places = candidatePlaces();
    QList<QRectF> boxes;
    for (const Place& place : places) {
        // Each box grows by markerRoom on every side.
        boxes << QRectF(boxAt(place, area)).adjusted(-markerRoom, -markerRoom, markerRoom, markerRoom);
    }
    QList<QCPAbstractPlottable*> shown;
    qint64 points = 0;
    for (int i = 0; i < mParentPlot->plottableCount(); ++i) {
        QCPAbstractPlottable* plottable = mParentPlot->plottable(i);
        // Only visible plottables of this plot area with one-dimensional data count towards the
        // total.
        if (plottable->realVisibility() && plottable->keyAxis() != nullptr &&
            plottable->keyAxis()->axisRect() == m_plotArea && plottable->interface1D() != nullptr) {
            shown << plottable;
            points += plottable->interface1D()->dataCount();
        }
    }
    // 100000 points give stride 5; any total under 40000 gives 1.
    const int stride = static_cast<int>(std::max<qint64>(1, points / sampledPoints));
    QList<qint64> counts(places.size(), 0);
    for (QCPAbstractPlottable* plottable : std::as_const(shown)) {
        // Only QCPCurve and QCPGraph data are walked; other plottables add to the total only.
        if (const auto* curve = qobject_cast<const QCPCurve*>(plottable)) {
            countCovered(plottable, *curve->data(), stride, boxes, counts);
        } else if (const auto* graph = qobject_cast<const QCPGraph*>(plottable)) {
            countCovered(plottable, *graph->data(), stride, boxes, counts);
        }
    }
    // The legend stays where it is unless another place hides less, so that it does not
    // jump between places that hide as much.
    qsizetype best = std::max<qsizetype>(0, places.indexOf(m_place));
    // Only a strictly lower count replaces the best, so among the fewest the current place wins,
    // otherwise the earliest listed.
    for (qsizetype c = 0; c < places.size(); ++c) {
        if (counts[c] < counts[best]) {
            best = c;
        }
    }
    return places[best];
}

void CustomisableLegend::update(UpdatePhase phase)
{
    if (phase == upLayout && m_plotArea) {
        const QRect area = m_plotArea->rect();
        m_arrangement = arrange(area.size());
        if (m_placement == LegendOptions::Placement::LeastCovered) {
            m_place = leastCoveredPlace(area);
        }
        // Under Fixed the place stays the one the constructor took from the offset.
        setOuterRect(boxAt(m_place, area));
    }
    QCPLegend::update(phase);
}

void CustomisableLegend::updateLayout()
{
    if (!m_plotArea) {
        QCPLegend::updateLayout();
        return;
    }
    const QPoint origin = mOuterRect.topLeft();
    // Items past those arranged are hidden with an empty rectangle; the others move from box to
    // plot coordinates.
    for (int i = 0; i < itemCount(); ++i) {
        QCPAbstractLegendItem* entry = item(i);
        const bool shown = i < m_arrangement.entries.size();
        entry->setVisible(shown);
        entry->setOuterRect(shown ? m_arrangement.entries.at(i).translated(origin) : QRect());
    }
}

QSize CustomisableLegend::minimumOuterSizeHint() const
{
    return m_plotArea ? m_arrangement.box : QCPLegend::minimumOuterSizeHint();
}

void CustomisableLegend::draw(QCPPainter* painter)
{
    // With an empty box not even the frame is drawn; entries draw themselves as their own
    // elements.
    if (m_arrangement.box.isEmpty()) {
        return;
    }
    painter->setBrush(getBrush());
    painter->setPen(getBorderPen());
    painter->drawRect(mOuterRect);
    if (!m_arrangement.more.isEmpty()) {
        painter->setFont(font());
        painter->setPen(textColor());
        // The more line sits at the left of its place, centred vertically.
        painter->drawText(m_arrangement.more.translated(mOuterRect.topLeft()), Qt::AlignLeft | Qt::AlignVCenter,
                          moreText(hiddenEntryCount()));
    }
}

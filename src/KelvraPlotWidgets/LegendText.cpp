/*
 * Holds a legend label as HTML in a span of the font family and lays it out in two QTextDocuments:
 * the whole, for its natural width, and the shown one, cut with an ellipsis when wider than the
 * maximum width. Each is rebuilt only when the font or width changes, and size, elided and draw
 * all go through shown, so they agree on the cut.
 */
#include "KelvraPlotWidgets/LegendText.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>

namespace {

QString spanned(const QString& fontFamily, const QString& html)
{
    // The family is HTML-escaped because it sits inside an attribute.
    return QStringLiteral("<span style=\"font-family: %1\">%2</span>").arg(fontFamily.toHtmlEscaped(), html);
}

}  // namespace

LegendText::LegendText(const QString& label, const QString& fontFamily) : m_label(label), m_fontFamily(fontFamily)
{
    // Plain names are shown as typed: "Cell <1>" must not vanish as an unknown tag.
    m_html = spanned(fontFamily, Qt::mightBeRichText(label) ? label : label.toHtmlEscaped());
    for (QTextDocument* document : {&m_whole, &m_shown}) {
        document->setDocumentMargin(0);
        document->setUndoRedoEnabled(false);
    }
}

void LegendText::setMaximumWidth(int pixels)
{
    // Negative widths become 0, which means no limit.
    m_maximumWidth = std::max(0, pixels);
}

QSizeF LegendText::naturalSize(const QFont& font) const
{
    if (!m_wholeReady || font != m_wholeFont) {
        m_whole.setDefaultFont(font);
        m_whole.setHtml(m_html);
        m_wholeFont = font;
        m_wholeReady = true;
    }
    return m_whole.size();
}

QTextDocument& LegendText::shown(const QFont& font) const
{
    if (font == m_shownFont && m_shownWidth == m_maximumWidth) {
        return m_shown;
    }
    m_shownFont = font;
    m_shownWidth = m_maximumWidth;
    m_shown.setDefaultFont(font);
    const double whole = naturalSize(font).width();
    // Cut only when a limit is set and the whole label exceeds it.
    m_shownElided = m_maximumWidth > 0 && whole > m_maximumWidth;
    if (!m_shownElided) {
        m_shown.setHtml(m_html);
        return m_shown;
    }
    // Rich text cannot be cut at a width as it stands; its plain text can, and says the same.
    const QString plain = m_whole.toPlainText();
    const QString cut = QFontMetricsF(font).elidedText(plain, Qt::ElideRight, m_maximumWidth);
    // The cut text is escaped, so it shows literally.
    m_shown.setHtml(spanned(m_fontFamily, cut.toHtmlEscaped()));
    return m_shown;
}

QSizeF LegendText::size(const QFont& font) const
{
    return shown(font).size();
}

bool LegendText::elided(const QFont& font) const
{
    // Called for its effect: it brings m_shownElided up to date for this font and width.
    shown(font);
    return m_shownElided;
}

void LegendText::draw(QPainter* painter, const QPointF& topLeft, const QFont& font, const QColor& colour) const
{
    QTextDocument& document = shown(font);
    painter->save();
    painter->translate(topLeft);
    QAbstractTextDocumentLayout::PaintContext context;
    // Text with no colour of its own takes this one.
    context.palette.setColor(QPalette::Text, colour);
    document.documentLayout()->draw(painter, context);
    painter->restore();
}

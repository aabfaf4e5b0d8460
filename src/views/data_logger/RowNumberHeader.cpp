#include "views/data_logger/RowNumberHeader.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QStyle>
#include <QStyleOptionHeader>

RowNumberHeader::RowNumberHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setDefaultAlignment(Qt::AlignCenter);
    setHighlightSections(true);
    setSectionsClickable(true);
}

QSize RowNumberHeader::sizeHint() const
{
    const int rows = count();
    const int digits = static_cast<int>(QString::number(qMax(rows, 1)).size());
    if (digits != m_digits) {
        // The width of a row number of all nines: digits are equally wide in most fonts,
        // and where they are not, nine is among the widest.
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.section = 0;
        option.text = QString(digits, QLatin1Char('9'));
        option.fontMetrics = fontMetrics();
        const QSize contents = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
        m_width = contents.width();
        m_digits = digits;
    }
    return {m_width, defaultSectionSize()};
}

void RowNumberHeader::whileDetached(const std::function<void()>& change)
{
    QAbstractItemModel* const tableModel = model();
    QItemSelectionModel* const shared = selectionModel();
    setModel(nullptr);
    change();
    setModel(tableModel);
    // Taking up a model gives the header a selection of its own; it shares the table's.
    setSelectionModel(shared);
}

bool RowNumberHeader::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        m_digits = -1;
        break;
    default:
        break;
    }
    return QHeaderView::event(event);
}

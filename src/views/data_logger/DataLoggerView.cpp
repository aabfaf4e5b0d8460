/*
 * Builds the Data Logger page: the logging tool bar above the file tool bar, and the table below
 * them, whose vertical header is a RowNumberHeader. The FileDialogs object is shared with the file
 * tool bar and answers the save and delete-confirmation dialogs, so a test can swap it. The
 * table's right-click menu and the page's Copy and Delete shortcuts are created here; the menu's
 * actions are forwarded as copy_data_signal and delete_data_signal. Removing rows goes through
 * removeRows, so the header is detached while the model changes.
 */
#include "views/data_logger/DataLoggerView.h"

#include "KelvraWidgets/IconProvider.h"
#include "views/data_logger/LoggerControlView.h"
#include "views/data_logger/LoggerSaveView.h"
#include "views/data_logger/RowNumberHeader.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QShortcut>
#include <QTableView>

namespace {

// A page inside the tab widget, not a window of its own: made so before it has children,
// since the change styles every child there is again.
QMainWindow* asPage(QMainWindow* window)
{
    // Page flags are set here because this helper runs inside the first member initializer, before
    // any child is created.
    window->setWindowFlags(Qt::Widget);
    return window;
}

}  // namespace

// Members are built in their declaration order, so save_control copies `dialogs` before m_dialogs
// moves it, and table exists before m_rowNumbers is parented to it.
DataLoggerView::DataLoggerView(QWidget* parent, std::shared_ptr<FileDialogs> dialogs)
    : QMainWindow(parent), logger_control(new LoggerControlView(asPage(this))),
      save_control(new LoggerSaveView(dialogs, this)), table(new QTableView(this)),
      copy_shortcut(new QShortcut(QKeySequence::Copy, this)),
      delete_shortcut(new QShortcut(QKeySequence::Delete, this)), m_dialogs(std::move(dialogs)),
      m_rowNumbers(new RowNumberHeader(table))
{
    setObjectName(QStringLiteral("data_logger_view"));
    setContextMenuPolicy(Qt::NoContextMenu);

    addToolBar(Qt::TopToolBarArea, logger_control);
    // The break puts the file tool bar on a row of its own, below the logging one.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, save_control);

    table->setObjectName(QStringLiteral("logger_table"));
    table->setAccessibleName(tr("Logged Data"));
    table->setAlternatingRowColors(true);
    // Every row is one line high; rows are never measured one by one.
    table->setVerticalHeader(m_rowNumbers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // With no wrapping, long cell text is cut off rather than wrapped onto a second line, which
    // the fixed row height would not show.
    table->setWordWrap(false);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested position is in viewport coordinates; showContextMenu maps it to the screen.
    connect(table, &QWidget::customContextMenuRequested, this, &DataLoggerView::showContextMenu);
    setCentralWidget(table);

    // Copy and Delete fire only while focus is inside this page, so the same keys stay free in the
    // other tabs.
    copy_shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    delete_shortcut->setContext(Qt::WidgetWithChildrenShortcut);
}

QString DataLoggerView::saveFilters()
{
    // Two filters joined by ";;", the separator the file dialog splits on.
    return tr("CSV (Comma delimited) (*.csv);;Text (Tab delimited) (*.txt)");
}

QString DataLoggerView::showSaveDialog(const QString& starting_dir)
{
    // The dialog also reports the filter that was chosen, so the extension can be taken from it.
    const FileDialogs::SaveChoice choice = m_dialogs->saveFile(this, tr("Save Plot Data"), starting_dir, saveFilters());
    return FileDialogs::withFilterExtension(choice.path, choice.filter);
}

bool DataLoggerView::showDeleteConfirmation(bool clear_table)
{
    // Clearing the whole table and deleting a selection ask different questions under the same
    // title.
    const QString text = clear_table ? tr("Are you sure you want to clear all data from the table?")
                                     : tr("Are you sure you want to delete the selected data?");
    return m_dialogs->askYesNo(this, tr("Delete Data From Table"), text);
}

void DataLoggerView::removeRows(const std::function<void()>& removal)
{
    m_rowNumbers->whileDetached(removal);
}

QMenu* DataLoggerView::makeContextMenu()
{
    // Parented to the view, so a caller that never deletes it still frees it with the page.
    auto* menu = new QMenu(this);
    menu->setAccessibleName(tr("Table Menu"));
    // The colour is read on every call, so the next menu opened after a theme change is tinted in
    // the new palette.
    const QColor colour = QApplication::palette().color(QPalette::ButtonText);
    QAction* copy = menu->addAction(icons::icon(QStringLiteral("mdi6.content-copy"), colour), tr("Copy Data"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutVisibleInContextMenu(true);
    QAction* remove = menu->addAction(icons::icon(QStringLiteral("mdi6.delete-forever"), colour), tr("Delete Row(s)"));
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutVisibleInContextMenu(true);
    // The menu's own shortcuts would clash with the tab's while it is open.
    copy->setShortcutContext(Qt::WidgetShortcut);
    remove->setShortcutContext(Qt::WidgetShortcut);
    // Signal-to-signal connections: choosing an item just re-emits the view's own signal.
    connect(copy, &QAction::triggered, this, &DataLoggerView::copy_data_signal);
    connect(remove, &QAction::triggered, this, &DataLoggerView::delete_data_signal);
    return menu;
}

void DataLoggerView::showContextMenu(const QPoint& pos)
{
    QMenu* menu = makeContextMenu();
    // Each right-click builds a new menu; deleting it on close keeps them from piling up as
    // children of the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup returns at once instead of waiting for the menu to close.
    menu->popup(table->viewport()->mapToGlobal(pos));
}

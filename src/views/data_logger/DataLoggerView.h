#pragma once

#include "views/FileDialogs.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class LoggerControlView;
class LoggerSaveView;
class QMenu;
class RowNumberHeader;
class QShortcut;
class QTableView;

// The Data Logger tab: the table of logged rows under the logging and the file tool bars. A
// main window used as a page, so that it can carry tool bars. It builds the widgets and
// offers the tab's dialogs; DataLoggerPresenter sets the table's model and holds the logic.
// GUI thread only.
class DataLoggerView : public QMainWindow {
    Q_OBJECT

public:
    explicit DataLoggerView(QWidget* parent = nullptr,
                            std::shared_ptr<FileDialogs> dialogs = std::make_shared<FileDialogs>());

    // The path to save the table to, empty when cancelled. A name typed without an
    // extension gets the one of the filter chosen in the dialog.
    QString showSaveDialog(const QString& starting_dir);
    bool showDeleteConfirmation(bool clear_table);
    // The table's context menu, icons tinted in the palette of the moment; the caller owns it.
    QMenu* makeContextMenu();

    static QString saveFilters();

    // Runs a removal of rows from the table's model; see RowNumberHeader::whileDetached.
    void removeRows(const std::function<void()>& removal);

    LoggerControlView* const logger_control;
    LoggerSaveView* const save_control;
    QTableView* const table;
    QShortcut* const copy_shortcut;
    QShortcut* const delete_shortcut;

signals:
    void copy_data_signal();
    void delete_data_signal();

private:
    void showContextMenu(const QPoint& pos);

    std::shared_ptr<FileDialogs> m_dialogs;
    RowNumberHeader* m_rowNumbers;
};

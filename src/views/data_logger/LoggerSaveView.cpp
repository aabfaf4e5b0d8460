/*
 * Builds the file tool bar: the save toggle, then the directory, file name and file type fields,
 * each named after its label by LoggerFieldNames. The folder button inside the directory field
 * opens the directory dialog through the shared FileDialogs, the same object the page uses.
 * enableSaveOptions switches the three file fields together while the toggle stays usable, and
 * updateTheme passes a theme change on to the two widgets that draw their own colours.
 */
#include "views/data_logger/LoggerSaveView.h"

#include "KelvraWidgets/DirectoryLineEdit.h"
#include "KelvraWidgets/SaveLineEdit.h"
#include "KelvraWidgets/ToggleSwitch.h"
#include "KelvraWidgets/ToolBarWidget.h"
#include "views/FileDialogs.h"
#include "views/data_logger/LoggerFieldNames.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QToolButton>

LoggerSaveView::LoggerSaveView(std::shared_ptr<FileDialogs> dialogs, QWidget* parent)
    : QToolBar(parent), save_confirm_toggle(new ToggleSwitch(this)),
      directory_edit(new DirectoryLineEdit(QDir::homePath(), this)), file_name_edit(new SaveLineEdit(QString(), this)),
      file_type_combo(new QComboBox(this)), m_dialogs(std::move(dialogs))
{
    setObjectName(QStringLiteral("logger_save_view"));
    setWindowTitle(tr("Save to File"));
    setContextMenuPolicy(Qt::PreventContextMenu);
    setMovable(false);

    auto* toggleLabel = new QLabel(tr("  Save to File:  "), this);
    LoggerFieldNames::nameAfterLabel(save_confirm_toggle, toggleLabel, tr("Toggle saving data to a file."));
    addToolBarWidget(this, toggleLabel);
    addToolBarWidget(this, save_confirm_toggle);
    addSeparator();

    auto* directoryLabel = new QLabel(tr("  Save Directory:  "), this);
    directory_edit->setPlaceholderText(tr("Set directory to save to"));
    LoggerFieldNames::nameAfterLabel(directory_edit, directoryLabel, tr("Set the directory to save the data to."));
    // The field's open action is the folder button; it gets a text and tip so it can be named and
    // read out.
    directory_edit->open->setText(tr("Select Directory"));
    directory_edit->open->setToolTip(tr("Select Directory"));
    // The folder button inside the field takes no focus of its own; let Tab reach it.
    for (QToolButton* button : directory_edit->findChildren<QToolButton*>()) {
        // Only the button that carries the open action is given Tab focus; any other tool button
        // inside the field is left alone.
        if (button->defaultAction() == directory_edit->open) {
            button->setFocusPolicy(Qt::TabFocus);
        }
    }
    addToolBarWidget(this, directoryLabel);
    addToolBarWidget(this, directory_edit);

    auto* nameLabel = new QLabel(tr("  File Name:  "), this);
    file_name_edit->setPlaceholderText(tr("Enter file name"));
    LoggerFieldNames::nameAfterLabel(file_name_edit, nameLabel, tr("Enter the name of the file to save the data to."));
    addToolBarWidget(this, nameLabel);
    addToolBarWidget(this, file_name_edit);

    auto* typeLabel = new QLabel(tr("  File Type:  "), this);
    // Item 0 is CSV and item 1 is tab-delimited text; CSV is selected to begin with.
    file_type_combo->addItems({tr("CSV (Comma delimited) (.csv)"), tr("Text (Tab delimited) (.txt)")});
    file_type_combo->setCurrentIndex(0);
    LoggerFieldNames::nameAfterLabel(file_type_combo, typeLabel, tr("Select the file type to save the data to."));
    addToolBarWidget(this, typeLabel);
    addToolBarWidget(this, file_type_combo);
    addSeparator();

    // Clicking the folder button runs chooseDirectory.
    connect(directory_edit->open, &QAction::triggered, this, &LoggerSaveView::chooseDirectory);
}

void LoggerSaveView::chooseDirectory()
{
    // An empty field starts the dialog at the home directory, not at an empty path.
    const QString start = directory_edit->text().isEmpty() ? QDir::homePath() : directory_edit->text();
    const QString chosen = m_dialogs->existingDirectory(this, tr("Select Directory"), start);
    // A cancelled dialog returns an empty string, which keeps the field's text as it was.
    if (!chosen.isEmpty()) {
        directory_edit->setText(chosen);
    }
}

void LoggerSaveView::enableSaveOptions(bool enabled)
{
    // The save toggle is not touched, so saving can still be switched on and off while the fields
    // are disabled.
    directory_edit->setEnabled(enabled);
    file_name_edit->setEnabled(enabled);
    file_type_combo->setEnabled(enabled);
}

void LoggerSaveView::updateTheme()
{
    // Only the toggle and the directory field are told about the new theme; the name field and the
    // type box are not.
    save_confirm_toggle->updateTheme();
    directory_edit->updateTheme();
}

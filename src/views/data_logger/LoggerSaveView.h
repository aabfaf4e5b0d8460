#pragma once

#include <QToolBar>

#include <memory>

class DirectoryLineEdit;
class FileDialogs;
class QComboBox;
class SaveLineEdit;
class ToggleSwitch;

// The Data Logger's second tool bar: streaming to a file on and off, and the file's
// directory, name and type. GUI thread only.
class LoggerSaveView : public QToolBar {
    Q_OBJECT

public:
    explicit LoggerSaveView(std::shared_ptr<FileDialogs> dialogs, QWidget* parent = nullptr);

    // The directory field, file name field and file type box; the toggle stays usable.
    void enableSaveOptions(bool enabled);
    void updateTheme();
    // The folder button's dialog; a chosen directory replaces the field's text.
    void chooseDirectory();

    ToggleSwitch* const save_confirm_toggle;
    DirectoryLineEdit* const directory_edit;
    SaveLineEdit* const file_name_edit;
    QComboBox* const file_type_combo;

private:
    std::shared_ptr<FileDialogs> m_dialogs;
};

#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTextEdit;

// The License window: the license text, read-only. A window of its own, built once and shown
// and hidden by MenuBarPresenter; closing (or Escape) only hides it. A dialog so that screen
// readers announce it as a window named by its title. GUI thread only.
class LicenseView : public QDialog {
    Q_OBJECT

public:
    // The text is shown as it is: plain unless it looks like rich text.
    explicit LicenseView(const QString& text, QWidget* parent = nullptr);

    QTextEdit* const license_box;
    QPushButton* const close_button;
};

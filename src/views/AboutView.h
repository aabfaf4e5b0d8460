#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QSvgWidget;

// The About window: logo, name and version, what the program is for, what it is built with
// and who owns it. A window of its own, built once and shown and hidden by
// MenuBarPresenter; closing (or Escape) only hides it. A dialog rather than a plain widget so
// that screen readers announce it as a window named by its title. GUI thread only.
class AboutView : public QDialog {
    Q_OBJECT

public:
    explicit AboutView(QWidget* parent = nullptr);

    // "light" shows the blue logo, "dark" the white one; other names change nothing.
    void updateTheme(const QString& theme);
    // The logo resource shown now.
    const QString& logoPath() const { return m_logoPath; }

    QSvgWidget* const svg_logo;
    QLabel* const title_text;
    QLabel* const about_text;
    QLabel* const attribution_text;
    QLabel* const notice_text;
    QPushButton* const license_button;
    QPushButton* const close_button;

private:
    void loadLogo(const QString& path);

    QString m_logoPath;
};

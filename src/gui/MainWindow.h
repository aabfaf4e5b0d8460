#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QThreadPool>

#include "util/ErrorInfo.h"

class MainView;
class QSettings;

// The single top-level window and the composition root below main(): it creates and owns
// every view and presenter and the thread pool, wires them, persists the window state and
// switches themes. GUI thread only.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // The window reads and writes its state in the given settings store, which must
    // outlive it. It shows itself while reading its configuration.
    explicit MainWindow(QSettings& settings, QWidget* parent = nullptr);
    ~MainWindow() override;

    QPoint centreWindow() const;
    void readWindowConfig();
    void writeWindowConfig();
    void setTheme();
    void toggleTheme();

    void showErrorDialog(const QString& title, const QString& message);
    void showTraceback(const util::ErrorInfo& error);

    MainView* const main_view;
    QThreadPool thread_pool;
    QString theme;
    QString title;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void initUI();
    void connectSignals();
    // Asks whether to close while a pool task runs; true for Yes.
    bool confirmCloseWhileRunning();

    QSettings& m_settings;
};

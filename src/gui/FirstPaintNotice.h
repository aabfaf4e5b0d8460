#pragma once

#include <QObject>

class QWidget;

// Logs "Main window painted" under "gui" and says `painted` once the watched window's
// first paint has been done: the moment the user sees it, which the start-up benchmark
// times and at which the splash screen goes. Then it stops watching.
class FirstPaintNotice : public QObject {
    Q_OBJECT

public:
    // Owned by the window.
    explicit FirstPaintNotice(QWidget* window);

signals:
    void painted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    bool m_seen = false;
};

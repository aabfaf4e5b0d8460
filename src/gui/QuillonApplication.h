#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <exception>

class UnhandledErrorHandler;

// The application object. Nothing may escape a slot or an event handler into Qt's event
// loop: what no code handled is handed to the unhandled-error handler here, and the event
// loop goes on. A slot that catches a failure it cannot handle hands it to
// reportUnhandled() where it caught it: Qt does not support unwinding through its frames.
//
// GUI thread only.
class QuillonApplication : public QApplication {
    Q_OBJECT

public:
    QuillonApplication(int& argc, char** argv, const UnhandledErrorHandler& errorHandler);

    bool notify(QObject* receiver, QEvent* event) override;

    // The window the error dialog opens over (the main window, once it exists).
    void setDialogParent(QWidget* parent) { m_dialogParent = parent; }
    // Logs the failure, prints its trace once and shows the error dialog; never throws.
    void reportUnhandled(std::exception_ptr failure) const noexcept;

private:
    const UnhandledErrorHandler& m_errorHandler;
    QPointer<QWidget> m_dialogParent;
};

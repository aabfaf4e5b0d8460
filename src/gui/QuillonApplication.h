#pragma once

#include <QApplication>

class UnhandledErrorHandler;

// The application object. Nothing may escape a slot or an event handler into Qt's event
// loop: what no code handled is handed to the unhandled-error handler here, and the event
// loop goes on.
class QuillonApplication : public QApplication {
    Q_OBJECT

public:
    QuillonApplication(int& argc, char** argv, const UnhandledErrorHandler& errorHandler);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    const UnhandledErrorHandler& m_errorHandler;
};

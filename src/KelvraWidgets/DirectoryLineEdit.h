#pragma once

#include <QLineEdit>
#include <QString>

class QAction;

// A directory field with a folder button at its end. The owner connects `open`'s triggered
// signal to its directory chooser, and calls updateTheme() after a theme change so that the
// folder glyph takes the new palette's ButtonText colour.
class DirectoryLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit DirectoryLineEdit(const QString& text = QString(), QWidget* parent = nullptr);

    QAction* const open;

public slots:
    void updateTheme();
};

#pragma once

#include <QLineEdit>
#include <QString>

// A file-name field that refuses, typed or pasted, the characters a file name cannot hold
// on any of the systems we save on: \ / : * ? " < > |
class SaveLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit SaveLineEdit(const QString& text = QString(), QWidget* parent = nullptr);
};

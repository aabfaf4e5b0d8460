#pragma once

#include <QLabel>
#include <QString>

// A label that keeps the size of its text, e.g. a channel panel's title; the stylesheets
// select it by class name.
class FixedLabel : public QLabel {
    Q_OBJECT

public:
    explicit FixedLabel(const QString& text = QString(), QWidget* parent = nullptr);
};

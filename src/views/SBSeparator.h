#pragma once

#include <QFrame>

// A vertical line between the status bar's fields; the stylesheets colour it by this
// class name.
class SBSeparator : public QFrame {
    Q_OBJECT

public:
    explicit SBSeparator(QWidget* parent = nullptr);
};

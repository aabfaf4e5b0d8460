#pragma once

#include <QLabel>

// The "Overcurrent" indication of an SMU panel. It has no behaviour of its own: the class
// name is what the stylesheets give its colour and weight by.
class ComplianceLabel : public QLabel {
    Q_OBJECT

public:
    explicit ComplianceLabel(QWidget* parent = nullptr);
};

#pragma once

#include <QLCDNumber>
#include <QString>

// A seven-position, flat-segment readout. Texts shorter than seven positions stand to the
// right; the decimal point takes a position of its own. Colours and width bounds come from
// the stylesheets, which select it by class name.
class OutputLCD : public QLCDNumber {
    Q_OBJECT

public:
    static constexpr int DIGIT_POSITIONS = 7;

    explicit OutputLCD(const QString& value = QStringLiteral("--.---"), QWidget* parent = nullptr);
};

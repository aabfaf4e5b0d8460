#pragma once

#include "KelvraWidgets/TypedNumber.h"

#include <QSpinBox>

#include <optional>

// A whole-number field that lets any number be typed: one outside the range is held as
// unfinished input rather than refused, and is pulled to the nearer limit when editing ends
// (Return or loss of focus). Owners set range, prefix and suffix themselves.
class BoundedSpinBox : public QSpinBox {
    Q_OBJECT

public:
    explicit BoundedSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

protected:
    int valueFromText(const QString& text) const override;

private:
    std::optional<TypedNumber> typedNumber(const QString& text) const;
};

#pragma once

#include "KelvraWidgets/TypedNumber.h"

#include <QDoubleSpinBox>

#include <optional>

// A decimal field that lets any number be typed: one outside the range, or with more
// decimals than the field shows, is held as unfinished input rather than refused, and is
// bounded and rounded when editing ends (Return or loss of focus). "." always reads as the
// decimal point; other text is read as the field's locale reads it. Owners set range,
// decimals and suffix themselves.
class BoundedDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit BoundedDoubleSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    double valueFromText(const QString& text) const override;

private:
    std::optional<TypedNumber> typedNumber(const QString& text) const;
};

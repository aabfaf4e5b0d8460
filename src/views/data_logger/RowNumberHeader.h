#pragma once

#include <QHeaderView>

#include <functional>

// The row-number header of a long table. Its width is that of the widest row number and
// is worked out once per number of digits: the stock header measures a sample of sections
// after every inserted row, which costs more than the row itself. Rows have one fixed
// height. GUI thread only.
class RowNumberHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit RowNumberHeader(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // Runs `change` with the header detached from the table's model and takes the model up
    // again afterwards, once. The stock header walks all its sections for every run of rows
    // removed, so removing many scattered runs from a long table would take minutes.
    void whileDetached(const std::function<void()>& change);

protected:
    bool event(QEvent* event) override;

private:
    mutable int m_digits = -1;
    mutable int m_width = 0;
};

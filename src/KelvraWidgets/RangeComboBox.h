#pragma once

#include <QComboBox>

// The unit's current ranges by their full scale (models::FULL_SCALE_CURRENTS), index =
// current-range number ("Autorange" at 0). Which list applies depends on the unit's
// firmware; the owner chooses it. Views that offer no automatic ranging remove item 0
// after construction and after every list change.
class RangeComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit RangeComboBox(QWidget* parent = nullptr);

public slots:
    // Each empties the box (index -1) and fills it anew (index 0), signalling both changes.
    void setNewVersionRanges();
    void setOldVersionRanges();

private:
    void fill(bool newRanges);
};

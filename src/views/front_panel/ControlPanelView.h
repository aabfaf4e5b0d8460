#pragma once

#include "models/data_models/SmuProperties.h"

#include <QString>
#include <QWidget>

class SmuPanelView;
class VsensePanelView;

// The Front Panel tab: both SMU panels one above the other, the two Vsense panels side by
// side below them. Disabled until a unit is connected. GUI thread only.
class ControlPanelView : public QWidget {
    Q_OBJECT

public:
    explicit ControlPanelView(QWidget* parent = nullptr);

    // "full" until a unit says otherwise, then "full" or "half".
    QString board_type = QStringLiteral("full");

    SmuPanelView* const smu_1_view;
    SmuPanelView* const smu_2_view;
    VsensePanelView* const vsense_1_view;
    VsensePanelView* const vsense_2_view;

    // The range lists for the firmware (2.4.0 or later: the newer list; a firmware text
    // that is not a version: the older, whose largest limit is the lower), the four
    // channels' settings, then the view enabled and the board type applied.
    void setStartUpProperties(const models::SmuProperties& properties);

public slots:
    // "half" disables the SMU 2 and Vsense 2 panels; any other type enables them.
    void setBoardType(const QString& type);
    // Hides QWidget::setEnabled. Disabling also resets the four displays, switches the
    // power buttons off and clears the "Overcurrent" indications (the unit is no longer
    // being measured). Panels a half board disabled stay disabled when enabled again.
    void setEnabled(bool enabled);
    // "light" or "dark" for the power buttons' tints.
    void updateTheme(const QString& theme);
};

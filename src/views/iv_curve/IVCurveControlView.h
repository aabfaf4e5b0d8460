#pragma once

#include <QWidget>

class IVCurveButtonView;
class IVCurveSettingView;
class IVCurveUtilityView;

// The tab's left column: Start and Cancel, the settings, and the curve buttons.
class IVCurveControlView : public QWidget {
    Q_OBJECT

public:
    explicit IVCurveControlView(QWidget* parent = nullptr);

    // Passes the flag to the three groups, so Cancel stays usable. (Hides
    // QWidget::setEnabled on purpose: disabling this widget itself would disable Cancel.)
    void setEnabled(bool enabled);

    IVCurveButtonView* const button_view;
    IVCurveSettingView* const setting_view;
    IVCurveUtilityView* const utility_view;
};

#pragma once

#include "views/FileDialogs.h"

#include <QGroupBox>

#include <memory>

class IVCurveControlView;
class IVCurvePlotView;

// The "IV Measurement" tab: the control column on the left, the curve plot on the right.
// It starts disabled; the presenter enables it when a unit connects.
class IVCurveView : public QGroupBox {
    Q_OBJECT

public:
    explicit IVCurveView(QWidget* parent = nullptr,
                         std::shared_ptr<FileDialogs> dialogs = std::make_shared<FileDialogs>());

    void updateTheme(const QString& theme);
    void setBoardType(const QString& board_type);
    // During a sweep everything but Cancel is disabled.
    void enableUI(bool enabled);

    // The file to save the selected curves to, with the chosen filter's extension added to
    // a name typed without one; empty when cancelled.
    QString getSaveFileName(const QString& start_path);
    // A file of curves to load; empty when cancelled.
    QString getOpenFileName(const QString& start_path);
    // The new label; empty when cancelled.
    QString getNewLabel(const QString& current_label);

    IVCurveControlView* const iv_curve_control;
    IVCurvePlotView* const iv_curve_plot;

private:
    std::shared_ptr<FileDialogs> m_dialogs;
};

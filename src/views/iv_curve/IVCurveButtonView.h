#pragma once

#include <QGroupBox>

class QProgressBar;
class QPushButton;

// Start and Cancel, and the progress of a running sweep.
class IVCurveButtonView : public QGroupBox {
    Q_OBJECT

public:
    explicit IVCurveButtonView(QWidget* parent = nullptr);

    // Only Start follows the flag: Cancel must stay usable while a sweep runs. (Hides
    // QWidget::setEnabled on purpose; the control column calls it through this type.)
    void setEnabled(bool enabled);

    // Shows how far the running sweep is; hidden again by hideProgress().
    void showProgress(int done, int planned);
    void hideProgress();

    QPushButton* const start_button;
    QPushButton* const stop_button;
    QProgressBar* const progress_bar;
};

#pragma once

#include <QGroupBox>

class AutoSizeControlButton;
class BoundedSpinBox;
class CheckableControlButton;
class QLabel;

// The plot controls under the legends: how many samples the plots keep, pause and resume,
// the grid, save and clear. GUI thread only.
class PlotControlView : public QGroupBox {
    Q_OBJECT

public:
    static constexpr int MIN_DATA_POINTS = 10;
    static constexpr int MAX_DATA_POINTS = 9999;
    static constexpr int DEFAULT_DATA_POINTS = 500;

    explicit PlotControlView(QWidget* parent = nullptr);

    QLabel* const data_points_label;
    BoundedSpinBox* const data_points_box;
    CheckableControlButton* const play_pause_button;
    CheckableControlButton* const grid_button;
    AutoSizeControlButton* const save_button;
    AutoSizeControlButton* const clear_button;

public slots:
    // Tints the four button icons in the palette's ButtonText colour of now.
    void updateTheme();

private:
    void showPauseState(bool paused);
};

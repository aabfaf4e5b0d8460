#pragma once

#include <QGroupBox>

class AutoSizeControlButton;

// Delete, rename and save: the buttons that act on finished curves; and load, which adds
// the curves of a file (the plot menu's "Load Curves…" too).
class IVCurveUtilityView : public QGroupBox {
    Q_OBJECT

public:
    explicit IVCurveUtilityView(QWidget* parent = nullptr);

    // Tints the glyphs in the palette's button-text colour again.
    void updateTheme();

    AutoSizeControlButton* const delete_button;
    AutoSizeControlButton* const rename_button;
    AutoSizeControlButton* const save_button;
    AutoSizeControlButton* const load_button;
};

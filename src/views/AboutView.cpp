/*
 * Builds the About dialog with a logo column on the left spanning four rows, the title,
 * description, attribution and ownership texts on the right, and License and Close buttons beneath
 * them. The logo is first chosen by comparing the lightness of the palette's text and window
 * colours, and updateTheme later swaps it by theme name. Both paths go through loadLogo, which
 * records the path that logoPath() reports and sets the aspect-ratio mode again. This file
 * connects only the Close button.
 */
#include "views/AboutView.h"

#include "KelvraWidgets/IconProvider.h"
#include "util/AppInfo.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSvgRenderer>
#include <QSvgWidget>

namespace {

const QString blueLogo = QStringLiteral(":/kelvra-logo-blue-svg");
const QString whiteLogo = QStringLiteral(":/kelvra-logo-white-svg");

// Makes a label that wraps its text, parented to `parent` so that the parent's widget tree owns
// and deletes it.
QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

AboutView::AboutView(QWidget* parent)
    : QDialog(parent), svg_logo(new QSvgWidget(this)),
      title_text(new QLabel(QLatin1String(util::AppInfo::APPLICATION) + QStringLiteral(" v") +
                                QLatin1String(util::AppInfo::VERSION),
                            this)),
      about_text(wrappedLabel(tr("Application for basic use of the Kelvra Source Measure Unit."), this)),
      attribution_text(wrappedLabel(
          tr("Quillon is built with the Qt toolkit and the QCustomPlot library, and uses the Open Sans font, "
             "Material Design Icons and Phosphor Icons. These remain the property of their authors and are "
             "used under their own licenses; see the software license for the terms."),
          this)),
      notice_text(wrappedLabel(tr("Quillon is developed and owned by Kelvra."), this)),
      license_button(new QPushButton(tr("License"), this)), close_button(new QPushButton(tr("Close"), this))
{
    setObjectName(QStringLiteral("about_view"));
    setWindowTitle(tr("About"));
    setWindowIcon(icons::programIcon());

    // Sets 18 pt demi-bold on the title's own font; the style sheet below repeats the same size
    // and weight (600).
    QFont titleFont = title_text->font();
    titleFont.setWeight(QFont::DemiBold);
    titleFont.setPointSize(18);
    title_text->setFont(titleFont);
    // The themes' style sheets set every widget's font; the title's own sheet wins over them.
    title_text->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: 600;"));

    const QPalette palette = QApplication::palette();
    // Dark text on a lighter window means a light scheme, so the blue logo is shown; otherwise the
    // white one. For example, text lightness 0 and window lightness 240 give darkText true.
    const bool darkText = palette.color(QPalette::WindowText).lightness() < palette.color(QPalette::Window).lightness();
    loadLogo(darkText ? blueLogo : whiteLogo);
    svg_logo->setAccessibleName(tr("Kelvra logo"));
    // The drawing's own size (834 px wide) would make the window wider than most screens
    // need: the logo takes the column's width and grows only with the window.
    svg_logo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The minimum width equals column 0's minimum width of 300 set below, so the Ignored size
    // policy never lets the logo shrink below it.
    svg_logo->setMinimumSize(300, 161);
    license_button->setToolTip(tr("View the software license."));
    close_button->setToolTip(tr("Close this window."));
    // Return closes the window unless the focus is on the License button.
    close_button->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(license_button);
    buttons->addWidget(close_button);

    auto* layout = new QGridLayout(this);
    // The logo spans rows 0 to 3 in column 0, so the button row (row 4) sits only under the text
    // column.
    layout->addWidget(svg_logo, 0, 0, 4, 1);
    layout->addWidget(title_text, 0, 1);
    layout->addWidget(about_text, 1, 1);
    layout->addWidget(attribution_text, 2, 1);
    layout->addWidget(notice_text, 3, 1);
    layout->addLayout(buttons, 4, 1);
    // Column 1 takes stretch 1, and the minimum widths of 300 and 400 keep both columns readable
    // when the window is small.
    layout->setColumnStretch(1, 1);
    layout->setColumnMinimumWidth(0, 300);
    layout->setColumnMinimumWidth(1, 400);

    // close() on a dialog without the delete-on-close attribute only hides it, so the same window
    // can be shown again.
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);
}

// m_logoPath is stored before loading, so logoPath() names the requested resource whatever the
// load does. The aspect-ratio mode is set after each load so the drawing keeps its proportions
// inside the freely sized widget.
void AboutView::loadLogo(const QString& path)
{
    m_logoPath = path;
    svg_logo->load(path);
    svg_logo->renderer()->setAspectRatioMode(Qt::KeepAspectRatio);
}

void AboutView::updateTheme(const QString& theme)
{
    // Names are compared exactly, so "Dark" or an empty name leaves the current logo unchanged.
    if (theme == QLatin1String("light")) {
        loadLogo(blueLogo);
    } else if (theme == QLatin1String("dark")) {
        loadLogo(whiteLogo);
    }
}

// The style sheets select our widgets by their meta-object class names. A class that lost
// its Q_OBJECT, or was renamed or moved into a namespace, would report another name and
// silently fall out of its rules; so would a rule whose selector was mistyped.

#include "KelvraWidgets/BoundedDoubleSpinBox.h"
#include "KelvraWidgets/BoundedSpinBox.h"
#include "KelvraWidgets/CurrentSpinBox.h"
#include "KelvraWidgets/DirectoryLineEdit.h"
#include "KelvraWidgets/ExpandingLabel.h"
#include "KelvraWidgets/FixedLabel.h"
#include "KelvraWidgets/OSRComboBox.h"
#include "KelvraWidgets/OutputLCD.h"
#include "KelvraWidgets/PositiveCurrentSpinBox.h"
#include "KelvraWidgets/RGIconToggleButton.h"
#include "KelvraWidgets/RangeComboBox.h"
#include "KelvraWidgets/SaveLineEdit.h"
#include "KelvraWidgets/Themes.h"
#include "KelvraWidgets/TimeSpinBox.h"
#include "KelvraWidgets/TimeWidget.h"
#include "KelvraWidgets/VoltSpinBox.h"
#include "views/SBSeparator.h"
#include "views/ToolBarView.h"
#include "views/data_logger/DataLoggerView.h"
#include "views/data_logger/LoggerControlView.h"
#include "views/data_plot/PlotControlView.h"
#include "views/data_plot/PlotTabView.h"
#include "views/data_plot/SmuLegendView.h"
#include "views/data_plot/VsenseLegendView.h"
#include "views/front_panel/ComplianceLabel.h"
#include "views/front_panel/SmuPanelView.h"
#include "views/front_panel/VsensePanelView.h"
#include "views/iv_curve/IVCurveButtonView.h"
#include "views/iv_curve/IVCurveControlView.h"
#include "views/iv_curve/IVCurveView.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>
#include <memory>

using Factory = std::function<QWidget*()>;
Q_DECLARE_METATYPE(Factory)

namespace {

struct StyledClass {
    const char* name;
    Factory make;
};

// Every widget class of ours that a style sheet may select by name, built as the program
// builds it.
const QList<StyledClass>& styledClasses()
{
    static const QList<StyledClass> classes{
        {"BoundedDoubleSpinBox", [] { return new BoundedDoubleSpinBox; }},
        {"BoundedSpinBox", [] { return new BoundedSpinBox; }},
        {"ComplianceLabel", [] { return new ComplianceLabel; }},
        {"CurrentSpinBox", [] { return new CurrentSpinBox; }},
        {"DataLoggerView", [] { return new DataLoggerView; }},
        {"DirectoryLineEdit", [] { return new DirectoryLineEdit(QStringLiteral("/tmp")); }},
        {"ExpandingLabel", [] { return new ExpandingLabel(QStringLiteral("1.2345")); }},
        {"FixedLabel", [] { return new FixedLabel(QStringLiteral("SMU 1")); }},
        {"IVCurveButtonView", [] { return new IVCurveButtonView; }},
        {"IVCurveControlView", [] { return new IVCurveControlView; }},
        {"IVCurveView", [] { return new IVCurveView; }},
        {"LoggerControlView", [] { return new LoggerControlView; }},
        {"OSRComboBox", [] { return new OSRComboBox; }},
        {"OutputLCD", [] { return new OutputLCD(QStringLiteral("1.5")); }},
        {"PlotControlView", [] { return new PlotControlView; }},
        {"PlotTabView", [] { return new PlotTabView; }},
        {"PositiveCurrentSpinBox", [] { return new PositiveCurrentSpinBox; }},
        {"RGIconToggleButton", [] { return new RGIconToggleButton(QStringLiteral("mdi6.power")); }},
        {"RangeComboBox", [] { return new RangeComboBox; }},
        {"SBSeparator", [] { return new SBSeparator; }},
        {"SaveLineEdit", [] { return new SaveLineEdit(QStringLiteral("run")); }},
        {"SmuLegendView", [] { return new SmuLegendView(1); }},
        {"SmuPanelView", [] { return new SmuPanelView(1); }},
        {"TimeSpinBox", [] { return new TimeSpinBox(0.1, QStringLiteral("s")); }},
        {"TimeWidget", [] { return new TimeWidget; }},
        {"ToolBarView", [] { return new ToolBarView; }},
        {"VoltSpinBox", [] { return new VoltSpinBox(1.5); }},
        {"VsenseLegendView", [] { return new VsenseLegendView(1); }},
        {"VsensePanelView", [] { return new VsensePanelView(1); }},
    };
    return classes;
}

void applyTheme(const QString& theme)
{
    if (theme == QLatin1String("light")) {
        applyLightTheme(*qApp);
    } else {
        applyDarkTheme(*qApp);
    }
}

// A selector naming `name` as a type: the whole word, not part of a longer name, a property
// or an object name.
QRegularExpression selectorOf(const QString& name)
{
    return QRegularExpression(QStringLiteral("(?<![\\w#.\\-\"])%1(?![\\w\"])").arg(QRegularExpression::escape(name)));
}

// The selectors of a style sheet: the text before each "{", comments removed.
QString selectors(QString sheet)
{
    sheet.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    sheet.remove(QRegularExpression(QStringLiteral("\\{[^}]*\\}")));
    return sheet;
}

// What the style sheet can change on a widget and its children, as text: sizes, fonts,
// colours, and the picture.
QString appearance(QWidget& widget)
{
    widget.ensurePolished();
    widget.resize(widget.sizeHint().expandedTo(QSize(200, 60)));
    QString text;
    QList<QWidget*> all{&widget};
    all += widget.findChildren<QWidget*>();
    for (QWidget* each : all) {
        each->ensurePolished();
        text += QStringLiteral("%1 %2x%3 %4x%5 %6 %7 %8\n")
                    .arg(QString::fromLatin1(each->metaObject()->className()))
                    .arg(each->minimumWidth())
                    .arg(each->minimumHeight())
                    .arg(each->maximumWidth())
                    .arg(each->maximumHeight())
                    .arg(each->font().toString(), each->palette().color(QPalette::WindowText).name(),
                         each->palette().color(QPalette::Window).name());
    }
    const QImage picture = widget.grab().toImage();
    text += QString::number(qHashBits(picture.constBits(), static_cast<size_t>(picture.sizeInBytes())));
    return text;
}

// Notes each widget that is moved into another parent after it has children, or that is a
// list box: with a style sheet installed, the move styles it and everything in it again, and
// makes a list box build its popup. (Qt's own popup parts are moved by design.)
class MoveWatch : public QObject {
public:
    MoveWatch() { qApp->installEventFilter(this); }
    ~MoveWatch() override { qApp->removeEventFilter(this); }
    QStringList moved;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ParentChange || !watched->isWidgetType()) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        const QString name = QString::fromLatin1(widget->metaObject()->className());
        if (name.startsWith(QLatin1String("QComboBoxPrivate")) || name == QLatin1String("QComboBoxListView")) {
            return false;
        }
        if (!widget->findChildren<QWidget*>().isEmpty() || qobject_cast<QComboBox*>(widget) != nullptr) {
            moved << name;
        }
        return false;
    }
};

}  // namespace

class TestStylesheetClasses : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { addOpenSans(); }

    void sheetRulesReachTheirClass_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Factory>("make");
        for (const StyledClass& styled : styledClasses()) {
            QTest::newRow(styled.name) << QString::fromLatin1(styled.name) << styled.make;
        }
    }

    // Each class reports its own name; where a sheet names it, its rules visibly change the
    // widget in at least one theme: the same widget under the same sheet with the name
    // misspelt looks different. (A rule may restate what one theme's palette already gives.)
    void sheetRulesReachTheirClass()
    {
        QFETCH(QString, name);
        QFETCH(Factory, make);
        QStringList named;
        QStringList changed;
        for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            applyTheme(theme);
            const QString sheet = qApp->styleSheet();
            const std::unique_ptr<QWidget> styled(make());
            QCOMPARE(QString::fromLatin1(styled->metaObject()->className()), name);
            if (!selectors(sheet).contains(selectorOf(name))) {
                continue;  // not styled by name: the class name alone is what matters
            }
            named << theme;
            const QString withRules = appearance(*styled);
            // The same twice over, or a difference below would prove nothing.
            const std::unique_ptr<QWidget> again(make());
            QCOMPARE(appearance(*again), withRules);

            QString misspelt = sheet;
            misspelt.replace(selectorOf(name), name + QStringLiteral("Misspelt"));
            qApp->setStyleSheet(misspelt);
            const std::unique_ptr<QWidget> unstyled(make());
            const QString withoutRules = appearance(*unstyled);
            qApp->setStyleSheet(sheet);
            if (withRules != withoutRules) {
                changed << theme;
            }
        }
        QVERIFY2(
            named.isEmpty() || !changed.isEmpty(),
            qPrintable(name + QStringLiteral(": its rules change nothing in ") + named.join(QStringLiteral(", "))));
    }

    // Every view is built with each widget inside the parent it stays in, so that building
    // the window styles nothing twice at each start.
    void buildingMovesNoWidgetThatHoldsOthers_data() { sheetRulesReachTheirClass_data(); }
    void buildingMovesNoWidgetThatHoldsOthers()
    {
        QFETCH(Factory, make);
        applyTheme(QStringLiteral("dark"));
        MoveWatch watch;
        const std::unique_ptr<QWidget> built(make());
        QVERIFY2(watch.moved.isEmpty(), qPrintable(QStringLiteral("moved: ") + watch.moved.join(QStringLiteral(", "))));
    }

    // A class the sheets name is in the table above, so that no rule goes untested.
    void everyClassTheSheetsNameIsChecked_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }
    void everyClassTheSheetsNameIsChecked()
    {
        QFETCH(QString, theme);
        applyTheme(theme);
        QSet<QString> known;
        for (const StyledClass& styled : styledClasses()) {
            known << QString::fromLatin1(styled.name);
        }
        static const QRegularExpression typeName(QStringLiteral("(?<![\\w#.\\-\"])([A-Z]\\w*)"));
        QStringList unknown;
        auto match = typeName.globalMatch(selectors(qApp->styleSheet()));
        while (match.hasNext()) {
            const QString name = match.next().captured(1);
            if (!name.startsWith(QLatin1Char('Q')) && !known.contains(name) && !unknown.contains(name)) {
                unknown << name;
            }
        }
        QCOMPARE(unknown, QStringList());
    }
};

QTEST_MAIN(TestStylesheetClasses)
#include "test_stylesheet_classes.moc"

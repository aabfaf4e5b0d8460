// Export from the plot's context menu: the picture as PNG, PDF and SVG and the data as CSV
// or text, written whole or not at all, with failures reported rather than thrown.
#include "KelvraPlotWidgets/FastLineGraph.h"
#include "KelvraPlotWidgets/PlotContextMenu.h"
#include "KelvraPlotWidgets/PlotExporter.h"
#include "KelvraPlotWidgets/SingleYPlot.h"
#include "util/Failures.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using Export = PlotContextMenu::Export;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Pre-creating the target lets a test check that an export replaces an existing file completely
// rather than appending to it.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Builds a shown plot with two curves of different lengths. The file chooser is replaced by a
// lambda that counts calls and returns chosenPath. The error reporter collects "title: message"
// strings, so tests can inspect failures without any dialog appearing.
struct Fixture {
    SingleYPlot plot{
        QString(), QString(), QStringLiteral("Voltage"), QStringLiteral("V"), QStringLiteral("Open Sans, Arial"), 14,
        12,        true};
    // Tests expect this directory to hold exactly the exported file, or nothing at all after a
    // cancel or a failure.
    QTemporaryDir dir;
    // The chooser returns this path; leaving it empty makes the chooser behave like a cancelled
    // dialog.
    QString chosenPath;
    int dialogs = 0;
    QStringList errors;

    Fixture()
    {
        plot.resize(480, 320);
        plot.show();
        FastLineGraph* first = plot.addCurve(QPen(Qt::blue, 3), QStringLiteral("SMU 1"));
        // The values 2.5e-05 and 0.9998 check that numbers keep their precision and exponent form
        // in the exported data.
        first->setData({1, 2, 3}, {1.0, 2.5e-05, 0.9998});
        // This curve has no name, so its headers are built from its position, giving "Curve 2 x"
        // and "Curve 2 y".
        FastLineGraph* second = plot.addCurve(QPen(Qt::red, 3));
        // This curve has only two points, so its third row is written as empty cells.
        second->setData({1, 2}, {0.0, -1.5});
        plot.replot();
        plot.contextMenu()->setFileChooser(
            [this](QWidget*, const QString&, const QString&, const QString&, const QString&) {
                ++dialogs;
                return chosenPath;
            });
        plot.contextMenu()->setErrorReporter(
            [this](QWidget*, const QString& title, const QString& message) { errors << title + ": " + message; });
    }

    QString path(const QString& name) const { return dir.filePath(name); }
};

}  // namespace

// Registering Export as a metatype lets it serve as a QTest data column.
Q_DECLARE_METATYPE(Export)

class TestPlotExport : public QObject {
    Q_OBJECT

private slots:
    void dataTable();
    void hiddenCurvesAreNotExported();
    void exportsFromTheMenu_data();
    void exportsFromTheMenu();
    void dataAsTabSeparatedText();
    void cancelledDialogWritesNothing();
    void refusedExtensionIsReported();
    void missingDirectoryIsReported_data();
    void missingDirectoryIsReported();
    void nothingToExport();
};

void TestPlotExport::dataTable()
{
    Fixture f;
    // The table starts with a header row, followed by one row per point of the longest curve: 1 +
    // 3 = 4 rows.
    const files::Table table = PlotExporter(&f.plot).dataTable();
    QCOMPARE(table.size(), 4);
    QCOMPARE(table.at(0), (files::Row{QStringLiteral("SMU 1 x"), QStringLiteral("SMU 1 y"), QStringLiteral("Curve 2 x"),
                                      QStringLiteral("Curve 2 y")}));
    QCOMPARE(table.at(1), (files::Row{1.0, 1.0, 1.0, 0.0}));
    // The shorter curve runs out after two points, so its third-row cells are empty strings, not
    // zeros.
    QCOMPARE(table.at(3), (files::Row{3.0, 0.9998, QString(), QString()}));
}

void TestPlotExport::hiddenCurvesAreNotExported()
{
    Fixture f;
    // Once the named curve is hidden, the unnamed one is numbered by its place among the exported
    // curves and becomes "Curve 1". The table is then one header row plus two data rows.
    f.plot.setCurveVisible(f.plot.plottable(0), false);
    const files::Table table = PlotExporter(&f.plot).dataTable();
    QCOMPARE(table.at(0), (files::Row{QStringLiteral("Curve 1 x"), QStringLiteral("Curve 1 y")}));
    QCOMPARE(table.size(), 3);
}

void TestPlotExport::exportsFromTheMenu_data()
{
    QTest::addColumn<Export>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("start");
    // Each row gives the leading bytes that mark that file format.
    QTest::newRow("PNG") << Export::Png << "plot.png" << QByteArray("\x89PNG");
    QTest::newRow("PDF") << Export::Pdf << "plot.pdf" << QByteArray("%PDF");
    QTest::newRow("SVG") << Export::Svg << "plot.svg" << QByteArray("<?xml");
    QTest::newRow("CSV") << Export::Data << "plot.csv" << QByteArray("SMU 1 x,SMU 1 y,Curve 2 x,Curve 2 y\n");
}

void TestPlotExport::exportsFromTheMenu()
{
    QFETCH(Export, kind);
    QFETCH(QString, name);
    QFETCH(QByteArray, start);
    Fixture f;
    f.chosenPath = f.path(name);
    // The stale content checks that the export overwrites the file completely.
    writeFile(f.chosenPath, "old content");
    f.plot.contextMenu()->exportAction(kind)->trigger();
    QCOMPARE(f.dialogs, 1);
    QCOMPARE(f.errors, QStringList());
    const QByteArray content = readAll(f.chosenPath);
    QVERIFY2(content.startsWith(start), content.left(40).constData());
    if (kind == Export::Png) {
        const QImage image = QImage::fromData(content, "PNG");
        // The PNG is rendered at the widget's own 480x320 size.
        QCOMPARE(image.size(), f.plot.size());
    }
    if (kind == Export::Svg)
        QVERIFY(content.contains("<svg"));
    if (kind == Export::Data) {
        // X values are written as doubles, so 1 becomes "1.0". The shorter curve's missing third
        // point leaves two trailing empty fields (",,").
        QCOMPARE(content, QByteArray("SMU 1 x,SMU 1 y,Curve 2 x,Curve 2 y\n"
                                     "1.0,1.0,1.0,0.0\n"
                                     "2.0,2.5e-05,2.0,-1.5\n"
                                     "3.0,0.9998,,\n"));
    }
    // Nothing is left behind beside the file.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{name});
}

void TestPlotExport::dataAsTabSeparatedText()
{
    Fixture f;
    f.chosenPath = f.path(QStringLiteral("plot.txt"));
    // A .txt extension selects tab-separated output instead of commas.
    f.plot.contextMenu()->exportPlot(Export::Data);
    // Element 1 is the first data row, just below the header.
    QCOMPARE(readAll(f.chosenPath).split('\n').at(1), QByteArray("1.0\t1.0\t1.0\t0.0"));
}

void TestPlotExport::cancelledDialogWritesNothing()
{
    Fixture f;
    // With an empty chooser result, each of the four formats opens the dialog once and then stops
    // without writing a file or reporting an error.
    f.chosenPath.clear();
    for (Export kind : {Export::Png, Export::Pdf, Export::Svg, Export::Data})
        f.plot.contextMenu()->exportPlot(kind);
    QCOMPARE(f.dialogs, 4);
    QCOMPARE(f.errors, QStringList());
    QVERIFY(QDir(f.dir.path()).isEmpty());
}

void TestPlotExport::refusedExtensionIsReported()
{
    Fixture f;
    f.chosenPath = f.path(QStringLiteral("plot.dat"));
    f.plot.contextMenu()->exportPlot(Export::Data);
    // A .dat extension is rejected for data export, and the message names the extension.
    QCOMPARE(f.errors, QStringList{"Export Failed: Invalid file type: .dat."});
    QVERIFY(QDir(f.dir.path()).isEmpty());
}

void TestPlotExport::missingDirectoryIsReported_data()
{
    QTest::addColumn<Export>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("PNG") << Export::Png << "plot.png";
    QTest::newRow("PDF") << Export::Pdf << "plot.pdf";
    QTest::newRow("SVG") << Export::Svg << "plot.svg";
    QTest::newRow("CSV") << Export::Data << "plot.csv";
}

void TestPlotExport::missingDirectoryIsReported()
{
    QFETCH(Export, kind);
    QFETCH(QString, name);
    Fixture f;
    // The "missing" subdirectory is never created, so opening the file fails for every format.
    f.chosenPath = f.path(QStringLiteral("missing/") + name);
    f.plot.contextMenu()->exportPlot(kind);
    QCOMPARE(f.errors.size(), 1);
    QVERIFY2(f.errors.at(0).startsWith(QStringLiteral("Export Failed: ")), qPrintable(f.errors.at(0)));
    // A failed export leaves no partial or temporary file behind.
    QVERIFY(QDir(f.dir.path()).isEmpty());

    // The exporter itself throws a file-system failure.
    const PlotExporter exporter(&f.plot);
    // Called directly, the exporter throws util::FileSystemError; the context menu path above
    // turns that same failure into a reported message.
    switch (kind) {
    case Export::Png:
        QVERIFY_THROWS_EXCEPTION(util::FileSystemError, exporter.savePng(f.chosenPath));
        break;
    case Export::Pdf:
        QVERIFY_THROWS_EXCEPTION(util::FileSystemError, exporter.savePdf(f.chosenPath));
        break;
    case Export::Svg:
        QVERIFY_THROWS_EXCEPTION(util::FileSystemError, exporter.saveSvg(f.chosenPath));
        break;
    case Export::Data:
        QVERIFY_THROWS_EXCEPTION(util::FileSystemError, exporter.saveCsv(f.chosenPath));
        break;
    }
}

void TestPlotExport::nothingToExport()
{
    // A plot with no curves gives the data export nothing to write.
    SingleYPlot plot;
    int dialogs = 0;
    QStringList errors;
    plot.contextMenu()->setFileChooser([&](QWidget*, const QString&, const QString&, const QString&, const QString&) {
        ++dialogs;
        return QString();
    });
    plot.contextMenu()->setErrorReporter(
        [&](QWidget*, const QString& title, const QString& message) { errors << title + ": " + message; });
    plot.contextMenu()->exportPlot(Export::Data);
    // No dialog is opened, because the empty-data check runs before the user is asked for a path.
    QCOMPARE(dialogs, 0);
    QCOMPARE(errors, QStringList{"Export Data: The plot holds no data to export."});
}

QTEST_MAIN(TestPlotExport)
#include "test_plot_export.moc"

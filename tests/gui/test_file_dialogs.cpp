/*
 * Pins down FileDialogs::withFilterExtension as a pure string function. The data table pairs a
 * typed path and a chosen filter with the path expected back, and the one test runs each row
 * through it. An extension already on the last path component is kept, whatever it is and however
 * it is cased. A bare name, or one ending in a dot, takes the suffix of the filter's first
 * pattern. An empty filter, a pattern without a suffix or an empty typed path leave the input as
 * it was.
 */
#include "views/FileDialogs.h"

#include <QTest>

// The one rule by which a typed file name takes the extension of the filter chosen in a
// save dialog; the Data Plot, Data Logger and IV tabs all save through it.
class TestFileDialogs : public QObject {
    Q_OBJECT

private slots:
    void withFilterExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("path");
        const QString csv = QStringLiteral("CSV (Comma delimited) (*.csv)");
        const QString txt = QStringLiteral("Text (Tab delimited) (*.txt)");
        QTest::newRow("no extension, csv") << "/d/data" << csv << "/d/data.csv";
        QTest::newRow("no extension, txt") << "/d/data" << txt << "/d/data.txt";
        QTest::newRow("the filter's") << "/d/data.csv" << csv << "/d/data.csv";
        QTest::newRow("the other writer's") << "/d/data.txt" << csv << "/d/data.txt";
        // Kept, so that the writer's refusal names it.
        QTest::newRow("another") << "/d/data.dat" << csv << "/d/data.dat";
        QTest::newRow("upper case") << "/d/data.CSV" << csv << "/d/data.CSV";
        // A name that starts with a dot counts as having no extension, so the suffix is appended
        // after the whole name.
        QTest::newRow("leading dot: a hidden name") << "/d/.data" << txt << "/d/.data.txt";
        QTest::newRow("trailing dot completed") << "/d/data." << csv << "/d/data.csv";
        // Only the last component is looked at; the dot in run.2 belongs to a folder.
        QTest::newRow("dot in a folder's name") << "/d/run.2/data" << txt << "/d/run.2/data.txt";
        QTest::newRow("two dots: the last counts") << "/d/data.2024.csv" << txt << "/d/data.2024.csv";
        QTest::newRow("first of several patterns") << "/d/data"
                                                   << "Tables (*.txt *.csv)"
                                                   << "/d/data.txt";
        QTest::newRow("filter without an extension") << "/d/data"
                                                     << "All files (*)"
                                                     << "/d/data";
        QTest::newRow("no filter") << "/d/data"
                                   << ""
                                   << "/d/data";
        QTest::newRow("cancelled") << "" << csv << "";
    }
    void withFilterExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, path);
        QCOMPARE(FileDialogs::withFilterExtension(typed, filter), path);
    }
};

QTEST_GUILESS_MAIN(TestFileDialogs)
#include "test_file_dialogs.moc"

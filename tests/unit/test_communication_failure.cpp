/*
 * Checks that util::isCommunicationFailure sorts each failure kind correctly: failures of the link
 * and replies that are not text count as communication failures, and everything else does not.
 * Each data row pairs a lambda that throws one exception type with the expected answer.
 * sortsEachKind runs the lambda, catches the exception as std::exception and compares the
 * classification with that answer.
 */
#include "util/CommunicationFailure.h"
#include "util/Failures.h"

#include <QTest>

#include <functional>
#include <stdexcept>

using Thrower = std::function<void()>;
// Registering the std::function alias lets a throwing lambda be stored in a QTest data column and
// read back with QFETCH.
Q_DECLARE_METATYPE(Thrower)

class TestCommunicationFailure : public QObject {
    Q_OBJECT

private slots:
    void sortsEachKind_data()
    {
        QTest::addColumn<Thrower>("thrower");
        QTest::addColumn<bool>("communication");

        // A failure of the link, or a reply not even text: the unit, not the program.
        QTest::newRow("SerialPortError") << Thrower([] { throw util::SerialPortError(QStringLiteral("busy")); })
                                         << true;
        QTest::newRow("ConnectionError") << Thrower([] { throw util::ConnectionError(QStringLiteral("refused")); })
                                         << true;
        QTest::newRow("CommunicationError")
            << Thrower([] { throw util::CommunicationError(QStringLiteral("lost")); }) << true;
        QTest::newRow("ReplyEncodingError")
            << Thrower([] { throw util::ReplyEncodingError(QStringLiteral("not UTF-8")); }) << true;
        // Everything else is a fault of the settings, the files or the program.
        QTest::newRow("NumberConversionError")
            << Thrower([] { throw util::NumberConversionError(QStringLiteral("x")); }) << false;
        QTest::newRow("BadArgument") << Thrower([] { throw util::BadArgument(QStringLiteral("zero step")); }) << false;
        QTest::newRow("TypeError") << Thrower([] { throw util::TypeError(QStringLiteral("x")); }) << false;
        QTest::newRow("InvalidFileTypeError")
            << Thrower([] { throw util::InvalidFileTypeError(QStringLiteral(".doc")); }) << false;
        // A file writer's text the file's encoding cannot hold says nothing about the unit.
        QTest::newRow("EncodingError") << Thrower([] { throw util::EncodingError(QStringLiteral("not UTF-8")); })
                                       << false;
        QTest::newRow("FileSystemError") << Thrower([] { throw util::FileSystemError(QStringLiteral("disk full")); })
                                         << false;
        QTest::newRow("Failure") << Thrower([] { throw util::Failure(QStringLiteral("x")); }) << false;
        // This exception is not derived from util::Failure, so the row shows that the classifier
        // accepts any std::exception and answers false for foreign kinds.
        QTest::newRow("std::runtime_error") << Thrower([] { throw std::runtime_error("x"); }) << false;
    }

    void sortsEachKind()
    {
        QFETCH(Thrower, thrower);
        QFETCH(bool, communication);
        // Catching by reference to std::exception keeps the thrown object's dynamic type, so the
        // classifier sees the concrete kind rather than a sliced base.
        try {
            thrower();
            // This is reached only if the lambda returned normally, which would mean a row was set
            // up without a throw.
            QFAIL("nothing was thrown");
        } catch (const std::exception& failure) {
            QCOMPARE(util::isCommunicationFailure(failure), communication);
        }
    }
};

QTEST_GUILESS_MAIN(TestCommunicationFailure)
#include "test_communication_failure.moc"

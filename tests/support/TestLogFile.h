#pragma once

#include "util/LogFile.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

// The program's log file, installed as main() installs it but in a temporary directory of
// the test's own, for as long as the object lives. Only tests that link the util library
// include this.
class TestLogFile {
public:
    TestLogFile() { util::LogFile::install(m_directory.filePath(QStringLiteral("Kelvra Quillon.log"))); }
    ~TestLogFile() { util::LogFile::uninstall(); }
    TestLogFile(const TestLogFile&) = delete;
    TestLogFile& operator=(const TestLogFile&) = delete;

private:
    QTemporaryDir m_directory;
};

// QTEST_MAIN for tests whose code writes to the program's log: the log file is installed
// before the application exists and removed after it has gone.
#define QUILLON_TEST_MAIN_WITH_LOG_FILE(TestObject)                                                                    \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        const TestLogFile logFile;                                                                                     \
        QApplication app(argc, argv);                                                                                  \
        TestObject test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

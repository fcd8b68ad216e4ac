#pragma once

#include "components/TApplication.h"
#include "system/ProcessSetup.h"

#include <QFile>
#include <QTemporaryFile>
#include <QtTest>

namespace TestRun {

// The exit code that tells ctest a test was skipped (SKIP_RETURN_CODE).
inline constexpr int SkippedExitCode = 77;

// Runs the test object's functions as QTest::qExec does, and when none failed but some were
// skipped (QSKIP: a test that needs root, say), says so to ctest instead of "passed". The run's
// own output is unchanged; a second, TAP-formatted copy tells the skips apart.
inline int exec(QObject *test, int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QTemporaryFile tap;
    if (!tap.open())
        return QTest::qExec(test, arguments);
    if (!arguments.contains(QStringLiteral("-o")))
        arguments << QStringLiteral("-o") << QStringLiteral("-,txt");
    arguments << QStringLiteral("-o") << tap.fileName() + QStringLiteral(",tap");
    const int failed = QTest::qExec(test, arguments);
    if (failed != 0)
        return failed;
    QFile report(tap.fileName());
    if (report.open(QIODevice::ReadOnly) && report.readAll().contains("# SKIP"))
        return SkippedExitCode;
    return 0;
}

} // namespace TestRun

// The main() of every QtTest program here, like QTEST_MAIN but with the application object
// prepared as the program prepares its own, and skips told to ctest.
#define TAVIMORA_TEST_MAIN(TestObject)                                                             \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        ProcessSetup::prepare();                                                            \
        TApplication app(argc, argv);                                                              \
        app.Initialize();                                                                          \
        TestObject test;                                                                           \
        return TestRun::exec(&test, argc, argv);                                                   \
    }

#include "browser/CrashRecovery.h"
#include "browser/NetworkRetry.h"
#include "browser/ZoomSteps.h"

#include <QtTest>

// The decisions a browser takes by rule: how soon a crashed page comes back, and the zoom steps.
class TestBrowserPolicies : public QObject
{
    Q_OBJECT

private slots:
    void crashPace_data();
    void crashPace();
    void zoomSteps_data();
    void zoomSteps();
    void networkFailures_data();
    void networkFailures();
    void retryPace_data();
    void retryPace();
};

void TestBrowserPolicies::crashPace_data()
{
    // Crash times in seconds, the latest being now; -1 in the verdict: wait for Reload.
    QTest::addColumn<QList<int>>("crashes");
    QTest::addColumn<int>("verdict");
    QTest::newRow("first") << QList<int>{100} << 1;
    QTest::newRow("second within a minute") << QList<int>{100, 103} << 5;
    QTest::newRow("third within a minute gives up") << QList<int>{100, 103, 110} << -1;
    QTest::newRow("later ones too") << QList<int>{100, 103, 110, 150} << -1;
    QTest::newRow("a quiet minute starts the pace again") << QList<int>{100, 103, 110, 171} << 1;
    QTest::newRow("exactly a minute ago is not recent") << QList<int>{100, 160} << 1;
    QTest::newRow("only the last minute counts") << QList<int>{0, 40, 80, 120} << 5;
}

void TestBrowserPolicies::crashPace()
{
    QFETCH(QList<int>, crashes);
    QFETCH(int, verdict);
    QList<qint64> times;
    for (int s : crashes)
        times.append(qint64(s) * 1000);
    const CrashRecovery::Verdict pause = CrashRecovery::verdict(times, times.last());
    QCOMPARE(pause.value_or(-1), verdict);
}

void TestBrowserPolicies::zoomSteps_data()
{
    QTest::addColumn<qreal>("factor");
    QTest::addColumn<qreal>("up");
    QTest::addColumn<qreal>("down");
    QTest::newRow("100%") << 1.0 << 1.1 << 0.9;
    QTest::newRow("as the engine hands it back") << 1.0999999 << 1.25 << 1.0;
    QTest::newRow("between steps") << 1.05 << 1.1 << 1.0;
    QTest::newRow("bottom") << 0.25 << 0.33 << 0.25;
    QTest::newRow("top") << 5.0 << 5.0 << 4.0;
    QTest::newRow("below the range") << 0.1 << 0.25 << 0.1;
    QTest::newRow("above the range") << 8.0 << 8.0 << 5.0;
}

void TestBrowserPolicies::zoomSteps()
{
    QFETCH(qreal, factor);
    QFETCH(qreal, up);
    QFETCH(qreal, down);
    QCOMPARE(ZoomSteps::nextUp(factor), up);
    QCOMPARE(ZoomSteps::nextDown(factor), down);
}

void TestBrowserPolicies::networkFailures_data()
{
    QTest::addColumn<QWebEngineLoadingInfo::ErrorDomain>("domain");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("retried");
    using Info = QWebEngineLoadingInfo;
    QTest::newRow("refused") << Info::ConnectionErrorDomain << -102 << true;
    QTest::newRow("refused, code without its sign") << Info::ConnectionErrorDomain << 102 << true;
    QTest::newRow("unreachable") << Info::ConnectionErrorDomain << -109 << true;
    QTest::newRow("connection timed out") << Info::ConnectionErrorDomain << -118 << true;
    QTest::newRow("name not resolved") << Info::ConnectionErrorDomain << -105 << true;
    QTest::newRow("any name lookup failure") << Info::DnsErrorDomain << -802 << true;
    QTest::newRow("network changed") << Info::InternalErrorDomain << -21 << true;
    QTest::newRow("internet disconnected") << Info::ConnectionErrorDomain << -106 << true;
    QTest::newRow("reset by the server") << Info::ConnectionErrorDomain << -101 << false;
    QTest::newRow("stopped by the user") << Info::InternalErrorDomain << -3 << false;
    QTest::newRow("server error") << Info::HttpStatusCodeDomain << 500 << false;
    QTest::newRow("not found") << Info::HttpStatusCodeDomain << 404 << false;
    QTest::newRow("bad certificate") << Info::CertificateErrorDomain << -202 << false;
}

void TestBrowserPolicies::networkFailures()
{
    QFETCH(QWebEngineLoadingInfo::ErrorDomain, domain);
    QFETCH(int, code);
    QFETCH(bool, retried);
    QCOMPARE(NetworkRetry::isNetworkFailure(domain, code), retried);
}

void TestBrowserPolicies::retryPace_data()
{
    QTest::addColumn<int>("attempt");
    QTest::addColumn<int>("seconds");
    QTest::newRow("first") << 1 << 2;
    QTest::newRow("second") << 2 << 5;
    QTest::newRow("third") << 3 << 10;
    QTest::newRow("fourth") << 4 << 30;
    QTest::newRow("fifth") << 5 << 60;
    QTest::newRow("much later") << 100 << 60;
}

void TestBrowserPolicies::retryPace()
{
    QFETCH(int, attempt);
    QFETCH(int, seconds);
    QCOMPARE(NetworkRetry::pauseBefore(attempt), seconds);
}

QTEST_GUILESS_MAIN(TestBrowserPolicies)

#include "tst_browserpolicies.moc"

#include "RequestLog.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QList<QJsonObject> entries()
{
    QList<QJsonObject> result;
    QFile log(qEnvironmentVariable("TAVIMORA_TEST_LOG"));
    if (!log.open(QIODevice::ReadOnly)) {
        qWarning("No request log: run the test through tests/harness/virtual-desktop.sh");
        return result;
    }
    while (!log.atEnd()) {
        const QByteArray line = log.readLine().trimmed();
        if (!line.isEmpty())
            result.append(QJsonDocument::fromJson(line).object());
    }
    return result;
}

PageRequest requestOf(const QJsonObject &e)
{
    return {e.value(QLatin1String("host")).toString(), e.value(QLatin1String("path")).toString(),
            e.value(QLatin1String("query")).toString(), e.value(QLatin1String("cookie")).toString(),
            e.value(QLatin1String("language")).toString(), e.value(QLatin1String("agent")).toString()};
}

} // namespace

QString PageRequest::address() const
{
    return QStringLiteral("http://") + host + path + (query.isEmpty() ? QString() : QLatin1Char('?') + query);
}

bool PageRequest::operator==(const PageRequest &other) const
{
    return host == other.host && path == other.path && query == other.query;
}

QList<PageRequest> RequestLog::pages()
{
    QList<PageRequest> result;
    for (const QJsonObject &e : entries()) {
        const PageRequest request = requestOf(e);
        if (request.path != QLatin1String("/__loaded") && request.path != QLatin1String("/__painted")
            && request.path != QLatin1String("/__result") && request.path != QLatin1String("/favicon.ico"))
            result.append(request);
    }
    return result;
}

QList<PageRequest> RequestLog::requestsFor(const QString &path)
{
    QList<PageRequest> result;
    for (const QJsonObject &e : entries()) {
        if (e.value(QLatin1String("path")).toString() == path)
            result.append(requestOf(e));
    }
    return result;
}

QList<QUrlQuery> RequestLog::results(const QString &name)
{
    QList<QUrlQuery> result;
    for (const PageRequest &r : requestsFor(QStringLiteral("/__result"))) {
        const QUrlQuery query(r.query);
        if (query.queryItemValue(QStringLiteral("name")) == name)
            result.append(query);
    }
    return result;
}

int RequestLog::loadedBeacons()
{
    int count = 0;
    for (const QJsonObject &e : entries())
        count += e.value(QLatin1String("path")).toString() == QLatin1String("/__loaded");
    return count;
}

QList<SocketEvent> RequestLog::socketEvents()
{
    QList<SocketEvent> result;
    for (const QJsonObject &e : entries()) {
        if (e.value(QLatin1String("path")).toString() != QLatin1String("/ws/ping") || e.contains(QLatin1String("method")))
            continue;
        result.append({e.value(QLatin1String("time")).toDouble(), e.value(QLatin1String("sent")).toString(),
                       e.value(QLatin1String("received")).toString(), e.value(QLatin1String("closed")).toBool()});
    }
    return result;
}

QStringList RequestLog::tlsHandshakes()
{
    QStringList result;
    for (const QJsonObject &e : entries()) {
        if (e.value(QLatin1String("path")).toString() == QLatin1String("/__tls"))
            result.append(e.value(QLatin1String("result")).toString());
    }
    return result;
}

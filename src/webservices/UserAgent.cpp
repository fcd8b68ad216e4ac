#include "webservices/UserAgent.h"

#include <QRegularExpression>

QString UserAgent::withoutEngineToken(const QString &userAgent)
{
    static const QRegularExpression token(QStringLiteral("\\s*\\bQtWebEngine/\\S*"));
    QString result = userAgent;
    result.remove(token);
    return result.simplified();
}

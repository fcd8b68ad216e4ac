#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

// Tells when a screen reader starts on the desktop (org.a11y.Status ScreenReaderEnabled on the
// accessibility bus), where the desktop says so; elsewhere it never does.
class ScreenReaderWatch : public QObject
{
    Q_OBJECT

public:
    explicit ScreenReaderWatch(QObject *parent);

signals:
    void started();

private slots:
    void statusChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);
};

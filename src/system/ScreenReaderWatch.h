#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

// Tells when a screen reader starts on the desktop: where the desktop says so
// (org.a11y.Status ScreenReaderEnabled), when it does; elsewhere when an assistive tool starts
// listening to the accessibility bus. Without an accessibility bus it never tells.
class ScreenReaderWatch : public QObject
{
    Q_OBJECT

public:
    explicit ScreenReaderWatch(QObject *parent);

signals:
    void started();

private slots:
    void statusChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);
    void listenerRegistered(const QString &listener, const QString &event);
    void listenerRegistered(const QString &listener, const QString &event, const QStringList &properties);
};

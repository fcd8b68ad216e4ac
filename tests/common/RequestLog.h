#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

// The local page server's request log (see tests/harness/pageserver.py).
struct PageRequest {
    QString host;
    QString path;
    QString query;
    QString cookie = {};
    QString language = {}; // Accept-Language
    QString agent = {}; // User-Agent

    QString address() const;
    bool operator==(const PageRequest &other) const;
};

// A line of the server's WebSocket (/ws/ping): what it sent or received, or that it closed.
struct SocketEvent {
    double time = 0; // seconds since the epoch
    QString sent;
    QString received;
    bool closed = false;
};

namespace RequestLog {

// Page requests so far, leaving out the pages' beacons and reports and favicon look-ups.
QList<PageRequest> pages();
// Count of onload beacons so far.
int loadedBeacons();
// Requests for one path, beacons and fixtures included.
QList<PageRequest> requestsFor(const QString &path);
// The values a fixture reported under a name (/__result?name=NAME&value=...), as query strings.
QList<QUrlQuery> results(const QString &name);
// What the server's WebSockets said and heard, in order.
QList<SocketEvent> socketEvents();
// The outcome of each TLS handshake with the server, in order: "accepted" or "refused".
QStringList tlsHandshakes();

} // namespace RequestLog

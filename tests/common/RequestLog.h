#pragma once

#include <QList>
#include <QString>

// The local page server's request log (see tests/harness/pageserver.py).
struct PageRequest {
    QString host;
    QString path;
    QString query;

    QString address() const;
    bool operator==(const PageRequest &other) const;
};

namespace RequestLog {

// Page requests so far, leaving out the server's beacons and favicon look-ups.
QList<PageRequest> pages();
// Count of onload beacons so far.
int loadedBeacons();

} // namespace RequestLog

#pragma once

#include <QObject>

// The processes the engine runs pages in (QWebEnginePage::renderProcessPid()), for one
// profile. The engine offers no way to end one that stopped answering; this does, and tells the
// pages first, while the engine still names the process as theirs: once it has gone, the engine
// reports it as killed and no longer says which process that was.
class PageProcesses : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Ends the process at once. Returns whether the system took the request.
    bool end(qint64 pid);

signals:
    // Every page in pid is about to lose its process at the user's word: no crash.
    void aboutToEnd(qint64 pid);
};

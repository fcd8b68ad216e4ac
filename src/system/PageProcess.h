#pragma once

#include <QtGlobal>

// A page's process, as the engine started it (QWebEnginePage::renderProcessPid()). The engine
// offers no way to end one that stopped answering.
namespace PageProcess {

// Ends the process at once; the engine then reports its pages' process as killed. Returns
// whether the system took the request.
bool end(qint64 pid);

// Whether end() ended that process: its pages went at the user's word, not by a crash.
bool endedOnRequest(qint64 pid);

} // namespace PageProcess

#pragma once

#include <QString>

#include <chrono>

// What the process itself has open. The engine writes some of its stores from threads of its
// own after the object that owned them is gone; a file still open is the one sign of a write not
// yet done.
namespace OpenFiles {

// Waits until this process no longer holds the file at path open, at most limit. Returns
// whether it was closed in time; where the system cannot tell, at once.
bool waitUntilClosed(const QString &path, std::chrono::milliseconds limit);

} // namespace OpenFiles

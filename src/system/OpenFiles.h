#pragma once

#include <QString>

#include <chrono>

// What the process itself has open. The engine writes some of its stores from threads of its
// own after the object that owned them is gone; a file still open is the one sign of a write not
// yet done.
namespace OpenFiles {

// Whether this process holds a descriptor on the file at path. False where the system cannot tell.
bool isOpen(const QString &path);

// Waits until this process no longer holds the file at path open, at most limit. Returns
// whether it was closed in time.
bool waitUntilClosed(const QString &path, std::chrono::milliseconds limit);

} // namespace OpenFiles

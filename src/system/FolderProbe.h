#pragma once

#include <QString>

// Whether a new file can be made in a folder, asked by making one: permissions, a read-only or
// full file system, a folder that is a file, however the system refuses it. The probe is a
// hidden file of its own, removed at once, so no file of the user's is touched.
namespace FolderProbe {

// The system's error number (errno) for the refusal; 0 when a file can be made.
int writeError(const QString &folder);

} // namespace FolderProbe

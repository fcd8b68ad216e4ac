#pragma once

#include <QByteArray>

// Whether screen readers can read the web pages. On Linux the engine keeps the pages'
// accessibility tree up to date for every page whenever the desktop's accessibility bus is on,
// which GNOME has on for every user, if it was told so before it started (the default from Qt
// WebEngine 6.6 on): so it is told so exactly when a screen reader is running. Elsewhere the
// engine decides by itself. A choice already made in the environment
// (QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY) is left as it is.
namespace PageAccessibility {

// The engine's switch, read from the environment when its first web view is made.
inline constexpr char engineSwitch[] = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";

// The value the switch must have, once the application object exists (the desktop is asked);
// empty where it is to be left as it is.
QByteArray chooseSwitch();

// Whether the pages are read to screen readers in this run: the choice is the engine's for the
// whole run.
bool pagesReadable();

} // namespace PageAccessibility

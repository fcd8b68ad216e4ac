#pragma once

// Whether screen readers can read the web pages. On Linux the engine builds the pages'
// accessibility tree only when told so before it starts, and then keeps it up to date for every
// page whenever the desktop's accessibility bus is on, which GNOME has on for every user: so it
// is told so when a screen reader is running. Elsewhere the engine decides by itself. A choice
// already made in the environment (QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY) is left as it is.
namespace PageAccessibility {

// Chooses, once the application object exists and before the first web view is made.
void choose();

// Whether the pages are read to screen readers in this run: the choice is the engine's for the
// whole run.
bool pagesReadable();

// Whether the desktop says a screen reader is running.
bool screenReaderRunning();

} // namespace PageAccessibility

#pragma once

// Who moves and resizes the program's frameless windows when the user drags their caption or
// border: the window system, or the program itself.
namespace WindowMoves {

// On X11, Qt hands the window manager the pointer's place as of the last motion event over the
// window, so a move that starts after the pointer travelled leaves the grabbed spot behind by
// that much: the program moves and resizes its windows itself there. A Wayland compositor (the
// only one that may place windows there) or another system does it.
bool byWindowSystem();

} // namespace WindowMoves

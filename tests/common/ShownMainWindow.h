#pragma once

#include "Unit12.h"

#include <memory>

// A main window of the program's, shown, once its five start pages have loaded; null when it
// does not show or they do not load within 30 s.
std::unique_ptr<TForm12> shownMainWindow();

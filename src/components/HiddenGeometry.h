#pragma once

class QWidget;

// Qt lays out a hidden widget's children only when it is shown: until then a widget resized
// while hidden keeps the resize for later, and what it holds keeps its old size (640×480 for a
// widget never laid out). A web page given such a size renders, and runs its first script, at
// it. This hands every resize a hidden tree keeps for later to its widgets now, parents first,
// so that each lays out its children at their real size while still out of view.
namespace HiddenGeometry {

void settle(QWidget *root);

} // namespace HiddenGeometry

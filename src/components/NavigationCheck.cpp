#include "components/NavigationCheck.h"

// On its own in its file, so that a test's own wins at link time over the library's.
void NavigationCheck::run(const QUrl &)
{
}

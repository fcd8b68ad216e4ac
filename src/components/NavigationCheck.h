#pragma once

#include <QUrl>

#include <functional>

// For tests only: a check every browser makes before it navigates, which may throw an Exception
// as a browser control that refuses an address does. The program itself sets none.
namespace NavigationCheck {

using Check = std::function<void(const QUrl &)>;

// Replaces the check; an empty one checks nothing.
void set(Check check);
// Runs the check, if any, on url.
void run(const QUrl &url);

} // namespace NavigationCheck

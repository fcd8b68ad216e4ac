#pragma once

#include <QUrl>

// What a browser asks before it navigates, after its own rules (an absolute http or https
// address): throws an Exception for an address it refuses, as a browser control that refuses an
// address does. The program refuses nothing more (NavigationCheck.cpp); a test links a refusing
// one of its own in its place, to see what a refusal does to the window being built.
namespace NavigationCheck {

void run(const QUrl &url);

} // namespace NavigationCheck

#pragma once

#include <QString>

#include <optional>

// What the desktop's accessibility bus says of assistive tools (screen readers), asked without
// ever starting the bus. Desktops before at-spi2-core 2.58 say whether a screen reader runs
// (org.a11y.Status ScreenReaderEnabled); later ones no longer do, and a tool that runs is seen by
// the events it listens to on the accessibility bus.
namespace AccessibilityBus {

// Whether a screen reader runs, where the desktop says so; std::nullopt where it does not.
std::optional<bool> screenReaderEnabled();

// Whether an assistive tool listens to the accessibility bus's events.
bool toolListening();

// The accessibility bus's address; empty when it does not run.
QString address();

} // namespace AccessibilityBus

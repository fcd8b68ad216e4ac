#pragma once

// What the process needs around the making of its application object: its own standard error,
// one language (Chinese) for Qt, the engine and their dialogs, the engine's sandbox when run as
// root, and the choices the engine reads when its first view is made. Every variable of the
// process's environment the program sets, it sets here.
namespace ProcessSetup {

// Before the application object exists. Without a display the application object's constructor
// then ends the program (exit code 1) with one line.
void prepare();

// Once the application object exists, before the first window or page.
void complete();

} // namespace ProcessSetup

#pragma once

namespace app {

// The application object's names and habits, set once before any window: the name the
// settings and message boxes use, and staying alive while the window hides in the tray. No
// display name is set: the desktop would add it to every window title ("Options — Saltrune"),
// and each window's caption is exactly its own.
void setUpApplication();

} // namespace app

#pragma once
// The one description of the manager's window: every control, page, menu,
// dialog and timer, with the core call each event goes to. Both front ends
// build their widgets from it; the test fake knows the controls from it.
// Each feature describes its own part (src/app/<feature>/); the application
// puts them together.
#include "base/window_spec.h"

namespace vestrant {

class Application;

// With `app` null the events are bound to nothing that can run (for the
// test fake, which only needs the names and initial states); with an
// application they call into its features. Timers are listed only with an
// application.
WindowSpec DescribeWindow(Application* app);

}  // namespace vestrant

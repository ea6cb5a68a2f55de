#include "app/window_description.h"

#include "app/application.h"

namespace vestrant {

WindowSpec DescribeWindow(Application* app) { return Application::Describe(app); }

}  // namespace vestrant

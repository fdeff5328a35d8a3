#pragma once

namespace vexlo {

/// Tells Qt, before the application object exists, what the program needs of it. The sign-in
/// window's browser shares its drawing with the windows, which must be set up from the start even
/// though the browser is loaded only when a user first signs in.
void prepare_application();

}  // namespace vexlo

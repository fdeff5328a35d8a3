#pragma once

namespace vexlo {

class SignIn;

/// Shows the service's authorisation page in a modal window, until the sign-in is finished or the
/// user closes it. The browser engine starts here, and keeps nothing from one sign-in to the next.
void show_sign_in_window(SignIn& sign_in);

}  // namespace vexlo

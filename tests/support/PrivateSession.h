#pragma once

#include <cstdlib>

#include "tests/support/TemporaryFolder.h"

namespace vexlo::test {

/// Cuts this process and its children off, for good, from the home folder and the session bus of
/// whoever runs the tests, and so from their keychain. Every `main` that starts Qt makes one first.
class PrivateSession {
public:
    PrivateSession() {
        ::setenv("HOME", home_.path().c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", home_.path().c_str(), 1);
        // Nothing listens there. With no address at all, a bus would be looked for or started.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (home_ / "bus").string()).c_str(), 1);
        for (const char* name :
             {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
              "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "KDE_SESSION_VERSION",
              "GNOME_DESKTOP_SESSION_ID", "GNOME_KEYRING_CONTROL"}) {
            ::unsetenv(name);
        }
    }

private:
    TemporaryFolder home_;
};

}  // namespace vexlo::test

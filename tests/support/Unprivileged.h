#pragma once

#include <unistd.h>

// Root ignores file permissions; for the scope of this object act as "nobody" so that a
// read-only directory is read-only to us as it would be to a user.
class Unprivileged {
public:
    Unprivileged()
    {
        // Real and effective ids both: access(), which answers "may I write here?", asks
        // about the real one. The saved id stays root, so the way back stays open.
        if (geteuid() == 0) {
            m_switched = setresgid(65534, 65534, 0) == 0 && setresuid(65534, 65534, 0) == 0;
        }
    }
    ~Unprivileged()
    {
        if (m_switched) {
            [[maybe_unused]] const int userRestored = setresuid(0, 0, 0);
            [[maybe_unused]] const int groupRestored = setresgid(0, 0, 0);
        }
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

private:
    bool m_switched = false;
};

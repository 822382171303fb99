#pragma once
// The autostart entry that starts the program hidden (--minimized) at log-on: the current
// user's Run value "Bexlora" on Windows, an XDG autostart file on Linux. Free of Qt, so that the
// Windows file can be checked with the cross compiler.
#include <string>

namespace autostart {

inline constexpr const char* valueName = "Bexlora";

struct Result {
    bool ok = true;
    std::string error;  // UTF-8, when not ok
};

// The command line stored in the Run value: the executable in double quotes, then --minimized.
inline std::string runCommand(const std::string& executablePath) { return "\"" + executablePath + "\" --minimized"; }

// Creates or overwrites the entry for executablePath (UTF-8, native separators) when enabled,
// removes it when not; removing a missing entry is not an error.
Result sync(bool enabled, const std::string& executablePath);

}  // namespace autostart

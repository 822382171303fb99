#pragma once
// Starts the verified installer as a process of its own that outlives the program. Free of Qt,
// so that the Windows file can be checked with the cross compiler.
#include <string>
#include <vector>

namespace installer {

struct Result {
    bool ok = true;
    std::string error;  // UTF-8, when not ok
};

// The installer's silent-install switches.
inline std::vector<std::string> silentArguments() {
    return {"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/CLOSEAPPLICATIONS", "/SP-"};
}

// path: UTF-8 with native separators. Returns once the process has been created.
Result start(const std::string& path, const std::vector<std::string>& arguments);

// Whether start can run the update's installer on this system at all.
bool canStart();

}  // namespace installer

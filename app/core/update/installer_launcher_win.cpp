#include "installer_launcher.h"

#include <windows.h>

#include <string>

namespace {

std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// One argument quoted the way CommandLineToArgvW reads it back.
void appendQuoted(std::wstring& line, const std::wstring& arg) {
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            line.append(backslashes * 2 + 1, L'\\');
        else
            line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

}  // namespace

namespace installer {

Result start(const std::string& path, const std::vector<std::string>& arguments) {
    const std::wstring application = widen(path);
    if (application.empty()) return {false, "no installer path"};
    std::wstring line;
    appendQuoted(line, application);
    for (const std::string& a : arguments) {
        line += L' ';
        appendQuoted(line, widen(a));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // The application name is given, so the command line's first word is never searched for
    // on the PATH.
    const BOOL created =
        CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, FALSE,
                       CREATE_NEW_PROCESS_GROUP | CREATE_BREAKAWAY_FROM_JOB, nullptr, nullptr, &startup, &process);
    if (!created) {
        // Outside a job that allows breaking away the flag itself fails: try once without it.
        const DWORD first = GetLastError();
        if (first != ERROR_ACCESS_DENIED ||
            !CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP,
                            nullptr, nullptr, &startup, &process))
            return {false, "cannot start the installer (error " +
                               std::to_string(static_cast<unsigned long>(GetLastError())) + ")"};
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {};
}

bool canStart() { return true; }

}  // namespace installer

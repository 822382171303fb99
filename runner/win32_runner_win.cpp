/*
 * Wraps the Win32 calls behind the single-copy check, the argument list, the dark title bar and
 * console output. To raise the first copy, raiseFirstCopyWindow has EnumWindows hand top-level
 * windows to findFirstCopyWindow until one matches. The functions share no variables; what
 * outlasts a call is kept by the system or the C runtime.
 */
#include "win32_runner.h"

#include <dwmapi.h>
#include <shellapi.h>
#include <windows.h>

#include <io.h>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iostream>

namespace win32 {

bool acquireInstanceMutex(const wchar_t* name) {
    // Never closed: the name exists exactly while this copy lives.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name);
    // An existing name still yields a valid handle, so only the error code tells the copies apart;
    // it is read at once, before another call can overwrite it.
    return !(mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS);
}

void allowAnyForeground() { AllowSetForegroundWindow(ASFW_ANY); }

unsigned long currentSessionId() {
    DWORD session = 0;
    if (ProcessIdToSessionId(GetCurrentProcessId(), &session) == 0) return 0;
    return session;
}

bool commandLineHasMinimized(const wchar_t* commandLine) {
    return commandLine != nullptr && std::wcsstr(commandLine, L"--minimized") != nullptr;
}

bool isFirstCopyWindow(const wchar_t* className, const wchar_t* title) {
    if (className == nullptr || title == nullptr) return false;
    if (std::wcscmp(className, kWindowClass) != 0) return false;
    const size_t prefix = std::wcslen(kTitlePrefix);
    // "Bexlora - x" matches, "My Bexlora" does not.
    return std::wcsncmp(title, kTitlePrefix, prefix) == 0;
}

namespace {
BOOL CALLBACK findFirstCopyWindow(HWND hwnd, LPARAM param) {
    wchar_t className[65] = {};
    if (GetClassNameW(hwnd, className, 64) == 0) return TRUE;
    // Testing the class first means windows of other classes are not asked for their title.
    if (std::wcscmp(className, kWindowClass) != 0) return TRUE;
    wchar_t title[129] = {};
    GetWindowTextW(hwnd, title, 128);
    if (!isFirstCopyWindow(className, title)) return TRUE;
    *reinterpret_cast<HWND*>(param) = hwnd;
    return FALSE;
}
}  // namespace

bool raiseFirstCopyWindow() {
    HWND found = nullptr;
    EnumWindows(findFirstCopyWindow, reinterpret_cast<LPARAM>(&found));
    // The callback stops the enumeration by returning FALSE, which makes EnumWindows return zero
    // as well, so success is read from the handle.
    if (found == nullptr) return false;
    ShowWindow(found, IsIconic(found) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(found);
    return true;
}

std::string toUtf8(const wchar_t* wide) {
    if (wide == nullptr) return {};
    const int needed = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, nullptr, 0, nullptr, nullptr);
    // With length -1 the count includes the final null: "ab" gives 3, an empty string 1, invalid
    // input 0.
    if (needed <= 1) return {};
    std::string out(static_cast<size_t>(needed), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, out.data(), needed, nullptr, nullptr) == 0)
        return {};
    out.resize(static_cast<size_t>(needed) - 1);
    return out;
}

std::vector<std::string> entryArguments() {
    std::vector<std::string> args;
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (argv == nullptr) return args;
    // An argument that cannot be converted stays in the list as "", so the others keep their
    // positions.
    for (int i = 1; i < count; ++i) args.push_back(toUtf8(argv[i]));
    LocalFree(argv);
    return args;
}

void applySystemTheme(void* hwnd) {
    DWORD light = 1;
    DWORD size = sizeof(light);
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    // A value that is not a DWORD fails here too, leaving the title bar as it was.
    if (status != ERROR_SUCCESS) return;
    // The registry value speaks of light and the attribute of dark, so 0 becomes TRUE.
    const BOOL dark = light == 0 ? TRUE : FALSE;
    constexpr DWORD kImmersiveDarkMode = 20;
    DwmSetWindowAttribute(static_cast<HWND>(hwnd), kImmersiveDarkMode, &dark, sizeof(dark));
}

void attachConsoleIfAny() {
    if (AttachConsole(ATTACH_PARENT_PROCESS) == 0) {
        if (!IsDebuggerPresent() || AllocConsole() == 0) return;
    }
    FILE* out = nullptr;
    // CONOUT$ opens the attached console's output, so this has to follow the attach.
    if (freopen_s(&out, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
    FILE* err = nullptr;
    if (freopen_s(&err, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

}  // namespace win32

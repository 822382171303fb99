/*
 * Keeps the start-at-log-on entry in the current user's Run key of the registry. sync opens the
 * key, then writes the command line or deletes the value, and turns a failing call into a Result
 * with a text and the error number. Names and data are widened from UTF-8 for the wide registry
 * calls.
 */
#include "autostart.h"

#include <windows.h>

#include <string>

namespace {

constexpr const wchar_t* runKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    // The first call only measures. The length is passed explicitly, so no terminator is counted:
    // the two UTF-8 bytes of "é" give n = 1.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

autostart::Result failure(const char* what, LSTATUS status) {
    return {false, std::string(what) + " (error " + std::to_string(static_cast<long>(status)) + ")"};
}

}  // namespace

namespace autostart {

Result sync(bool enabled, const std::string& executablePath) {
    HKEY key = nullptr;
    // Only the two rights the entry needs, not full access to the key.
    LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, runKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
    if (status != ERROR_SUCCESS) return failure("cannot open the Run key", status);

    const std::wstring name = widen(valueName);
    Result result;
    if (enabled) {
        const std::wstring data = widen(runCommand(executablePath));
        // The size of a REG_SZ value is in bytes and includes the terminator: 10 characters make
        // 22 bytes.
        const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
        status = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), bytes);
        if (status != ERROR_SUCCESS) result = failure("cannot write the Run value", status);
    } else {
        // A value that is not there is already the wanted state, so switching off twice succeeds.
        status = RegDeleteValueW(key, name.c_str());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            result = failure("cannot delete the Run value", status);
    }
    // The branches above record a failure instead of returning, so the opened key is closed on
    // each path.
    RegCloseKey(key);
    return result;
}

}  // namespace autostart

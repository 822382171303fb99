/*
 * The Windows half of the module loader: it finds the folder of the library holding this code,
 * opens a library and looks up its entries. Paths are UTF-8 outside and UTF-16 towards Windows,
 * converted on the way by utf8 and wide.
 */
#include "core/modules/module_loader.h"

#include <windows.h>

namespace modules {

namespace {
std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    // The first call only measures and the second writes. The length is passed explicitly, so no
    // terminator is counted in size.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size);
    return out;
}

std::string lastError() { return "error " + std::to_string(::GetLastError()); }
}  // namespace

std::string ownFolder() {
    HMODULE self = nullptr;
    // The address of this very function identifies the library it was linked into. The reference
    // count stays unchanged, so there is no handle to release.
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCWSTR>(&ownFolder), &self))
        return ".";
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(self, path.data(), DWORD(path.size()));
        if (n == 0) return ".";
        // A cut-off path returns the full buffer size, so only a smaller n is complete; otherwise
        // the buffer doubles, 260 to 520 and so on.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::string(".") : utf8(path.substr(0, slash));
}

void* openLibrary(const std::string& path, std::string& why) {
    HMODULE library = ::LoadLibraryExW(wide(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library) why = "cannot be opened, " + lastError();
    return reinterpret_cast<void*>(library);
}

void* findEntry(void* library, const char* symbol, std::string& why) {
    FARPROC found = ::GetProcAddress(reinterpret_cast<HMODULE>(library), symbol);
    if (!found) why = std::string("no entry ") + symbol;
    return reinterpret_cast<void*>(found);
}

}  // namespace modules

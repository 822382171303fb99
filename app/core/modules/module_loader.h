#pragma once
// Modules: the code that needs a heavy library (Qt Charts, Qt Pdf, the print dialog) is a library
// of its own beside this one, opened the first time a page needs it, so that a start loads none
// of those libraries. A module exports plain entry points (BEXLORA_MODULE_EXPORT) that answer the
// small interfaces its callers see; tests that look inside a module link it.
// Free of Qt, so that the Windows file builds with the cross compiler alone.
#include <string>

#if defined(_WIN32)
#define BEXLORA_MODULE_EXPORT extern "C" __declspec(dllexport)
#else
#define BEXLORA_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace modules {

// The module's file: "charts" -> libbexlora_charts.so (bexlora_charts.dll on Windows).
std::string fileName(const std::string& module);

// The entry point of a module, which is opened once, from the folder this library was loaded
// from. A module that cannot be opened or lacks the entry is a broken installation: the program
// stops with a line that says which file and why.
void* entry(const char* module, const char* symbol);

// The OS half: the folder of the library holding this code, opening a library by its path, and
// finding one of its entry points; each answers why it failed in `why`.
std::string ownFolder();
void* openLibrary(const std::string& path, std::string& why);
void* findEntry(void* library, const char* symbol, std::string& why);

}  // namespace modules

// An entry point that takes nothing and answers a T*, cast to that function.
template <class T>
T* moduleInterface(const char* module, const char* symbol) {
    return reinterpret_cast<T* (*)()>(modules::entry(module, symbol))();
}

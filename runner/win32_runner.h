#pragma once
// The Windows side of the runner, free of Qt: the session-wide mutex, finding the first copy's
// window by class and title, the command line, and the dark title bar that follows the
// Windows app theme. Only built for Windows (the _win.cpp file).
#include <string>
#include <vector>

namespace win32 {

inline constexpr const wchar_t* kMutexName = L"Local\\Bexlora.SingleInstance";
inline constexpr const wchar_t* kWindowClass = L"BEXLORA_RUNNER_WINDOW";
inline constexpr const wchar_t* kTitlePrefix = L"Bexlora";

// Creates the named mutex, initially owned, and keeps its handle until the process ends.
// False when it already existed (a first copy runs). Any other failure counts as first.
bool acquireInstanceMutex(const wchar_t* name = kMutexName);

// Lets whichever process this one wakes take the foreground (a later copy calls it before it
// asks the first one to come to the front; Windows refuses the first one otherwise).
void allowAnyForeground();

// The Windows session this process runs in: pipe names are machine-wide, the mutex is not.
unsigned long currentSessionId();

// Case-sensitive substring test of the command line after the program path.
bool commandLineHasMinimized(const wchar_t* commandLine);

// Enumerates top-level windows for the first one whose class is kWindowClass exactly and whose
// title starts with kTitlePrefix; restores it when iconic, else shows it, then brings it to the
// front. Returns whether a window was found.
bool raiseFirstCopyWindow();

// Class and title test used by the enumeration (64 and 128 characters are read at most).
bool isFirstCopyWindow(const wchar_t* className, const wchar_t* title);

// UTF-16 to UTF-8, rejecting invalid characters: null or invalid input gives "".
std::string toUtf8(const wchar_t* wide);

// The process command line split by the system, program path dropped, each element UTF-8.
std::vector<std::string> entryArguments();

// Sets DWMWA_USE_IMMERSIVE_DARK_MODE from "AppsUseLightTheme"; a missing value changes nothing.
// hwnd is an HWND.
void applySystemTheme(void* hwnd);

// Attaches to the parent's console, or opens one under a debugger.
void attachConsoleIfAny();

}  // namespace win32

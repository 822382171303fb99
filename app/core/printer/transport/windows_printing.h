#pragma once
// The blocking device calls of printing, each run on a short-lived worker thread: a raw spooler
// job, a serial write and the device lists. Windows: the spooler and COM ports through Win32;
// Linux: CUPS and the tty devices. Free of Qt, so that the Windows file builds with the cross
// compiler alone. Texts are UTF-8.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace winprint {

// A failure the call recognised: its short code and a line for the debug log.
struct Failure {
    std::string code;
    std::string detail;
};

std::optional<Failure> rawPrint(const std::string& printerName, const std::string& documentName,
                                const std::vector<unsigned char>& bytes);
// portName as the user chose it, already trimmed.
std::optional<Failure> serialWrite(const std::string& portName, int baudRate, const std::vector<unsigned char>& bytes);
// Sorted by their lower-case forms; empty when the spooler answers nothing.
std::vector<std::string> enumPrinters();
std::optional<std::string> defaultPrinter();
// In natural order (COM2 before COM10).
std::vector<std::string> enumComPorts();

// The number made of a name's digits (none counts as 0).
inline unsigned long long portNumber(const std::string& name) {
    unsigned long long n = 0;
    for (char c : name)
        if (c >= '0' && c <= '9') n = n * 10 + static_cast<unsigned long long>(c - '0');
    return n;
}

// Drops empty names and repeats, then orders by portNumber; equal numbers keep their order.
inline std::vector<std::string> sortPortNames(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& n : names)
        if (!n.empty() && std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    std::stable_sort(out.begin(), out.end(),
                     [](const std::string& a, const std::string& b) { return portNumber(a) < portNumber(b); });
    return out;
}

}  // namespace winprint

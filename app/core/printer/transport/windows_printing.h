#pragma once
// The blocking device calls of printing, each run on a short-lived worker thread: a raw spooler
// job, a serial write, the end of a TCP job and the device lists. Windows: the spooler and COM
// ports through Win32; Linux: CUPS, the tty devices and the socket's send queue. Free of Qt, so
// that the Windows file builds with the cross compiler alone. Texts are UTF-8.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace winprint {

// A failure the call recognised: its short code and a line for the debug log. The code "queued"
// is no fault of the bytes: the spooler holds the job, and it prints when its queue runs.
struct Failure {
    std::string code;
    std::string detail;
};

// Where the spooler reports on its jobs (CUPS), waits at most jobWaitMs for the job to complete;
// a stopped queue, or a job still waiting at the limit, gives "queued".
std::optional<Failure> rawPrint(const std::string& printerName, const std::string& documentName,
                                const std::vector<unsigned char>& bytes, int jobWaitMs);
// portName as the user chose it, already trimmed. Fails also when the line did not drain or
// hung up (the other end left).
std::optional<Failure> serialWrite(const std::string& portName, int baudRate, const std::vector<unsigned char>& bytes);

// A connected socket's own handle for the end of a TCP job, which then survives the caller
// closing theirs; none where the platform cannot tell what the peer took (the caller's own
// flush and close stand).
std::optional<std::intptr_t> takeOverTcpSocket(std::intptr_t descriptor);
// Waits until the peer acknowledged every byte, at most until limitPassed is set (the caller's
// clock says drainMs went by) or drainMs of real time, half-closes, and waits at most closeMs for
// the peer to close too (a peer that keeps the line open after taking every byte is fine). A
// reset, or bytes the peer has not taken at the limit, is "write_failed". Closes the handle on
// every path.
std::optional<Failure> finishTcpJob(std::intptr_t socket, const std::atomic<bool>& limitPassed, int drainMs,
                                    int closeMs);
// Sorted by their lower-case forms; empty when the spooler answers nothing.
std::vector<std::string> enumPrinters();
std::optional<std::string> defaultPrinter();
// In natural order (COM2 before COM10).
std::vector<std::string> enumComPorts();
#ifdef __linux__
// enumComPorts over the given /sys/class/tty and /dev folders.
std::vector<std::string> listTtyPorts(const std::string& sysClassTty, const std::string& devDir);
#endif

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

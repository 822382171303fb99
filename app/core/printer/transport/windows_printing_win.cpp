// The device calls on Windows: the spooler's RAW jobs and queue list, and COM ports, all
// through Win32.
#include "windows_printing.h"

#include <windows.h>
#include <winspool.h>

#include <cwctype>
#include <memory>
#include <string>
#include <vector>

namespace {

// Two passes: the first call only measures, the second fills a string of that size. The source
// length is passed explicitly, so no terminator is counted and the result needs no trimming,
// unlike in narrow. Empty input, or a conversion that reports no characters, gives an empty
// string.
std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// A length of -1 makes Windows read up to the terminator and count it in n: "COM3" gives n = 5,
// and the resize cuts the string back to 4. Hence n <= 1 means there is no text. Null and empty
// input both give an empty string.
std::string narrow(const wchar_t* text) {
    if (!text || !*text) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

std::string lastError() { return std::to_string(static_cast<unsigned long>(GetLastError())); }

// Folds one UTF-16 unit at a time, which is enough for a sort key; the result is not shown to the
// user.
std::wstring lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

}  // namespace

namespace winprint {

// The spooler's job states are not read here: the job counts as printed once written.
std::optional<Failure> rawPrint(const std::string& printerName, const std::string& documentName,
                                const std::vector<unsigned char>& bytes, int /*jobWaitMs*/) {
    // These strings are locals because the spooler structure takes non-const pointers and info
    // only points into them: they must live, unchanged, until StartDocPrinterW has returned.
    std::wstring name = widen(printerName);
    std::wstring doc = widen(documentName);
    // RAW makes the spooler hand the bytes on as they are, without the driver rendering them, so
    // the stream must already be in the printer's own language.
    std::wstring dataType = L"RAW";
    DOC_INFO_1W info{};
    info.pDocName = doc.data();
    info.pOutputFile = nullptr;
    info.pDatatype = dataType.data();
    // At least one byte, so that an empty stream still has a buffer.
    std::vector<unsigned char> buffer(bytes.empty() ? 1 : bytes.size());
    // Taken from the input, not from the buffer: an empty stream has a buffer of one byte but a
    // length of 0, so the filler byte is not sent.
    const DWORD length = static_cast<DWORD>(bytes.size());

    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr))
        return Failure{"open_failed", "OpenPrinter(\"" + printerName + "\") error " + lastError()};
    // The 1 is the structure level and must match DOC_INFO_1W. The call returns a job number, and
    // 0 means that no job was started.
    if (StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info)) == 0) {
        // Built before ClosePrinter, which could replace the thread's last error code.
        Failure failure{"open_failed", "StartDocPrinter(RAW) error " + lastError()};
        ClosePrinter(printer);
        return failure;
    }
    // The spooler wants its calls nested: document, page, write, end of page, end of document,
    // close.
    StartPagePrinter(printer);
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    DWORD written = 0;
    const BOOL ok = WritePrinter(printer, buffer.data(), length, &written);
    EndPagePrinter(printer);
    std::optional<Failure> failure;
    // A short write counts as a failure even when the call itself succeeds: 512 written of 1024 is
    // reported as "512/1024". The failure is kept rather than returned here, so that the document
    // and the handle are still closed below.
    if (!ok || written != length)
        failure = Failure{"write_failed", "WritePrinter wrote " + std::to_string(written) + "/" +
                                              std::to_string(length) + ", error " + lastError()};
    EndDocPrinter(printer);
    ClosePrinter(printer);
    return failure;
}

std::optional<Failure> serialWrite(const std::string& portName, int baudRate, const std::vector<unsigned char>& bytes) {
    // The device namespace, so that ports above COM9 open too.
    const std::wstring path = L"\\\\.\\" + widen(portName);
    // A share mode of 0 takes the port exclusively, so opening fails while another program holds
    // it. Serial devices can only be opened with OPEN_EXISTING.
    HANDLE port = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        return Failure{"open_failed", "CreateFile(" + portName + ") error " + lastError()};

    // The current state is read first and only the speed and the framing (8 data bits, no parity,
    // 1 stop bit) are replaced, so the driver's other settings, such as flow control, stay.
    // DCBlength has to be set before the structure is used.
    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    if (GetCommState(port, &dcb)) {
        dcb.BaudRate = static_cast<DWORD>(baudRate);
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        SetCommState(port, &dcb);
    }
    // Windows allows multiplier x bytes + constant milliseconds for a write: 2000 bytes get 2000 +
    // 10000 = 12 seconds. This bounds the wait on a printer that holds the line.
    COMMTIMEOUTS timeouts{};
    timeouts.WriteTotalTimeoutMultiplier = 1;
    timeouts.WriteTotalTimeoutConstant = 10000;
    SetCommTimeouts(port, &timeouts);

    std::vector<unsigned char> buffer(bytes.empty() ? 1 : bytes.size());
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    const DWORD length = static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    std::optional<Failure> failure;
    // A serial write that times out can return success with fewer bytes written, so the count is
    // compared too. The failure text is made before CloseHandle can change the last error.
    if (!WriteFile(port, buffer.data(), length, &written, nullptr) || written != length)
        failure = Failure{"write_failed", "WriteFile(" + portName + ") wrote " + std::to_string(written) + "/" +
                                              std::to_string(length) + ", error " + lastError()};
    CloseHandle(port);
    return failure;
}

// Winsock does not say how much of a stream the peer acknowledged: the socket's own flush and
// close decide.
std::optional<std::intptr_t> takeOverTcpSocket(std::intptr_t) { return std::nullopt; }

// Never handed a socket, as takeOverTcpSocket gives none.
std::optional<Failure> finishTcpJob(std::intptr_t, const std::atomic<bool>&, int, int) { return std::nullopt; }

// Lists local and connected printers, sorted without regard to case; a failed query gives an empty
// list, the same as having no printers.
std::vector<std::string> enumPrinters() {
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    DWORD returned = 0;
    // Called without a buffer only to learn the size in bytes; its failure is expected, and needed
    // stays 0 when there is nothing to list.
    EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &returned);
    if (needed == 0) return {};
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &returned)) return {};
    // Level 4 in the calls above goes with PRINTER_INFO_4W. The name pointers lead into buffer, so
    // the names are copied out while it is alive.
    const auto* records = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    // Pairs the lower-case key with the name as Windows spells it: "alpha" sorts before "Beta",
    // which a plain comparison would reverse, and the original spelling is what is returned.
    std::vector<std::pair<std::wstring, std::string>> named;
    for (DWORD i = 0; i < returned; ++i)
        if (records[i].pPrinterName)
            named.emplace_back(lower(records[i].pPrinterName), narrow(records[i].pPrinterName));
    std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (auto& n : named) names.push_back(std::move(n.second));
    return names;
}

std::optional<std::string> defaultPrinter() {
    DWORD size = 0;
    // The first call only sets the size, in characters with the terminator; it stays 0 when there
    // is no default printer.
    GetDefaultPrinterW(nullptr, &size);
    if (size == 0) return std::nullopt;
    std::vector<wchar_t> buffer(size);
    if (!GetDefaultPrinterW(buffer.data(), &size)) return std::nullopt;
    return narrow(buffer.data());
}

// In this registry key a value's name is the device and its data is the port name, such as "COM3",
// so only the data is used. A key that cannot be opened, as on a machine without serial ports,
// gives an empty list.
std::vector<std::string> enumComPorts() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    std::vector<std::string> names;
    // Ends at the first index that cannot be read, which is normally the end of the values; 256
    // bounds the loop.
    for (DWORD index = 0; index < 256; ++index) {
        wchar_t valueName[256];
        // Both lengths are overwritten by the call with what it stored, so they are set to the
        // full capacity again on each pass.
        DWORD nameLength = 256;
        BYTE data[512];
        DWORD dataLength = sizeof(data);
        DWORD type = 0;
        if (RegEnumValueW(key, index, valueName, &nameLength, nullptr, &type, data, &dataLength) != ERROR_SUCCESS)
            break;
        if (type != REG_SZ) continue;
        // The data need not end in a zero: copy what arrived and terminate it.
        std::wstring text(reinterpret_cast<const wchar_t*>(data), dataLength / sizeof(wchar_t));
        // Cuts the text at its first zero: 10 bytes of "COM3" with its terminator make 5
        // characters, and this leaves 4.
        text = text.c_str();
        if (!text.empty()) names.push_back(narrow(text.c_str()));
    }
    RegCloseKey(key);
    return sortPortNames(names);
}

}  // namespace winprint

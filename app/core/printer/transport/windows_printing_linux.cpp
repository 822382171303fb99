// The device calls on Linux: raw jobs and the queue list through CUPS, serial ports as tty
// devices (listed by QSerialPortInfo).
#include "core/printer/transport/windows_printing.h"

#include <QtCore/QString>
#include <QtSerialPort/QSerialPortInfo>

#include <cups/cups.h>

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {
std::string cupsError() { return std::string(cupsLastErrorString() ? cupsLastErrorString() : "unknown"); }
}  // namespace

namespace winprint {

std::optional<Failure> rawPrint(const std::string& printerName, const std::string& documentName,
                                const std::vector<unsigned char>& bytes) {
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, printerName.c_str(), documentName.c_str(), 0, nullptr);
    if (job == 0) return Failure{"open_failed", "cupsCreateJob(\"" + printerName + "\") error " + cupsError()};
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, printerName.c_str(), job, documentName.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        const std::string error = cupsError();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printerName.c_str(), job, 0);
        return Failure{"open_failed", "cupsStartDocument(RAW) error " + error};
    }
    bool written = true;
    if (!bytes.empty())
        written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(bytes.data()), bytes.size()) ==
                  HTTP_STATUS_CONTINUE;
    // Finished on both paths, so the job never stays open on the server.
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, printerName.c_str());
    if (!written || finished > IPP_STATUS_OK_CONFLICTING)
        return Failure{"write_failed", "cupsWriteRequestData wrote " + std::string(written ? "all" : "part") + " of " +
                                           std::to_string(bytes.size()) + ", error " + cupsError()};
    return std::nullopt;
}

namespace {
speed_t termiosSpeed(int baudRate) {
    switch (baudRate) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B0;
    }
}

std::string errnoText() { return std::to_string(errno) + " (" + std::strerror(errno) + ")"; }
}  // namespace

// Straight termios rather than QSerialPort: Qt 6 puts the old line settings back at close, and
// the port is left as Windows leaves it, at the speed chosen.
std::optional<Failure> serialWrite(const std::string& portName, int baudRate, const std::vector<unsigned char>& bytes) {
    const std::string path = portName.find('/') == std::string::npos ? "/dev/" + portName : portName;
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Failure{"open_failed", "open(" + portName + ") error " + errnoText()};
    // Not shared: a second open of a port in use fails, as on Windows.
    if (::ioctl(fd, TIOCEXCL) != 0) {
        const std::string error = errnoText();
        ::close(fd);
        return Failure{"open_failed", "open(" + portName + ") exclusive error " + error};
    }
    termios line{};
    if (::tcgetattr(fd, &line) == 0) {
        if (const speed_t speed = termiosSpeed(baudRate); speed != B0) {
            ::cfsetispeed(&line, speed);
            ::cfsetospeed(&line, speed);
        }
        line.c_cflag = (line.c_cflag & ~(CSIZE | PARENB | CSTOPB)) | CS8 | CLOCAL;
        line.c_oflag &= ~OPOST;
        ::tcsetattr(fd, TCSANOW, &line);
    }
    // As on Windows: give up after 10 s plus 1 ms a byte.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(10'000 + bytes.size());
    size_t written = 0;
    std::string error;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n > 0) {
            written += size_t(n);
            continue;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN) {
            error = errnoText();
            break;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            error = "timed out";
            break;
        }
        pollfd ready{fd, POLLOUT, 0};
        ::poll(&ready, 1, int(left.count()));
    }
    if (written == bytes.size()) ::tcdrain(fd);
    ::close(fd);
    if (written != bytes.size())
        return Failure{"write_failed", "write(" + portName + ") wrote " + std::to_string(written) + "/" +
                                           std::to_string(bytes.size()) + ", error " + error};
    return std::nullopt;
}

std::vector<std::string> enumPrinters() {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        if (dests[i].name && !dests[i].instance) names.emplace_back(dests[i].name);
    cupsFreeDests(count, dests);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    return names;
}

std::optional<std::string> defaultPrinter() {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::optional<std::string> name;
    for (int i = 0; i < count; ++i)
        if (dests[i].is_default && dests[i].name && !dests[i].instance) name = dests[i].name;
    cupsFreeDests(count, dests);
    return name;
}

std::vector<std::string> enumComPorts() {
    std::vector<std::string> names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names.push_back(info.portName().toStdString());
    return sortPortNames(names);
}

}  // namespace winprint

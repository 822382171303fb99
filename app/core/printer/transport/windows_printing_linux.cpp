// The device calls on Linux: raw jobs and the queue list through CUPS, serial ports as tty
// devices (listed from sysfs), and a TCP job's end read from the socket's send queue.
#include "core/printer/transport/windows_printing.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <linux/sockios.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <type_traits>

namespace {
// libcups is opened at the first print or printer list, not with the program: it brings TLS,
// Kerberos and service discovery libraries that a start-up never uses.
struct CupsApi {
    decltype(&::cupsCancelJob2) cupsCancelJob2 = nullptr;
    decltype(&::cupsCreateJob) cupsCreateJob = nullptr;
    decltype(&::cupsDoRequest) cupsDoRequest = nullptr;
    decltype(&::cupsFinishDocument) cupsFinishDocument = nullptr;
    decltype(&::cupsFreeDests) cupsFreeDests = nullptr;
    decltype(&::cupsGetDests2) cupsGetDests2 = nullptr;
    decltype(&::cupsGetNamedDest) cupsGetNamedDest = nullptr;
    decltype(&::cupsGetOption) cupsGetOption = nullptr;
    decltype(&::cupsLastErrorString) cupsLastErrorString = nullptr;
    decltype(&::cupsStartDocument) cupsStartDocument = nullptr;
    decltype(&::cupsUser) cupsUser = nullptr;
    decltype(&::cupsWriteRequestData) cupsWriteRequestData = nullptr;
    decltype(&::httpAssembleURIf) httpAssembleURIf = nullptr;
    decltype(&::ippAddString) ippAddString = nullptr;
    decltype(&::ippAddStrings) ippAddStrings = nullptr;
    decltype(&::ippDelete) ippDelete = nullptr;
    decltype(&::ippFindAttribute) ippFindAttribute = nullptr;
    decltype(&::ippGetInteger) ippGetInteger = nullptr;
    decltype(&::ippNewRequest) ippNewRequest = nullptr;
    // Why the library is not there; empty once every function is.
    std::string missing;
};

const CupsApi& cupsApi() {
    static const CupsApi api = [] {
        CupsApi c;
        void* lib = ::dlopen(BEXLORA_CUPS_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = ::dlerror();
            c.missing = why ? why : BEXLORA_CUPS_SONAME " cannot be opened";
            return c;
        }
        auto resolve = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
            if (!fn && c.missing.empty()) c.missing = std::string(BEXLORA_CUPS_SONAME " has no ") + name;
        };
        resolve(c.cupsCancelJob2, "cupsCancelJob2");
        resolve(c.cupsCreateJob, "cupsCreateJob");
        resolve(c.cupsDoRequest, "cupsDoRequest");
        resolve(c.cupsFinishDocument, "cupsFinishDocument");
        resolve(c.cupsFreeDests, "cupsFreeDests");
        resolve(c.cupsGetDests2, "cupsGetDests2");
        resolve(c.cupsGetNamedDest, "cupsGetNamedDest");
        resolve(c.cupsGetOption, "cupsGetOption");
        resolve(c.cupsLastErrorString, "cupsLastErrorString");
        resolve(c.cupsStartDocument, "cupsStartDocument");
        resolve(c.cupsUser, "cupsUser");
        resolve(c.cupsWriteRequestData, "cupsWriteRequestData");
        resolve(c.httpAssembleURIf, "httpAssembleURIf");
        resolve(c.ippAddString, "ippAddString");
        resolve(c.ippAddStrings, "ippAddStrings");
        resolve(c.ippDelete, "ippDelete");
        resolve(c.ippFindAttribute, "ippFindAttribute");
        resolve(c.ippGetInteger, "ippGetInteger");
        resolve(c.ippNewRequest, "ippNewRequest");
        return c;
    }();
    return api;
}

std::string cupsError() {
    if (!cupsApi().cupsLastErrorString) return cupsApi().missing;
    const char* error = cupsApi().cupsLastErrorString();
    return std::string(error ? error : "unknown");
}

using SteadyClock = std::chrono::steady_clock;

int msLeft(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? int(left) : 0;
}

bool printerStopped(const std::string& printerName) {
    const CupsApi& c = cupsApi();
    cups_dest_t* dest = c.cupsGetNamedDest(CUPS_HTTP_DEFAULT, printerName.c_str(), nullptr);
    if (!dest) return false;
    const char* state = c.cupsGetOption("printer-state", dest->num_options, dest->options);
    const bool stopped = state && std::atoi(state) == IPP_PSTATE_STOPPED;
    c.cupsFreeDests(1, dest);
    return stopped;
}

// The job's state as the server reports it; none when the server does not know the job.
std::optional<ipp_jstate_t> jobState(int job) {
    const CupsApi& c = cupsApi();
    ipp_t* request = c.ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    c.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", job);
    c.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    c.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, c.cupsUser());
    const char* const wanted[] = {"job-state"};
    c.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, wanted);
    ipp_t* response = c.cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    std::optional<ipp_jstate_t> state;
    if (ipp_attribute_t* found = c.ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
        state = ipp_jstate_t(c.ippGetInteger(found, 0));
    c.ippDelete(response);
    return state;
}

// Printed only once the server says the job completed: a queue that is stopped, or a job that
// still waits at the limit, has printed nothing yet.
std::optional<winprint::Failure> awaitJob(const std::string& printerName, int job, int waitMs) {
    const std::string name = "job " + std::to_string(job) + " on \"" + printerName + "\"";
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(waitMs);
    while (true) {
        const std::optional<ipp_jstate_t> state = jobState(job);
        if (!state) return winprint::Failure{"write_failed", name + " is gone, error " + cupsError()};
        switch (*state) {
        case IPP_JSTATE_COMPLETED: return std::nullopt;
        case IPP_JSTATE_CANCELED: return winprint::Failure{"write_failed", name + " was cancelled"};
        case IPP_JSTATE_ABORTED: return winprint::Failure{"write_failed", name + " was aborted"};
        case IPP_JSTATE_STOPPED: return winprint::Failure{"queued", name + " is stopped"};
        default: break;
        }
        if (printerStopped(printerName)) return winprint::Failure{"queued", name + " waits: the queue is stopped"};
        if (msLeft(deadline) == 0)
            return winprint::Failure{"queued", name + " not done after " + std::to_string(waitMs) + " ms"};
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(100, msLeft(deadline))));
    }
}
}  // namespace

namespace winprint {

std::optional<Failure> rawPrint(const std::string& printerName, const std::string& documentName,
                                const std::vector<unsigned char>& bytes, int jobWaitMs) {
    const CupsApi& c = cupsApi();
    if (!c.missing.empty()) return Failure{"open_failed", c.missing};
    const int job = c.cupsCreateJob(CUPS_HTTP_DEFAULT, printerName.c_str(), documentName.c_str(), 0, nullptr);
    if (job == 0) return Failure{"open_failed", "cupsCreateJob(\"" + printerName + "\") error " + cupsError()};
    if (c.cupsStartDocument(CUPS_HTTP_DEFAULT, printerName.c_str(), job, documentName.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        const std::string error = cupsError();
        c.cupsCancelJob2(CUPS_HTTP_DEFAULT, printerName.c_str(), job, 0);
        return Failure{"open_failed", "cupsStartDocument(RAW) error " + error};
    }
    bool written = true;
    if (!bytes.empty())
        written = c.cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(bytes.data()),
                                         bytes.size()) == HTTP_STATUS_CONTINUE;
    // Finished on both paths, so the job never stays open on the server.
    const ipp_status_t finished = c.cupsFinishDocument(CUPS_HTTP_DEFAULT, printerName.c_str());
    if (!written || finished > IPP_STATUS_OK_CONFLICTING)
        return Failure{"write_failed", "cupsWriteRequestData wrote " + std::string(written ? "all" : "part") + " of " +
                                           std::to_string(bytes.size()) + ", error " + cupsError()};
    return awaitJob(printerName, job, jobWaitMs);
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
    if (written == bytes.size()) {
        // Handed to the driver is not yet sent: the line must drain, and must not have hung up
        // meanwhile (a pseudo-terminal whose other end left).
        if (::tcdrain(fd) != 0) {
            error = "drain error " + errnoText();
        } else {
            pollfd line{fd, POLLOUT, 0};
            if (::poll(&line, 1, 0) > 0 && (line.revents & (POLLHUP | POLLERR))) error = "the line hung up";
        }
    }
    ::close(fd);
    if (written != bytes.size() || !error.empty())
        return Failure{"write_failed", "write(" + portName + ") wrote " + std::to_string(written) + "/" +
                                           std::to_string(bytes.size()) + ", error " + error};
    return std::nullopt;
}

std::optional<std::intptr_t> takeOverTcpSocket(std::intptr_t descriptor) {
    const int own = ::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0);
    if (own < 0) return std::nullopt;
    return own;
}

namespace {
// Takes what the peer sent (a printer's status bytes) without blocking; false once the peer
// reset the connection, with why in error.
bool readPeer(int fd, bool& peerClosed, std::string& error) {
    char scratch[512];
    while (true) {
        const ssize_t n = ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
        if (n > 0) continue;
        if (n == 0) {
            peerClosed = true;
            return true;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
        error = errnoText();
        return false;
    }
}

int unsentBytes(int fd) {
    int unsent = 0;
    return ::ioctl(fd, SIOCOUTQ, &unsent) == 0 ? unsent : -1;
}
}  // namespace

// Until the peer acknowledged it, a byte may sit in our own send queue for ever: a printer
// that takes no data, or one that reset the connection, still leaves the stream "written".
std::optional<Failure> finishTcpJob(std::intptr_t socket, const std::atomic<bool>& limitPassed, int drainMs,
                                    int closeMs) {
    const int fd = int(socket);
    auto fail = [fd](std::string detail) {
        ::close(fd);
        return Failure{"write_failed", std::move(detail)};
    };
    bool peerClosed = false;
    std::string error;
    const auto drainBy = SteadyClock::now() + std::chrono::milliseconds(drainMs);
    while (true) {
        if (!readPeer(fd, peerClosed, error)) return fail("the printer reset the connection: " + error);
        const int unsent = unsentBytes(fd);
        if (unsent < 0) return fail("send queue unreadable: " + errnoText());
        if (unsent == 0) break;
        if (limitPassed.load() || msLeft(drainBy) == 0)
            return fail(std::to_string(unsent) + " bytes not taken by the printer after " + std::to_string(drainMs) +
                        " ms");
        // After the peer's own close its end stays readable: wait on errors alone then.
        pollfd wake{fd, short(peerClosed ? 0 : POLLIN), 0};
        ::poll(&wake, 1, std::min(10, msLeft(drainBy)));
    }
    if (::shutdown(fd, SHUT_WR) != 0) return fail("the printer reset the connection: " + errnoText());
    const auto closeBy = SteadyClock::now() + std::chrono::milliseconds(closeMs);
    while (!peerClosed && msLeft(closeBy) > 0) {
        pollfd wake{fd, POLLIN, 0};
        ::poll(&wake, 1, msLeft(closeBy));
        if (!readPeer(fd, peerClosed, error)) return fail("the printer reset the connection: " + error);
    }
    ::close(fd);
    return std::nullopt;
}

std::vector<std::string> enumPrinters() {
    const CupsApi& c = cupsApi();
    if (!c.missing.empty()) return {};
    cups_dest_t* dests = nullptr;
    const int count = c.cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        if (dests[i].name && !dests[i].instance) names.emplace_back(dests[i].name);
    c.cupsFreeDests(count, dests);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    return names;
}

std::optional<std::string> defaultPrinter() {
    const CupsApi& c = cupsApi();
    if (!c.missing.empty()) return std::nullopt;
    cups_dest_t* dests = nullptr;
    const int count = c.cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::optional<std::string> name;
    for (int i = 0; i < count; ++i)
        if (dests[i].is_default && dests[i].name && !dests[i].instance) name = dests[i].name;
    c.cupsFreeDests(count, dests);
    return name;
}

// The tty devices that stand for a port, as Qt Serial Port lists them (without linking it, which
// the start would pay for): a tty with a device behind it, a legacy 8250 slot only when the chip
// answers; Bluetooth, null-modem and gadget ports have no device behind them.
std::vector<std::string> listTtyPorts(const std::string& sysClassTty, const std::string& devDir) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(sysClassTty, error)) {
        const std::string name = entry.path().filename().string();
        const fs::path device = entry.path() / "device";
        if (!fs::exists(device, error)) {
            if (name.starts_with("rfcomm") || name.starts_with("tnt") || name.starts_with("ttyGS"))
                names.push_back(name);
            continue;
        }
        const std::string driver = fs::canonical(device / "driver", error).filename().string();
        if (driver == "serial8250") {
            const int fd = ::open((devDir + "/" + name).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) continue;
            serial_struct info{};
            const bool present = ::ioctl(fd, TIOCGSERIAL, &info) != -1 && info.type != PORT_UNKNOWN;
            ::close(fd);
            if (!present) continue;
        }
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return sortPortNames(names);
}

std::vector<std::string> enumComPorts() { return listTtyPorts("/sys/class/tty", "/dev"); }

}  // namespace winprint

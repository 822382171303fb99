#pragma once
// A network printer on a loopback port, as the printing tests talk to it.
#include "testkit/pump.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace printertest {

// Keeps every byte of every job; jobs counts connections, closed the ones the sender hung up.
class PrinterSink : public QObject {
public:
    PrinterSink() {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                ++jobs;
                connect(s, &QTcpSocket::readyRead, this, [this, s] { received += s->readAll(); });
                connect(s, &QTcpSocket::disconnected, this, [this, s] {
                    received += s->readAll();
                    ++closed;
                    s->deleteLater();
                });
            }
        });
    }
    bool listening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }
    QByteArray received;
    int jobs = 0;
    int closed = 0;

private:
    QTcpServer server_;
};

// A printer that takes bytes badly, served by the kernel and a thread of its own, so that no
// event loop of the test helps it along. neverReads: connections wait in the listen queue and
// are never read, on a receive buffer of about a kilobyte. acceptsNeverReads: the same, but each
// connection is accepted and held open. resetsAfter64: takes 64 bytes of each connection, then
// resets it. neverAccepts: a listen queue of one, filled by a connection of its own, so the
// kernel drops every later handshake and a connect neither succeeds nor fails.
class BadPrinter {
public:
    enum Mode { neverReads, resetsAfter64, neverAccepts, acceptsNeverReads };
    explicit BadPrinter(Mode mode) : mode_(mode) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (mode == neverReads || mode == acceptsNeverReads) {
            const int smallest = 1;
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(fd_, mode == neverAccepts ? 0 : 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        if (mode == neverAccepts) {
            // The port is given out only once the filler sits in the queue.
            filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (::connect(filler_, reinterpret_cast<sockaddr*>(&address), length) != 0) return;
            pollfd queued{fd_, POLLIN, 0};
            if (::poll(&queued, 1, 2000) != 1) return;
        }
        port_ = ntohs(address.sin_port);
        if (mode == resetsAfter64) serving_ = std::thread([this] { serve(); });
        if (mode == acceptsNeverReads) serving_ = std::thread([this] { hold(); });
    }
    ~BadPrinter() {
        stop_ = true;
        if (serving_.joinable()) serving_.join();
        if (filler_ >= 0) ::close(filler_);
        for (const int held : held_connections_) ::close(held);
        ::close(fd_);
    }
    BadPrinter(const BadPrinter&) = delete;
    BadPrinter& operator=(const BadPrinter&) = delete;

    quint16 port() const { return port_; }
    std::atomic<int> resets{0};

private:
    bool readable(int fd) const {
        pollfd ready{fd, POLLIN, 0};
        return ::poll(&ready, 1, 20) > 0;
    }
    void hold() {
        while (!stop_) {
            if (!readable(fd_)) continue;
            const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) held_connections_.push_back(connection);
        }
    }
    void serve() {
        while (!stop_) {
            if (!readable(fd_)) continue;
            const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            char taken[64];
            size_t got = 0;
            while (got < sizeof taken && !stop_) {
                if (!readable(connection)) continue;
                const ssize_t n = ::read(connection, taken + got, sizeof taken - got);
                if (n <= 0) break;
                got += size_t(n);
            }
            // Closed with no lingering: a reset, not a goodbye.
            const linger hard{1, 0};
            ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            ::close(connection);
            ++resets;
        }
    }

    Mode mode_;
    // A job stuck on a printer that never reads or never accepts waits for the sender's own
    // time-out, not for a busy machine.
    testkit::HeldWork held_{[this] { return mode_ == resetsAfter64 ? 0 : testkit::HeldWork::all; }};
    int fd_ = -1;
    int filler_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread serving_;
    std::vector<int> held_connections_;  // the serving thread's until it is joined
};

}  // namespace printertest

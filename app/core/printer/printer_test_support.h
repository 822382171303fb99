#pragma once
// A network printer on a loopback port, as the printing tests talk to it.
#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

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

}  // namespace printertest

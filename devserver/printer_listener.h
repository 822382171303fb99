#pragma once
// A stand-in for a network receipt printer: listens on a TCP port and writes every job it gets
// as hex lines, so that a receipt can be seen going out without a printer.
#include <QtCore/QObject>
#include <QtCore/QTextStream>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>

namespace devserver {

class PrinterListener : public QObject {
    Q_OBJECT
public:
    explicit PrinterListener(QTextStream& out, QObject* parent = nullptr);
    bool listen(const QHostAddress& host, quint16 port);
    quint16 port() const { return server_.serverPort(); }

    // 16 bytes a line: offset, hex, and the printable ones as text.
    static QString hexLines(const QByteArray& bytes, qint64 offset = 0);

private:
    QTcpServer server_;
    QTextStream& out_;
    int jobs_ = 0;
};

}  // namespace devserver

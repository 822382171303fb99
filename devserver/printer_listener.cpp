/*
 * Takes each TCP connection as one print job, numbers it from 1 and writes its bytes to the given
 * stream as hex. Data is logged as it arrives, and the disconnect logs the rest and the total. The
 * stream is held by reference and must outlive the listener.
 */
#include "devserver/printer_listener.h"

#include <QtNetwork/QTcpSocket>

#include <memory>

using namespace Qt::StringLiterals;

namespace devserver {

PrinterListener::PrinterListener(QTextStream& out, QObject* parent) : QObject(parent), out_(out) {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            const int job = ++jobs_;
            // Shared by both handlers, so offsets run on across the chunks of a job.
            auto offset = std::make_shared<qint64>(0);
            out_ << "printer: job " << job << " from " << socket->peerAddress().toString() << Qt::endl;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, offset] {
                const QByteArray chunk = socket->readAll();
                out_ << hexLines(chunk, *offset) << Qt::flush;
                *offset += chunk.size();
            });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket, offset, job] {
                const QByteArray rest = socket->readAll();
                out_ << hexLines(rest, *offset);
                *offset += rest.size();
                out_ << "printer: job " << job << " ended, " << *offset << " bytes" << Qt::endl;
                socket->deleteLater();
            });
        }
    });
}

bool PrinterListener::listen(const QHostAddress& host, quint16 port) { return server_.listen(host, port); }

QString PrinterListener::hexLines(const QByteArray& bytes, qint64 offset) {
    QString out;
    for (qsizetype i = 0; i < bytes.size(); i += 16) {
        const QByteArray line = bytes.mid(i, 16);
        QString hex = QString::fromLatin1(line.toHex(' '));
        QString text;
        for (char c : line) text += (c >= 0x20 && c < 0x7f) ? QChar::fromLatin1(c) : u'.';
        // 47 columns hold a full line: 16 pairs and 15 blanks. Shorter lines are padded to keep
        // the text aligned.
        out += QString::number(offset + i, 16).rightJustified(8, u'0') + u"  "_s + hex.leftJustified(47) + u"  "_s +
               text + u'\n';
    }
    return out;
}

}  // namespace devserver

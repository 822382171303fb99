/*
 * Decides whether this process is the first copy and carries a later copy's request to it over a
 * local socket. tryBecomeFirst takes the platform's hold and then listens; after it returns false,
 * activateFirst connects to the same socket name, writes one line and waits for the hang-up. Both
 * sides build that name from the key, so copies meet only when their keys are equal.
 */
#include "single_instance.h"
#include "single_instance_p.h"

#include <QtCore/QDebug>
#include <QtCore/QStringList>
#include <QtNetwork/QLocalSocket>

using namespace Qt::StringLiterals;

SingleInstance::SingleInstance(QString key, QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {
    d->key = std::move(key);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::key() const { return d->key; }

QString SingleInstance::keyFromEnvironment() {
    const QString fromEnv = qEnvironmentVariable("BEXLORA_INSTANCE_KEY");
    // The key becomes part of a file or pipe name: keep it to a safe alphabet.
    QString safe;
    // A value such as "a/b c" becomes "abc"; one with no allowed character falls back to the
    // default key.
    for (const QChar c : fromEnv)
        if (c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.') safe += c;
    return safe.isEmpty() ? defaultKey() : safe;
}

bool SingleInstance::tryBecomeFirst() {
    if (!d->acquire()) return false;
    d->server = std::make_unique<QLocalServer>();
    d->server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a copy that crashed; we hold the lock, so it is nobody's.
    QLocalServer::removeServer(d->socketName());
    if (!d->server->listen(d->socketName())) {
        // Being first rests on the hold, not on the socket, so this copy still runs as first.
        qDebug().noquote() << u"Single instance listen failed: "_s + d->server->errorString();
        return true;
    }
    connect(d->server.get(), &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied until it
        // gives null.
        while (QLocalSocket* s = d->server->nextPendingConnection()) {
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->readAll().contains("activate")) emit activationRequested();
                s->disconnectFromServer();
            });
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    return true;
}

bool SingleInstance::activateFirst(int timeoutMs) {
    d->allowForeground();
    QLocalSocket socket;
    socket.connectToServer(d->socketName());
    // Each of the three waits gets the full timeoutMs, so the call can last about three times
    // that.
    bool answered = socket.waitForConnected(timeoutMs);
    if (answered) {
        socket.write("activate\n");
        answered = socket.waitForBytesWritten(timeoutMs);
        // The first copy closes the connection once it has read the request.
        if (answered && socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    }
    if (!answered) d->raiseByOtherMeans();
    return answered;
}

bool mentionsMinimized(const QStringList& arguments) {
    for (const QString& a : arguments)
        if (a.contains(u"--minimized"_s)) return true;
    return false;
}

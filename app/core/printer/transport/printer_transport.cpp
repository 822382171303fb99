/*
 * Sends a finished byte stream to a printer and reports the result as a value. The spooler and
 * serial transports copy what they need into a blocking call, run it on a worker thread and await
 * it. The TCP transport connects and writes with a Qt socket on the event loop, racing each wait
 * against a clock timer, and then, where the platform allows, hands the connection to a worker
 * that finishes the job. Settings that cannot work are refused before anything is opened.
 */
#include "core/printer/transport/printer_transport.h"

#include "core/printer/transport/windows_printing.h"
#include "core/storage/one_shot.h"
#include "core/time/clock.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QFuture>
#include <QtNetwork/QTcpSocket>

#include <qcoro/qcorofuture.h>

#include <atomic>
#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

QString PrinterError::toString() const {
    QString text = u"PrinterException("_s + code + u')';
    if (!detail.isEmpty()) text += u": "_s + detail;
    return text;
}

PrinterTransport::~PrinterTransport() = default;

namespace {

// The worker gets a copy of its own, in the standard types the printing calls take, and shares no
// Qt buffer with the caller.
std::vector<unsigned char> copyOfBytes(const QByteArray& bytes) {
    return std::vector<unsigned char>(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                      reinterpret_cast<const unsigned char*>(bytes.constData()) + bytes.size());
}

// No failure becomes an empty outcome, which means success throughout this code.
PrintOutcome outcomeOf(const std::optional<winprint::Failure>& failure) {
    if (!failure) return std::nullopt;
    return PrinterError{QString::fromStdString(failure->code), QString::fromStdString(failure->detail)};
}

// Runs a blocking call on a worker and awaits it; what the worker throws comes back as a
// failure without a printer code. The clock knows that real work is in flight meanwhile.
template <class T, class F>
QCoro::Task<std::optional<T>> onWorker(QPointer<Clock> clock, F work, std::optional<QString>* thrown) {
    // Declared outside the condition so that the mark lasts until the coroutine ends; without a
    // clock the work still runs, just unmarked.
    Clock::RealWork busy;
    if (clock) busy = clock->realWork();
    // The worker writes the exception text through the bare pointer, so its target must outlive
    // the run. Callers keep it in a shared pointer across their await, and read it only after the
    // result is back.
    QFuture<std::optional<T>> running = QtConcurrent::run([work = std::move(work), thrown]() -> std::optional<T> {
        try {
            return work();
        } catch (const std::exception& e) {
            *thrown = QString::fromUtf8(e.what());
        } catch (...) {
            *thrown = u"unknown exception"_s;
        }
        return std::nullopt;
    });
    // Suspends this coroutine without blocking the event loop while the worker is busy.
    std::optional<T> result = co_await running;
    co_return result;
}

QStringList toQStringList(const std::vector<std::string>& names) {
    QStringList out;
    for (const std::string& n : names) out << QString::fromStdString(n);
    return out;
}

// Sets the shot from the event loop, never inside the socket's own signal: the awaiting
// coroutine may destroy the socket as soon as it resumes.
template <class T>
void setQueued(OneShot<T> shot, T value) {
    // Posting to the application object makes the shot fire on the application's thread, in a
    // later turn of its event loop.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [shot, value = std::move(value)]() mutable { shot.set(std::move(value)); },
        Qt::QueuedConnection);
}

}  // namespace

// ---- spooler ----

SpoolerTransport::SpoolerTransport(Clock& clock, QString printerName, QString documentName, int jobWaitMs)
    : clock_(&clock),
      printerName_(std::move(printerName)),
      documentName_(std::move(documentName)),
      jobWaitMs_(jobWaitMs) {}

// The settings and bytes are copied into the work before the await, so the worker reads no member
// of the transport.
QCoro::Task<PrintOutcome> SpoolerTransport::send(QByteArray bytes) {
    if (printerName_.isEmpty()) co_return PrinterError{u"not_configured"_s, {}};
    auto work = [name = printerName_.toStdString(), doc = documentName_.toStdString(), data = copyOfBytes(bytes),
                 waitMs = jobWaitMs_] {
        // Two optionals are nested here. The outer one is empty only when the worker threw; the
        // inner one is empty when the print succeeded. Flattening them would make an exception
        // look like a printed receipt.
        return std::optional<PrintOutcome>(outcomeOf(winprint::rawPrint(name, doc, data, waitMs)));
    };
    auto thrown = std::make_shared<std::optional<QString>>();
    const std::optional<PrintOutcome> result = co_await onWorker<PrintOutcome>(clock_, std::move(work), thrown.get());
    // The empty code marks a fault that is not the printer's, with the exception text as its
    // detail.
    if (!result) co_return PrinterError{{}, thrown->value_or(QString())};
    co_return *result;
}

// An exception on the worker gives an empty list, so a caller cannot tell it from a machine
// without printers.
QCoro::Task<QStringList> SpoolerTransport::listPrinters(Clock& clock) {
    auto thrown = std::make_shared<std::optional<QString>>();
    auto work = [] { return std::optional<std::vector<std::string>>(winprint::enumPrinters()); };
    const auto names = co_await onWorker<std::vector<std::string>>(&clock, std::move(work), thrown.get());
    co_return names ? toQStringList(*names) : QStringList();
}

QCoro::Task<std::optional<QString>> SpoolerTransport::defaultPrinter(Clock& clock) {
    auto thrown = std::make_shared<std::optional<QString>>();
    auto work = [] { return winprint::defaultPrinter(); };
    const auto name = co_await onWorker<std::string>(&clock, std::move(work), thrown.get());
    // A thrown exception, no default printer and an empty name all become none.
    if (!name || name->empty()) co_return std::nullopt;
    co_return QString::fromStdString(*name);
}

// ---- serial ----

SerialPortTransport::SerialPortTransport(Clock& clock, QString portName, int baudRate)
    : clock_(&clock), portName_(std::move(portName)), baudRate_(baudRate) {}

// On Windows " com3 " becomes "COM3"; elsewhere only the blanks around the name go.
QString SerialPortTransport::devicePortName(const QString& configured) {
#ifdef Q_OS_WIN
    return configured.trimmed().toUpper();
#else
    return configured.trimmed();
#endif
}

QCoro::Task<PrintOutcome> SerialPortTransport::send(QByteArray bytes) {
    const QString name = devicePortName(portName_);
    // Checked after trimming, so a name of blanks alone counts as not configured and no device is
    // opened.
    if (name.isEmpty()) co_return PrinterError{u"not_configured"_s, {}};
    auto work = [name = name.toStdString(), baud = baudRate_, data = copyOfBytes(bytes)] {
        return std::optional<PrintOutcome>(outcomeOf(winprint::serialWrite(name, baud, data)));
    };
    auto thrown = std::make_shared<std::optional<QString>>();
    const std::optional<PrintOutcome> result = co_await onWorker<PrintOutcome>(clock_, std::move(work), thrown.get());
    if (!result) co_return PrinterError{{}, thrown->value_or(QString())};
    co_return *result;
}

// Like the printer list, this swallows a worker's exception and returns an empty list.
QCoro::Task<QStringList> SerialPortTransport::listPorts(Clock& clock) {
    auto thrown = std::make_shared<std::optional<QString>>();
    auto work = [] { return std::optional<std::vector<std::string>>(winprint::enumComPorts()); };
    const auto names = co_await onWorker<std::vector<std::string>>(&clock, std::move(work), thrown.get());
    co_return names ? toQStringList(*names) : QStringList();
}

// ---- TCP ----

NetworkPrinterTransport::NetworkPrinterTransport(Clock& clock, QString host, int port, NetworkTimings timings)
    : clock_(&clock), host_(std::move(host)), port_(port), timings_(timings) {}

// Runs in stages: connect, flush Qt's buffer, then finish on a worker or close through Qt. Each
// stage has a time limit, and a failed connection ends the job at once.
QCoro::Task<PrintOutcome> NetworkPrinterTransport::send(QByteArray bytes) {
    // Trimming serves only this blank check; the connection below uses the host exactly as it was
    // given.
    if (host_.trimmed().isEmpty()) co_return PrinterError{u"not_configured"_s, {}};
    // A port the socket would cut to 16 bits names another printer.
    if (port_ < 1 || port_ > 65535)
        co_return PrinterError{u"not_configured"_s, u"port %1 is outside 1..65535"_s.arg(port_)};
    QPointer<Clock> clock = clock_;
    if (!clock) co_return PrinterError{{}, u"no clock"_s};
    const NetworkTimings timings = timings_;

    // Destroyed later: the socket may still be inside one of its signals.
    std::unique_ptr<QTcpSocket, void (*)(QTcpSocket*)> socket(new QTcpSocket, [](QTcpSocket* s) {
        // Aborting drops the connection at once, on every way out of the function, while the
        // object itself lives until the event loop deletes it.
        s->abort();
        s->deleteLater();
    });
    QTcpSocket* raw = socket.get();
    // A coroutine lambda reads its captures from the lambda object, so this object has to stay
    // alive until the returned task is done; the await near the end of the function sees to that.
    auto closeSocket = [clock, raw, closeMs = timings.closeMs]() -> QCoro::Task<void> {
        // An unconnected socket would not emit its disconnected signal, and the wait would last
        // until the limit.
        if (raw->state() == QAbstractSocket::UnconnectedState) co_return;
        OneShot<bool> closed;
        QObject::connect(raw, &QAbstractSocket::disconnected, raw, [closed] { setQueued(closed, true); });
        Timer limit;
        if (clock) limit = clock->after(closeMs, [closed] { setQueued(closed, false); });
        raw->disconnectFromHost();
        // The disconnect can complete within the call itself, and then there is nothing left to
        // wait for.
        if (raw->state() != QAbstractSocket::UnconnectedState) co_await closed;
    };

    {
        // An empty value means connected; a text is the reason for failure, from the socket or
        // from the time limit.
        OneShot<std::optional<QString>> connected;
        QObject::connect(raw, &QAbstractSocket::connected, raw,
                         [connected] { setQueued(connected, std::optional<QString>()); });
        QObject::connect(raw, &QAbstractSocket::errorOccurred, raw,
                         [connected, raw] { setQueued(connected, std::optional<QString>(raw->errorString())); });
        Timer limit = clock->after(timings.connectMs, [connected, ms = timings.connectMs] {
            setQueued(connected, std::optional<QString>(u"no connection within %1 ms"_s.arg(ms)));
        });
        Clock::RealWork busy = clock->realWork();
        // The range check above makes this cast lossless. Without it, 74636 would turn into port
        // 9100.
        raw->connectToHost(host_, quint16(port_));
        const std::optional<QString> error = co_await connected;
        // Drops this stage's handlers, so that a late error cannot fire into a wait that is over
        // and the next stage starts with its own handlers only.
        QObject::disconnect(raw, nullptr, raw, nullptr);
        if (error) co_return PrinterError{u"connect_failed"_s, *error};
    }

    std::optional<QString> writeError;
    {
        OneShot<std::optional<QString>> flushed;
        auto check = [flushed, raw] {
            // One write may go out in several pieces, each with its own signal; only an empty
            // buffer ends the wait.
            if (raw->bytesToWrite() == 0) setQueued(flushed, std::optional<QString>());
        };
        QObject::connect(raw, &QIODevice::bytesWritten, raw, check);
        QObject::connect(raw, &QAbstractSocket::errorOccurred, raw,
                         [flushed, raw] { setQueued(flushed, std::optional<QString>(raw->errorString())); });
        QObject::connect(raw, &QAbstractSocket::disconnected, raw, [flushed, raw] {
            // A hang-up with nothing left unsent is not counted as a write error at this stage.
            if (raw->bytesToWrite() > 0) setQueued(flushed, std::optional<QString>(u"the printer hung up"_s));
        });
        Timer limit = clock->after(timings.flushMs, [flushed, raw, ms = timings.flushMs] {
            setQueued(flushed,
                      std::optional<QString>(u"%1 bytes still unsent after %2 ms"_s.arg(raw->bytesToWrite()).arg(ms)));
        });
        Clock::RealWork busy = clock->realWork();
        // A short write fails at once. Otherwise the check runs by hand, because an empty stream,
        // or one already passed on, may bring no further signal to end the wait.
        if (raw->write(bytes) != bytes.size())
            setQueued(flushed, std::optional<QString>(raw->errorString()));
        else
            check();
        writeError = co_await flushed;
        QObject::disconnect(raw, nullptr, raw, nullptr);
    }

    // Flushed means the network stack has the bytes, not that the printer took them: the end is
    // read from the connection itself, on a worker, where the platform tells.
    if (!writeError) {
        // When no handle is given, the job falls through to the ordinary close below.
        if (const std::optional<std::intptr_t> own = winprint::takeOverTcpSocket(raw->socketDescriptor())) {
            // Qt lets go of its handle; the connection lives on in ours, untouched by Qt's reads.
            raw->abort();
            // The limit runs on the clock, as every other wait of the job does.
            auto limitPassed = std::make_shared<std::atomic<bool>>(false);
            // The timer sets the flag on the clock's side while the worker reads it, hence the
            // atomic; shared ownership keeps it alive for both. The flush limit starts afresh
            // here, so with the defaults the bytes may take up to 20000 ms twice.
            const Timer limit = clock->after(timings.flushMs, [limitPassed] { limitPassed->store(true); });
            auto work = [socket = *own, limitPassed, drainMs = timings.flushMs, closeMs = timings.closeMs] {
                return std::optional<PrintOutcome>(
                    outcomeOf(winprint::finishTcpJob(socket, *limitPassed, drainMs, closeMs)));
            };
            auto thrown = std::make_shared<std::optional<QString>>();
            const std::optional<PrintOutcome> result =
                co_await onWorker<PrintOutcome>(clock, std::move(work), thrown.get());
            if (!result) co_return PrinterError{{}, thrown->value_or(QString())};
            // The worker's verdict is final, and the Qt close is skipped because the Qt socket has
            // already let go.
            co_return *result;
        }
    }

    // Reached after a write error or without a taken-over handle. Disconnecting first tries to
    // send what is still buffered, so the wait is bounded by the close limit, and the socket's
    // deleter aborts whatever remains.
    co_await closeSocket();
    if (writeError) co_return PrinterError{u"write_failed"_s, *writeError};
    // On this path success means only that the network stack took all the bytes.
    co_return std::nullopt;
}

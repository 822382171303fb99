#pragma once
// What carries one finished ESC/POS stream to a thermal printer: a spooler queue fed raw bytes,
// a raw TCP port, or a serial port. A failure is a value with a short code ("not_configured",
// "open_failed", "connect_failed", "write_failed"); the printing service turns codes into texts.
// The code "queued" is the spooler holding the job unprinted (its queue is stopped, or the job
// still waits): not a fault of the bytes, but nothing is printed yet either.
#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class Clock;

struct PrinterError {
    QString code;    // empty: a fault that is not the printer's (a worker threw)
    QString detail;  // for the debug log only
    // "PrinterException(code)" or "PrinterException(code): detail".
    QString toString() const;
    bool queued() const { return code == u"queued"; }
    bool operator==(const PrinterError&) const = default;
};

// None: the printer took every byte, as far as the transport can know (the peer acknowledged
// them, the line drained, the spooler completed the job).
using PrintOutcome = std::optional<PrinterError>;

class PrinterTransport {
public:
    virtual ~PrinterTransport();
    // The transport must outlive the returned task.
    virtual QCoro::Task<PrintOutcome> send(QByteArray bytes) = 0;
    // "usb", "network" or "serial": how the shop's printer record names the connection.
    virtual QString connectionType() const = 0;
    // What the shop's printer record is keyed by.
    virtual QString identifier() const = 0;
};

class SpoolerTransport final : public PrinterTransport {
public:
    // jobWaitMs: how long a written job may take to complete before it counts as queued.
    SpoolerTransport(Clock& clock, QString printerName, QString documentName, int jobWaitMs = 20000);
    QCoro::Task<PrintOutcome> send(QByteArray bytes) override;
    QString connectionType() const override { return QStringLiteral("usb"); }
    QString identifier() const override { return printerName_; }
    const QString& printerName() const { return printerName_; }
    const QString& documentName() const { return documentName_; }

    // The spooler's queues, and the default one; never fail (empty or none).
    static QCoro::Task<QStringList> listPrinters(Clock& clock);
    static QCoro::Task<std::optional<QString>> defaultPrinter(Clock& clock);

private:
    QPointer<Clock> clock_;
    QString printerName_;
    QString documentName_;
    int jobWaitMs_;
};

// Every wait of the TCP transport, on the clock.
struct NetworkTimings {
    int connectMs = 5000;
    int flushMs = 20000;  // all bytes handed to the network stack, and again for the peer to take them
    int closeMs = 2000;
};

class NetworkPrinterTransport final : public PrinterTransport {
public:
    // host as it is connected to (the settings trim it).
    NetworkPrinterTransport(Clock& clock, QString host, int port, NetworkTimings timings = {});
    QCoro::Task<PrintOutcome> send(QByteArray bytes) override;
    QString connectionType() const override { return QStringLiteral("network"); }
    QString identifier() const override { return host_ + u':' + QString::number(port_); }
    const QString& host() const { return host_; }
    int port() const { return port_; }
    const NetworkTimings& timings() const { return timings_; }

private:
    QPointer<Clock> clock_;
    QString host_;
    int port_;
    NetworkTimings timings_;
};

class SerialPortTransport final : public PrinterTransport {
public:
    SerialPortTransport(Clock& clock, QString portName, int baudRate);
    QCoro::Task<PrintOutcome> send(QByteArray bytes) override;
    QString connectionType() const override { return QStringLiteral("serial"); }
    QString identifier() const override { return portName_; }
    const QString& portName() const { return portName_; }
    int baudRate() const { return baudRate_; }

    // The port name the device is opened by: trimmed, and upper-cased where names are
    // case-blind (Windows); Linux device names keep their case.
    static QString devicePortName(const QString& configured);
    // In natural order (COM1, COM2, COM10); never fails.
    static QCoro::Task<QStringList> listPorts(Clock& clock);

private:
    QPointer<Clock> clock_;
    QString portName_;
    int baudRate_;
};

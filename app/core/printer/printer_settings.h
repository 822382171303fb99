#pragma once
// The printer this computer prints receipts and labels on, kept in the local store under
// "printer_settings" (never per shop, never sent to the service). Printing loads it afresh for
// every print; the settings panel edits it through printerSettingsProvider.
#include "core/printer/receipt_raster_builder.h"
#include "core/state/notifier.h"
#include "shared/models/json.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

class Clock;
class LocalStorage;
class PrinterTransport;

// Declaration order is the order the reader tries the names in.
enum class PrinterKind { windows, network, serial, system };

QString printerKindName(PrinterKind kind);

// Only the fields given change in copyWith; the label width is always carried over.
struct PrinterSettingsPatch {
    std::optional<PrinterKind> kind;
    std::optional<QString> printerName;
    std::optional<QString> host;
    std::optional<int> port;
    std::optional<QString> comPort;
    std::optional<int> baudRate;
    std::optional<int> paperWidthMm;
    std::optional<bool> rasterReceipt;
    std::optional<ReceiptLayout> receiptLayout;
};

struct PrinterSettings {
    static constexpr const char* storeKey = "printer_settings";
    static constexpr int defaultPort = 9100;
    static constexpr int defaultBaudRate = 9600;
    static constexpr int networkTimeoutMs = 5000;

    PrinterKind kind = PrinterKind::system;
    QString printerName;
    QString host;
    int port = defaultPort;
    QString comPort;
    int baudRate = defaultBaudRate;
    int paperWidthMm = 58;  // 58 or 80
    bool rasterReceipt = true;
    std::optional<int> labelPaperWidthMm;
    ReceiptLayout receiptLayout = ReceiptLayout::list;

    bool operator==(const PrinterSettings&) const = default;

    // Never fails: a missing key or a value of the wrong kind gives that field's default.
    static PrinterSettings fromJson(const Json& object);
    // All ten keys, in the stored order.
    Json toJson() const;
    PrinterSettings copyWith(const PrinterSettingsPatch& patch) const;
    // What the store holds now.
    static PrinterSettings load(const LocalStorage& storage);

    // The chosen kind has a target. A network port outside 1..65535 is no target: it would be
    // cut to 16 bits by the socket and reach another port.
    bool isConfigured() const;
    // Receipts go to the A4 print dialog: the system kind, or nothing usable configured.
    bool receiptOnA4() const { return kind == PrinterKind::system || !isConfigured(); }
    // "A4", "58mm" or "80mm": what the shop's printer record keeps.
    QString paperSize() const;
    QString displayName() const;
    // The transport of the kind; none for system. Network waits run on clock.
    std::unique_ptr<PrinterTransport> transport(Clock& clock) const;
};

class PrinterSettingsController : public Notifier<PrinterSettings> {
public:
    // The state changes at once; completes with whether the store reached the disk.
    QCoro::Task<bool> save(PrinterSettings settings);

protected:
    PrinterSettings build(Ref ref) override;
};
extern const NotifierProvider<PrinterSettingsController> printerSettingsProvider;

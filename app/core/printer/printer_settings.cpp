/*
 * Reads, checks and writes the settings of this computer's printer and turns them into a transport
 * to print through. Stored JSON comes in through load and fromJson, which put defaults in place of
 * unusable values, and goes back out through toJson under the same keys. The controller holds the
 * current value as shared state: build fills it from local storage, and save replaces it before
 * the write has finished. transport does not check the fields it is given, so isConfigured has to
 * be asked first.
 */
#include "core/printer/printer_settings.h"

#include "core/printer/transport/printer_transport.h"
#include "core/state/container.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "shared/models/json_io.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// A const at namespace scope is private to its file by default; the extern declaration in the
// header is what lets other files link to this one.
const NotifierProvider<PrinterSettingsController> printerSettingsProvider;

namespace {
constexpr PrinterKind printerKindsInOrder[] = {PrinterKind::windows, PrinterKind::network, PrinterKind::serial,
                                               PrinterKind::system};

// A JSON number cut toward zero; none for anything else. Out-of-range numbers saturate, so a
// huge value can never wrap into a small one.
std::optional<int> settingsInteger(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    if (it->is_number_integer()) {
        // Unsigned values are compared in their own type. Read as signed, 9223372036854775808
        // would turn negative and clamp to the smallest int instead of the largest.
        if (it->is_number_unsigned()) {
            const auto v = it->get<std::uint64_t>();
            return v > std::uint64_t(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(v);
        }
        const auto v = it->get<std::int64_t>();
        return int(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    // 80.7 gives 80 and -0.5 gives 0. NaN has to leave before the clamp, which would pass it
    // through to an undefined conversion to int.
    const double d = std::trunc(it->get<double>());
    if (std::isnan(d)) return std::nullopt;
    return int(std::clamp(d, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

QString settingsText(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>());
}
}  // namespace

QString printerKindName(PrinterKind kind) {
    switch (kind) {
    case PrinterKind::windows: return u"windows"_s;
    case PrinterKind::network: return u"network"_s;
    case PrinterKind::serial: return u"serial"_s;
    // system leaves the switch and shares the final return, so a value outside the enum is named
    // "system" too.
    case PrinterKind::system: break;
    }
    return u"system"_s;
}

PrinterSettings PrinterSettings::fromJson(const Json& o) {
    PrinterSettings s;
    if (!o.is_object()) return s;
    // Anything but 80 becomes 58: a missing key, 72 or 79.9 (cut to 79) all give 58, while 80.7 is
    // cut to 80 and accepted.
    s.paperWidthMm = settingsInteger(o, "paper_width_mm") == 80 ? 80 : 58;
    if (const auto kind = o.find("kind"); kind != o.end() && kind->is_string()) {
        const QString name = QString::fromStdString(kind->get<std::string>());
        for (PrinterKind k : printerKindsInOrder)
            if (printerKindName(k) == name) {
                s.kind = k;
                break;
            }
    }
    s.printerName = settingsText(o, "printer_name");
    s.host = settingsText(o, "host");
    s.comPort = settingsText(o, "com_port");
    // The range is not checked here: a stored 70000 is kept as it is, and isConfigured then
    // refuses it.
    s.port = settingsInteger(o, "port").value_or(defaultPort);
    s.baudRate = settingsInteger(o, "baud_rate").value_or(defaultBaudRate);
    const auto raster = o.find("raster_receipt");
    // Raster printing goes off for an explicit false alone; a missing key, null or the number 0
    // leaves it on.
    s.rasterReceipt = !(raster != o.end() && raster->is_boolean() && !raster->get<bool>());
    s.labelPaperWidthMm = settingsInteger(o, "label_paper_width_mm");
    const auto layout = o.find("receipt_layout");
    s.receiptLayout = layout != o.end() && layout->is_string() && layout->get<std::string>() == "table"
                          ? ReceiptLayout::table
                          : ReceiptLayout::list;
    return s;
}

Json PrinterSettings::toJson() const {
    Json o = Json::object();
    o["kind"] = printerKindName(kind).toStdString();
    o["printer_name"] = printerName.toStdString();
    o["host"] = host.toStdString();
    o["port"] = port;
    o["com_port"] = comPort.toStdString();
    o["baud_rate"] = baudRate;
    o["paper_width_mm"] = paperWidthMm;
    o["raster_receipt"] = rasterReceipt;
    // An unset width is written as null, which settingsInteger reads back as none, so the unset
    // state survives a round trip.
    o["label_paper_width_mm"] = labelPaperWidthMm ? Json(*labelPaperWidthMm) : Json(nullptr);
    o["receipt_layout"] = receiptLayout == ReceiptLayout::table ? "table" : "list";
    return o;
}

// An absent field keeps its old value, while a field given as an empty string does clear the old
// one.
PrinterSettings PrinterSettings::copyWith(const PrinterSettingsPatch& p) const {
    PrinterSettings next = *this;
    if (p.kind) next.kind = *p.kind;
    if (p.printerName) next.printerName = *p.printerName;
    if (p.host) next.host = *p.host;
    if (p.port) next.port = *p.port;
    if (p.comPort) next.comPort = *p.comPort;
    if (p.baudRate) next.baudRate = *p.baudRate;
    if (p.paperWidthMm) next.paperWidthMm = *p.paperWidthMm;
    if (p.rasterReceipt) next.rasterReceipt = *p.rasterReceipt;
    if (p.receiptLayout) next.receiptLayout = *p.receiptLayout;
    return next;
}

PrinterSettings PrinterSettings::load(const LocalStorage& storage) { return fromJson(storage.getPrinterSettings()); }

bool PrinterSettings::isConfigured() const {
    switch (kind) {
    case PrinterKind::windows: return !printerName.isEmpty();
    // The host is trimmed here and again in transport, so a host of spaces counts as empty and
    // stray spaces around an address do no harm.
    case PrinterKind::network: return !host.trimmed().isEmpty() && port > 0 && port <= 65535;
    case PrinterKind::serial: return !comPort.isEmpty();
    case PrinterKind::system: break;
    }
    return true;
}

QString PrinterSettings::paperSize() const {
    if (kind == PrinterKind::system) return u"A4"_s;
    return QString::number(paperWidthMm) + u"mm"_s;
}

QString PrinterSettings::displayName() const {
    switch (kind) {
    case PrinterKind::windows: return printerName;
    case PrinterKind::network: return host + u':' + QString::number(port);
    case PrinterKind::serial: return comPort;
    case PrinterKind::system: break;
    }
    return u"PDF / A4"_s;
}

// The caller owns the result and must expect null for system, which has no byte stream to write
// to.
std::unique_ptr<PrinterTransport> PrinterSettings::transport(Clock& clock) const {
    switch (kind) {
    case PrinterKind::windows: return std::make_unique<SpoolerTransport>(clock, printerName, u"Bexlora"_s);
    case PrinterKind::network: {
        NetworkTimings timings;
        timings.connectMs = networkTimeoutMs;
        // With networkTimeoutMs at 5000, connecting may take 5 seconds and flushing 20.
        timings.flushMs = 4 * networkTimeoutMs;
        return std::make_unique<NetworkPrinterTransport>(clock, host.trimmed(), port, timings);
    }
    case PrinterKind::serial: return std::make_unique<SerialPortTransport>(clock, comPort, baudRate);
    case PrinterKind::system: break;
    }
    return nullptr;
}

PrinterSettings PrinterSettingsController::build(Ref ref) {
    return PrinterSettings::load(ref.read(localStorageProvider));
}

QCoro::Task<bool> PrinterSettingsController::save(PrinterSettings settings) {
    LocalStorage& storage = ref().read(localStorageProvider);
    // Readers of the provider see the new settings before the disk write ends, and a failed write
    // does not roll them back: the caller learns of it from the result.
    setState(settings);
    const bool written =
        co_await storage.write<Json>(QString::fromLatin1(PrinterSettings::storeKey), settings.toJson());
    co_return written;
}

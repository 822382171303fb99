/*
 * Turns receipts, labels and test pages into printer bytes or a PDF and sends them off. The
 * top-level calls load or take the settings and choose between two ways: thermal, where a builder
 * makes ESC/POS bytes and sendBytes passes them to the transport, and A4, where a PDF goes to
 * PdfPrinter and its dialog. Raster pictures are drawn on a worker and give way to a text version
 * when drawing fails. Results travel up as values, and the top-level calls turn them into a log
 * line and a toast. The calls are coroutines that keep a reference to the container, so it has to
 * outlive them.
 */
#include "core/printer/printer_service.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/printer/pdf_print_dialog.h"
#include "core/printer/product_label_escpos_builder.h"
#include "core/printer/receipt_escpos_builder.h"
#include "core/printer/receipt_pdf_builder.h"
#include "core/printer/receipt_raster_builder.h"
#include "core/printer/shop_printer_api.h"
#include "core/printer/test_receipt_escpos_builder.h"
#include "core/printer/test_receipt_sample.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/one_shot.h"
#include "core/time/clock.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/feedback.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

const ServiceProvider<PdfPrinter> pdfPrinterProvider([](Ref) { return std::make_unique<PdfPrinter>(); });

PdfPrinter::~PdfPrinter() = default;

const ServiceProvider<ReceiptRasterizer> receiptRasterizerProvider([](Ref) {
    return std::make_unique<ReceiptRasterizer>();
});

ReceiptRasterizer::~ReceiptRasterizer() = default;

// Runs on a worker thread through rasterOnWorker, so an override must not touch widgets and must
// guard whatever state it shares.
PrintBytes ReceiptRasterizer::build(const ReceiptData& receipt, int paperWidthMm, const ReceiptPrintTexts& texts,
                                    ReceiptLayout layout) const {
    return ReceiptRasterBuilder::build(receipt, paperWidthMm, texts, layout);
}

QCoro::Task<bool> PdfPrinter::print(PdfDocument document, QString jobName) {
    const bool printed = co_await PrinterService::printPdf(std::move(document), std::move(jobName));
    co_return printed;
}

namespace {

// Leaves the code empty: describe then logs the detail, and printerErrorText is given an empty
// code to choose the toast from.
PrinterError builderError(const QString& error) { return PrinterError{{}, error}; }

// How a failure reads in the debug log.
QString describe(const PrinterError& e) { return e.code.isEmpty() ? e.detail : e.toString(); }

QString receiptPrintedText() { return l10n::tr(u"Чек напечатан", u"Chek chop etildi"); }

// A raster picture of a long receipt takes about a second to draw: it is drawn on a worker, as
// the transports' blocking calls run, and what the worker throws becomes a failed picture.
QCoro::Task<PrintBytes> rasterOnWorker(ProviderContainer& container, ReceiptData receipt, int paperWidthMm,
                                       ReceiptPrintTexts texts, ReceiptLayout layout) {
    // Read here, on the calling thread; the worker gets just the pointer, which is why the
    // container has to outlive the drawing.
    const ReceiptRasterizer* rasterizer = &container.read(receiptRasterizerProvider);
    // Lives in the coroutine frame until the drawing has ended. Without the local it would be
    // destroyed before the worker is done.
    Clock::RealWork busy = container.clock().realWork();
    // The closure owns its receipt and texts, so the worker holds no reference into this
    // coroutine's frame.
    QFuture<PrintBytes> drawing =
        QtConcurrent::run([rasterizer, receipt = std::move(receipt), paperWidthMm, texts = std::move(texts), layout] {
            try {
                return rasterizer->build(receipt, paperWidthMm, texts, layout);
            } catch (const std::exception& e) {
                return PrintBytes{{}, QString::fromUtf8(e.what())};
            } catch (...) {
                return PrintBytes{{}, u"unknown exception"_s};
            }
        });
    PrintBytes picture = co_await drawing;
    co_return picture;
}

}  // namespace

namespace PrinterService {

QCoro::Task<bool> printPdf(PdfDocument document, QString jobName) {
    QCoro::Task<bool> printing = pdfPrintDialog().print(std::move(document), std::move(jobName));
    const bool printed = co_await std::move(printing);
    co_return printed;
}

// A failed picture is logged and replaced by text, so a caller sees an error only when the text
// builder fails too. The layout matters to the picture alone.
QCoro::Task<PrintBytes> receiptBytes(ProviderContainer& container, ReceiptData receipt, ReceiptPrintTexts texts,
                                     ReceiptLayout layout, bool raster, int paperWidthMm) {
    if (raster) {
        // receipt and texts are copied, not moved: the text builder below still needs them if the
        // picture fails.
        QCoro::Task<PrintBytes> drawing = rasterOnWorker(container, receipt, paperWidthMm, texts, layout);
        PrintBytes picture = co_await std::move(drawing);
        if (picture.ok()) co_return picture;
        qDebug().noquote() << u"ReceiptRasterBuilder failed, printing text receipt: "_s + picture.error;
    }
    co_return ReceiptEscposBuilder::build(receipt, paperWidthMm, texts);
}

// Takes its arguments by value because they must last across the wait. The transport is a local
// for the same reason: it stays alive until send has answered.
QCoro::Task<PrintOutcome> sendBytes(Clock& clock, QByteArray bytes, PrinterSettings settings) {
    std::unique_ptr<PrinterTransport> transport = settings.transport(clock);
    // Checked before isConfigured, so default settings, which are of the system kind, answer
    // "not_supported" and not "not_configured".
    if (!transport) co_return PrinterError{u"not_supported"_s, u"System printer cannot take ESC/POS"_s};
    if (!settings.isConfigured()) co_return PrinterError{u"not_configured"_s, {}};
    const PrintOutcome outcome = co_await transport->send(std::move(bytes));
    co_return outcome;
}

QCoro::Task<PrintOutcome> printReceiptThermal(ProviderContainer& container, ReceiptData receipt,
                                              ReceiptPrintTexts texts, PrinterSettings settings) {
    QCoro::Task<PrintBytes> building =
        receiptBytes(container, std::move(receipt), std::move(texts), settings.receiptLayout, settings.rasterReceipt,
                     settings.paperWidthMm);
    // An error here comes from the text builder, since a failed picture has already been replaced
    // by text. Nothing has been sent at this point.
    const PrintBytes bytes = co_await std::move(building);
    if (!bytes.ok()) co_return builderError(bytes.error);
    const PrintOutcome outcome = co_await sendBytes(container.clock(), bytes.bytes, settings);
    co_return outcome;
}

QCoro::Task<PdfPrintResult> printReceiptA4(ProviderContainer& container, ReceiptData receipt, ReceiptPrintTexts texts,
                                           int copies) {
    // Made before the receipt is moved into the builder; a receipt with id 57 gives "receipt-57".
    const QString jobName = u"receipt-"_s + QString::number(receipt.id);
    QCoro::Task<std::optional<PdfDocument>> building =
        ReceiptPdfBuilder::build(container.clock(), std::move(receipt), std::move(texts), copies);
    std::optional<PdfDocument> document = co_await std::move(building);
    // A build failure carries an error. A cancelled dialog comes back below as printed == false
    // with no error, and printReceipt relies on that difference to stay silent.
    if (!document) co_return PdfPrintResult{false, builderError(u"the A4 receipt could not be built"_s)};
    PdfPrinter& printer = container.read(pdfPrinterProvider);
    const bool printed = co_await printer.print(std::move(*document), jobName);
    co_return PdfPrintResult{printed, std::nullopt};
}

void rememberOnShop(ProviderContainer& container, const PrinterSettings& settings) {
    // Made only to ask for its connection type and identifier; no bytes go through it.
    const std::unique_ptr<PrinterTransport> transport = settings.transport(container.clock());
    if (!transport) return;
    const qint64 shopId = container.read(localStorageProvider).getSelectedShopId();
    // An id of 0 means that no shop is selected.
    if (shopId == 0) return;
    RequestClient& client = container.read(apiClientProvider).client();
    // Not awaited, so the outcome of the report cannot change or delay the answer about the print.
    spawn(ShopPrinterApi::save(client, transport->connectionType(), transport->identifier(), settings.displayName(),
                               settings.paperSize(), shopId));
}

QCoro::Task<PrintOutcome> printLabel(ProviderContainer& container, QString code, int count, QString name,
                                     std::optional<QString> extraLine) {
    const PrinterSettings settings = PrinterSettings::load(container.read(localStorageProvider));
    // Labels may have a paper width of their own; without one they use the receipt width.
    const int width = settings.labelPaperWidthMm.value_or(settings.paperWidthMm);
    const PrintBytes label = ProductLabelEscposBuilder::build(name, code, width, extraLine);
    if (!label.ok()) co_return builderError(label.error);
    // The label is built once and its bytes repeated, so the copies are identical and leave in a
    // single send. A count of 0 gives one copy, and 250 gives 100.
    const QByteArray stream = label.bytes.repeated(std::clamp(count, 1, 100));
    const PrintOutcome outcome = co_await sendBytes(container.clock(), stream, settings);
    co_return outcome;
}

QCoro::Task<PrintOutcome> printTestPage(ProviderContainer& container, TestReceiptTexts testTexts,
                                        ReceiptPrintTexts receiptTexts, PrinterSettings settings) {
    Clock& clock = container.clock();
    QByteArray bytes;
    // The picture needs a sample receipt to draw, while the text version further down is built
    // straight from testTexts.
    if (settings.rasterReceipt) {
        const ReceiptData sample =
            TestReceiptSample::build(clock.now(), testTexts.title, testTexts.paperWidth, settings.paperWidthMm);
        QCoro::Task<PrintBytes> drawing =
            rasterOnWorker(container, sample, settings.paperWidthMm, receiptTexts, settings.receiptLayout);
        const PrintBytes picture = co_await std::move(drawing);
        if (picture.ok())
            bytes = picture.bytes;
        else
            qDebug().noquote() << u"ReceiptRasterBuilder failed, printing text test: "_s + picture.error;
    }
    // Empty both when no picture was asked for and when drawing failed, so one branch serves both
    // cases.
    if (bytes.isEmpty()) {
        const PrintBytes text = TestReceiptEscposBuilder::build(settings.paperWidthMm, testTexts, clock.now());
        if (!text.ok()) co_return builderError(text.error);
        bytes = text.bytes;
    }
    const PrintOutcome outcome = co_await sendBytes(clock, bytes, settings);
    co_return outcome;
}

}  // namespace PrinterService

// Races the shop's setting against a timer: both write to copies of one OneShot, and the wait ends
// with the first value set. The 3000 ms limit keeps a slow service from holding up the print.
QCoro::Task<int> shopA4ReceiptCopies(ProviderContainer& container) {
    OneShot<int> copies;
    // The lambda captures nothing and takes all it needs as parameters. A coroutine's parameters
    // live in its own frame, while captures would die with the lambda object when this function
    // returns, possibly before the shop has answered.
    auto relay = [](ProviderContainer& c, OneShot<int> out) -> QCoro::Task<void> {
        const ApiResult<std::optional<ShopInfo>> info = co_await c.future(currentShopInfoProvider);
        // Each check guards the next: data is read only on success, and the shop only if there is
        // one. A value other than 1, such as 3, counts as 2.
        const bool one = info.isSuccess() && info.data().has_value() && info.data()->a4ReceiptCopies == 1;
        out.set(one ? 1 : 2);
    };
    spawn(relay(container, copies));
    // Held in a local so that the timer lives through the wait below. The lambda is mutable
    // because it calls set on its own copy of the OneShot.
    Timer limit = container.clock().after(3000, [copies]() mutable { copies.set(2); });
    const int n = co_await copies;
    co_return n;
}

namespace {
// A job the spooler holds is not a fault, but it is not printed either: the user hears which.
void reportFailure(const char* operation, const PrinterError& error, const QPointer<QWidget>& context) {
    const QString what = error.queued() ? u" queued, not printed: "_s : u" failed: "_s;
    qDebug().noquote() << QString::fromLatin1(operation) + what + describe(error);
    // The debug line is written in any case; the toast needs a widget that has survived the wait.
    if (context) showError(context, printerErrorText(error.code));
}
}  // namespace

QCoro::Task<bool> printReceipt(ProviderContainer& container, QWidget* contextWidget, ReceiptData receipt, bool a4) {
    // The widget may be destroyed while this coroutine waits; the QPointer then turns null. After
    // the first co_await, use context and not the raw pointer.
    QPointer<QWidget> context = contextWidget;
    const PrinterSettings settings = PrinterSettings::load(container.read(localStorageProvider));
    // Both texts are taken before the first wait, so a change of language during printing does not
    // mix languages.
    const ReceiptPrintTexts texts = receiptPrintTexts();
    const QString success = receiptPrintedText();
    // Either condition is enough for A4. A Windows printer without a name also makes receiptOnA4()
    // true, so its receipts go to the dialog instead of failing as not configured.
    if (!a4 && !settings.receiptOnA4()) {
        QCoro::Task<PrintOutcome> printing =
            PrinterService::printReceiptThermal(container, std::move(receipt), texts, settings);
        const PrintOutcome outcome = co_await std::move(printing);
        // A PrintOutcome holds an error when it is set; an empty one means success.
        if (outcome) {
            reportFailure("printReceipt", *outcome, context);
            co_return false;
        }
        // Reached only after a successful thermal print, so a printer that failed is not reported
        // to the shop, and neither is an A4 print.
        PrinterService::rememberOnShop(container, settings);
        if (context) showSuccess(context, success);
        co_return true;
    }
    // May wait up to three seconds, and the dialog opens only after that.
    const int copies = co_await shopA4ReceiptCopies(container);
    QCoro::Task<PdfPrintResult> printing = PrinterService::printReceiptA4(container, std::move(receipt), texts, copies);
    const PdfPrintResult result = co_await std::move(printing);
    if (result.error) {
        reportFailure("printReceipt", *result.error, context);
        co_return false;
    }
    // A cancelled dialog answers false with neither a toast nor a debug line.
    if (result.printed && context) showSuccess(context, success);
    co_return result.printed;
}

// Wraps PrinterService::printLabel, which loads the stored settings itself, so no settings are
// passed here. Unlike a receipt, a printed label does not lead to a report to the shop.
QCoro::Task<bool> printLabel(ProviderContainer& container, QWidget* contextWidget, QString code, int count,
                             QString name, std::optional<QString> extraLine) {
    QPointer<QWidget> context = contextWidget;
    QCoro::Task<PrintOutcome> printing =
        PrinterService::printLabel(container, std::move(code), count, std::move(name), std::move(extraLine));
    const PrintOutcome outcome = co_await std::move(printing);
    if (outcome) {
        reportFailure("printLabel", *outcome, context);
        co_return false;
    }
    if (context) showSuccess(context, l10n::tr(u"Этикетка напечатана", u"Yorliq chop etildi"));
    co_return true;
}

QCoro::Task<bool> printTestPage(ProviderContainer& container, QWidget* contextWidget, PrinterSettings settings) {
    QPointer<QWidget> context = contextWidget;
    const TestReceiptTexts testTexts = testReceiptTexts();
    const ReceiptPrintTexts receiptTexts = receiptPrintTexts();
    // Tests the kind and not receiptOnA4(), so a Windows printer without a name goes on to
    // sendBytes and the user learns that it is not configured.
    if (settings.kind == PrinterKind::system) {
        // The sample names its paper as "A4", so the width in millimetres is passed as 0.
        const ReceiptData sample =
            TestReceiptSample::build(container.clock().now(), testTexts.title, testTexts.paperWidth, 0, u"A4"_s);
        const int copies = co_await shopA4ReceiptCopies(container);
        QCoro::Task<std::optional<PdfDocument>> building =
            ReceiptPdfBuilder::build(container.clock(), sample, receiptTexts, copies);
        std::optional<PdfDocument> document = co_await std::move(building);
        if (!document) {
            reportFailure("printTestPage", builderError(u"the A4 test page could not be built"_s), context);
            co_return false;
        }
        PdfPrinter& printer = container.read(pdfPrinterProvider);
        const bool printed = co_await printer.print(std::move(*document), u"bexlora-test"_s);
        // The dialog's answer is passed on without a toast, whether the user printed or cancelled.
        co_return printed;
    }
    // Nothing on this path has waited yet, so a null context means the caller gave no widget. The
    // test page is then not printed at all, unlike a receipt, which prints without one.
    if (!context) co_return false;
    QCoro::Task<PrintOutcome> printing =
        PrinterService::printTestPage(container, testTexts, receiptTexts, std::move(settings));
    const PrintOutcome outcome = co_await std::move(printing);
    if (outcome) {
        reportFailure("printTestPage", *outcome, context);
        co_return false;
    }
    if (context) showSuccess(context, l10n::tr(u"Тестовый чек отправлен", u"Sinov cheki yuborildi"));
    co_return true;
}

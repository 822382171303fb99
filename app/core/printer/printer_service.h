#pragma once
// The one door through which the program prints: receipts (thermal or A4 by the settings),
// labels and the test receipt, and the report of the printer used to the shop.
//
// Two levels. The top-level calls take the container and the widget they print for: they catch
// every failure, write one debug line, show a toast while the widget lives, and answer whether
// printing succeeded. PrinterService's calls show nothing and answer a failure as a value.
#include "core/printer/escpos_generator.h"
#include "core/printer/pdf_document.h"
#include "core/printer/printer_settings.h"
#include "core/printer/printer_texts.h"
#include "core/printer/receipt_models.h"
#include "core/printer/transport/printer_transport.h"
#include "core/state/provider.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class Clock;
class ProviderContainer;
class QWidget;

// Hands a PDF to the system print dialog. Tests put their own in the container, so that no
// dialog opens.
class PdfPrinter {
public:
    virtual ~PdfPrinter();
    virtual QCoro::Task<bool> print(PdfDocument document, QString jobName);
};
extern const ServiceProvider<PdfPrinter> pdfPrinterProvider;

// Draws raster receipts, on a worker thread (a long receipt takes about a second). Tests put in
// one that fails, to see the text receipt take over.
class ReceiptRasterizer {
public:
    virtual ~ReceiptRasterizer();
    virtual PrintBytes build(const ReceiptData& receipt, int paperWidthMm, const ReceiptPrintTexts& texts,
                             ReceiptLayout layout) const;
};
extern const ServiceProvider<ReceiptRasterizer> receiptRasterizerProvider;

// An A4 print: the dialog's answer, or why nothing reached it.
struct PdfPrintResult {
    bool printed = false;
    PrintOutcome error;
};

namespace PrinterService {

// Opens the system print dialog for the document; true when the user printed, false when the
// dialog was cancelled.
QCoro::Task<bool> printPdf(PdfDocument document, QString jobName);

// The raster receipt when asked for and it can be drawn (off the UI thread), else the text
// receipt. The container must outlive the task.
QCoro::Task<PrintBytes> receiptBytes(ProviderContainer& container, ReceiptData receipt, ReceiptPrintTexts texts,
                                     ReceiptLayout layout, bool raster, int paperWidthMm);
// "not_supported" for the system kind, "not_configured" without a target, else the transport's
// answer.
QCoro::Task<PrintOutcome> sendBytes(Clock& clock, QByteArray bytes, PrinterSettings settings);
QCoro::Task<PrintOutcome> printReceiptThermal(ProviderContainer& container, ReceiptData receipt,
                                              ReceiptPrintTexts texts, PrinterSettings settings);
QCoro::Task<PdfPrintResult> printReceiptA4(ProviderContainer& container, ReceiptData receipt, ReceiptPrintTexts texts,
                                           int copies);
// Reports the printer to the selected shop without waiting; nothing for the system kind or
// without a shop.
void rememberOnShop(ProviderContainer& container, const PrinterSettings& settings);
// count is clamped to 1..100; all copies go out as one job with the stored settings.
QCoro::Task<PrintOutcome> printLabel(ProviderContainer& container, QString code, int count, QString name,
                                     std::optional<QString> extraLine);
QCoro::Task<PrintOutcome> printTestPage(ProviderContainer& container, TestReceiptTexts testTexts,
                                        ReceiptPrintTexts receiptTexts, PrinterSettings settings);

}  // namespace PrinterService

// The top-level calls.
QCoro::Task<bool> printReceipt(ProviderContainer& container, QWidget* context, ReceiptData receipt, bool a4 = false);
// 1 when the selected shop prints one A4 copy, else 2 (also without a shop, after 3 s, on a failure).
QCoro::Task<int> shopA4ReceiptCopies(ProviderContainer& container);
QCoro::Task<bool> printLabel(ProviderContainer& container, QWidget* context, QString code, int count, QString name,
                             std::optional<QString> extraLine = std::nullopt);
// Prints with the settings given (what the panel shows, saved or not).
QCoro::Task<bool> printTestPage(ProviderContainer& container, QWidget* context, PrinterSettings settings);

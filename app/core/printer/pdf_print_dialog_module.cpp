// The pdf module's print dialog.
#include "core/modules/module_loader.h"
#include "core/printer/pdf_print_dialog.h"

#include <QtCore/QBuffer>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtPdf/QPdfDocument>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace {

// Shows the dialog without blocking, then renders each page as an image onto the chosen printer.
class ModulePdfPrintDialog final : public PdfPrintDialog {
public:
    // The arguments are taken by value so that they live in the coroutine while it waits for the
    // user.
    QCoro::Task<bool> print(PdfDocument document, QString jobName) override {
        // The dialog is the only window of its own the program opens besides file dialogs.
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setDocName(jobName);
        printer->setPageLayout(document.pageLayout);
        QWidget* parent = QApplication::activeWindow();
        // The dialog works on this printer, which the coroutine keeps alive across the wait. The
        // dialog deletes itself on close, hence the QPointer.
        QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(jobName);
        dialog->open();
        const int answer = co_await qCoro(dialog.data(), &QDialog::finished);
        if (answer != QDialog::Accepted) co_return false;

        // The pages are drawn at the printer's resolution only now that it is known.
        QBuffer buffer(&document.bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument pdf;
        pdf.load(&buffer);
        // A document that does not load or has no pages ends with false, as a cancel does.
        if (pdf.status() != QPdfDocument::Status::Ready || pdf.pageCount() == 0) co_return false;
        QPainter painter;
        if (!painter.begin(printer.get())) co_return false;
        for (int page = 0; page < pdf.pageCount(); ++page) {
            // begin() has already opened the first page, so three pages need two calls.
            if (page > 0) printer->newPage();
            const QRect target = painter.viewport();
            // Rendered at the viewport's pixel size, so drawing needs no further scaling.
            const QImage image = pdf.render(page, target.size());
            painter.drawImage(target, image);
        }
        painter.end();
        co_return true;
    }
};

}  // namespace

// The name must match the string pdfPrintDialog() looks up. The caller gets a pointer to a static
// object and must not delete it.
BEXLORA_MODULE_EXPORT PdfPrintDialog* bexlora_pdf_print_dialog() {
    static ModulePdfPrintDialog dialog;
    return &dialog;
}

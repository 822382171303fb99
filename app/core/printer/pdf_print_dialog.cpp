/*
 * Looks the dialog up in its module once, at first use.
 */
#include "core/printer/pdf_print_dialog.h"

#include "core/modules/module_loader.h"

PdfPrintDialog& pdfPrintDialog() {
    static PdfPrintDialog* dialog = moduleInterface<PdfPrintDialog>("pdf", "bexlora_pdf_print_dialog");
    return *dialog;
}

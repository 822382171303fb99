/*
 * Opens the pdf module once and has it make each pane.
 */
#include "shared/widgets/pdf_pane.h"

#include "core/modules/module_loader.h"

PdfPane* newPdfPane(QWidget* parent) {
    static PdfPanes* panes = moduleInterface<PdfPanes>("pdf", "bexlora_pdf_panes");
    return panes->newPane(parent);
}

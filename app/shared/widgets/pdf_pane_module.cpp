// The pdf module's pane: a QPdfView over a QPdfDocument that reads the kept bytes.
#include "core/modules/module_loader.h"
#include "shared/widgets/pdf_pane.h"

#include <QtCore/QBuffer>
#include <QtPdf/QPdfDocument>
#include <QtPdfWidgets/QPdfView>
#include <QtWidgets/QVBoxLayout>

namespace {

class ModulePdfPane final : public PdfPane {
public:
    explicit ModulePdfPane(QWidget* parent) : PdfPane(parent) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        document_ = new QPdfDocument(this);
        view_ = new QPdfView(this);
        view_->setDocument(document_);
        view_->setPageMode(QPdfView::PageMode::MultiPage);
        view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        column->addWidget(view_);
    }

    ~ModulePdfPane() override {
        // Children are deleted after the members, but the document reads buffer_ (also from the
        // view's render thread) until it is closed: the view goes first, which ends its thread,
        // then the document.
        delete view_;
        document_->close();
        delete document_;
    }

    bool load(QByteArray bytes) override {
        document_->close();
        buffer_.close();
        bytes_ = std::move(bytes);
        buffer_.setData(bytes_);
        buffer_.open(QIODevice::ReadOnly);
        document_->load(&buffer_);
        return isReady();
    }
    bool isReady() const override { return document_->status() == QPdfDocument::Status::Ready; }
    int pageCount() const override { return document_->pageCount(); }

private:
    QPdfDocument* document_;
    QPdfView* view_;
    QBuffer buffer_;
    QByteArray bytes_;
};

class ModulePdfPanes final : public PdfPanes {
public:
    PdfPane* newPane(QWidget* parent) override { return new ModulePdfPane(parent); }
};

}  // namespace

BEXLORA_MODULE_EXPORT PdfPanes* bexlora_pdf_panes() {
    static ModulePdfPanes panes;
    return &panes;
}

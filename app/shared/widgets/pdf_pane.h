#pragma once
// A PDF shown page under page, fitted to the width. Qt Pdf comes with the pdf module, which is
// opened with the first pane rather than with the program.
#include <QtCore/QByteArray>
#include <QtWidgets/QWidget>

class PdfPane : public QWidget {
public:
    using QWidget::QWidget;
    // Shows the document in bytes, which the pane keeps while it shows them; false when they are
    // no readable PDF.
    virtual bool load(QByteArray bytes) = 0;
    virtual bool isReady() const = 0;
    virtual int pageCount() const = 0;
};

class PdfPanes {
public:
    virtual ~PdfPanes() = default;
    virtual PdfPane* newPane(QWidget* parent) = 0;
};

// A new pane; the first opens the module.
PdfPane* newPdfPane(QWidget* parent);

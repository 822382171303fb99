#pragma once
// A finished PDF: the bytes as written, and the page layout a print dialog starts with.
#include <QtCore/QByteArray>
#include <QtGui/QPageLayout>

struct PdfDocument {
    QByteArray bytes;
    QPageLayout pageLayout;
};

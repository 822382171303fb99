#pragma once
// The demo's PDF files (contracts, reports): A4 pages of text placed where the caller says,
// written by the program's own PDF code with its embedded font, so that any reader shows the
// text as given, Cyrillic and Uzbek letters included.
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

namespace devserver {

// One piece of text on one line: its top-left corner in points from the page's top-left, its
// size in points, and the width it may take (0: up to the page's right edge); what does not fit
// in that width is left out.
struct DemoPdfText {
    double x = 0;
    double y = 0;
    double points = 10;
    QString text;
    double width = 0;
};

// A4 portrait pages, one list of pieces each.
QByteArray demoTextPdf(const QList<QList<DemoPdfText>>& pages);

}  // namespace devserver

// The sheets' fonts: a file loaded for every sheet is registered with the font database once.
#include "core/printer/pdf_kit.h"
#include "testkit/test_registry.h"

#include <QtCore/QDir>
#include <QtGui/QFontDatabase>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// How many fonts registered by the program carry this family.
int registeredWith(const QString& family) {
    int n = 0;
    for (int id = 0; id < 500; ++id)
        if (QFontDatabase::applicationFontFamilies(id).contains(family)) ++n;
    return n;
}

}  // namespace

class PdfKitTest : public QObject {
    Q_OBJECT
private slots:
    void aFontFileIsRegisteredOnce_data() {
        QTest::addColumn<QString>("path");
        const QStringList files = QDir(pdfkit::fontAssetDir()).entryList({u"*.ttf"_s, u"*.otf"_s}, QDir::Files);
        QTest::newRow("the program's own")
            << (files.isEmpty() ? QString() : pdfkit::fontAssetDir() + u'/' + files.first());
        // A system face whose family the font database already knows (the products sheet's fallback).
        QTest::newRow("a system face") << u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"_s;
    }
    void aFontFileIsRegisteredOnce() {
        QFETCH(QString, path);
        const std::optional<QFont> first = pdfkit::loadFont(path);
        QVERIFY(first);
        const int once = registeredWith(first->family());
        for (int i = 0; i < 3; ++i) {
            const std::optional<QFont> again = pdfkit::loadFont(path);
            QVERIFY(again);
            QCOMPARE(again->family(), first->family());
        }
        QCOMPARE(registeredWith(first->family()), once);
    }
};

BEXLORA_TEST(PdfKitTest)
#include "pdf_kit_test.moc"

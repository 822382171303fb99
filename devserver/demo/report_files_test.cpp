#include "devserver/demo/report_files.h"

#include "core/printer/pdf_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class DemoReportFilesTest : public QObject {
    Q_OBJECT
private slots:
    // A long report runs over A4 pages as a reader shows them: the title on the first, the
    // totals after the last line, Cyrillic notes as written and an overlong note cut before the
    // amount's column rather than over it.
    void aReportPdfReadsBackPageByPage() {
        devserver::DemoReportContent c;
        c.title = u"Mijoz hisoboti: Aziz"_s;
        c.period = u"01.12.2026 - 25.12.2026"_s;
        c.currency = u"UZS"_s;
        for (int i = 1; i <= 120; ++i)
            c.lines.push_back({u"%1.12.2026"_s.arg(i % 28 + 1, 2, 10, u'0'), i % 2 ? u"Chiqim"_s : u"Kirim"_s,
                               i == 1 ? u"Оплата за товар"_s : u"Qator %1"_s.arg(i), u"%1 000"_s.arg(i)});
        c.lines[1].note = u"Juda uzun izoh "_s.repeated(8);
        c.debtsText = u"3 600 000"_s;
        c.repaymentsText = u"3 660 000"_s;
        c.balanceText = u"60 000"_s;
        const QByteArray pdf = devserver::demoReportPdf(c);

        QCOMPARE(pdftest::pdfInfo(pdf, u"Pages"_s), u"3"_s);
        QCOMPARE(pdftest::pdfInfo(pdf, u"Page size"_s), pdftest::a4Points(false));
        const QString first = pdftest::pdfText(pdf, 1);
        QVERIFY(first.contains(c.title));
        QVERIFY(first.contains(u"Оплата за товар"_s));
        QVERIFY(!first.contains(u"Qator 52"_s));
        QVERIFY(pdftest::pdfText(pdf, 1, QRectF(185, 0, 290, 842)).contains(u"Juda uzun"_s));
        const QString amounts = pdftest::pdfText(pdf, 1, QRectF(478, 0, 117, 842));
        QVERIFY(amounts.contains(u"2 000"_s));
        QVERIFY2(!amounts.contains(u"izoh"_s), qPrintable(amounts));
        const QString last = pdftest::pdfText(pdf, 3);
        QVERIFY(last.contains(u"Qator 120"_s));
        QVERIFY(last.contains(u"Balans"_s));
        QVERIFY(last.contains(c.balanceText));
        QVERIFY(!pdftest::pdfText(pdf, 2).contains(u"Balans"_s));
    }
};

BEXLORA_TEST(DemoReportFilesTest)
#include "report_files_test.moc"

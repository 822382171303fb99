/*
 * Table-driven check of how a report download is named and whether the result counts as one to
 * open. Each row's format goes through reportFileExtension, the outcome and the fallback stem
 * report_7 go to reportFileNameFromUrl with the address, and reportFileOpens is then asked about
 * the expected name.
 */
#include "shared/widgets/report_download.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class ReportDownloadNameTest : public QObject {
    Q_OBJECT
private slots:
    // The format decides the extension; the address gives at most a stem, made safe.
    void aNameComesFromTheFormatAndAtMostTheStemOfTheAddress_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        const QString base = u"https://files.example.uz/r/"_s;
        // The last segment, 7, has no dot, so it is not taken as a stem and the fallback is used.
        QTest::newRow("no dot") << u"pdf"_s << base + u"7"_s << u"report_7.pdf"_s << true;
        QTest::newRow("no format") << QString() << base + u"7"_s << u"report_7.pdf"_s << true;
        QTest::newRow("runnable") << u"pdf"_s << base + u"report.exe"_s << u"report.pdf"_s << true;
        // The format is matched without its spaces and case, the query is ignored, and only the
        // last suffix goes: a.b.pdf leaves a.b.
        QTest::newRow("workbook, any case") << u" XLSX "_s << base + u"a.b.pdf?x=1.exe"_s << u"a.b.xlsx"_s << true;
        QTest::newRow("encoded separators")
            << u"pdf"_s << base + u"..%2F..%5Cetc%2Fpasswd.pdf"_s << u"etcpasswd.pdf"_s << true;
        // The stem here is nothing but dots, which do not survive, so the fallback steps in.
        QTest::newRow("nothing left") << u"pdf"_s << base + u"...pdf"_s << u"report_7.pdf"_s << true;
        QTest::newRow("windows characters")
            << u"xlsx"_s << base + u"a%3Ab%2A%3F%22%3C%3E%7C%0A.xlsx"_s << u"ab.xlsx"_s << true;
        QTest::newRow("unknown format") << u"exe"_s << base + u"tool.exe"_s << u"tool"_s << false;
        QTest::newRow("unknown, no dot") << u"bat"_s << base + u"run"_s << u"report_7"_s << false;
    }
    void aNameComesFromTheFormatAndAtMostTheStemOfTheAddress() {
        QFETCH(QString, format);
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(bool, opens);
        // An empty format column stands for a report without a format, passed on as nullopt.
        const std::optional<QString> extension =
            reportFileExtension(format.isEmpty() ? std::nullopt : std::optional<QString>(format));
        QCOMPARE(reportFileNameFromUrl(url, u"report_7"_s, extension), name);
        QCOMPARE(reportFileOpens(u"/tmp/"_s + name), opens);
    }
};

BEXLORA_TEST(ReportDownloadNameTest)
#include "report_download_test.moc"

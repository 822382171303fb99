/*
 * Tests the report writes at two levels. The first class scripts the service's answers and checks
 * the request body, the list's page and how often an address is asked for. The second runs the
 * demo service: it creates a report in each format, takes the newest from the list, downloads its
 * file and has other programs read it. That one needs pdftotext and a python3 with openpyxl on the
 * machine.
 */
#include "features/suppliers/supplier_report_writes.h"

#include "core/printer/pdf_test_support.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using supplierstest::Reply;

namespace {
const QString reportWritesCreateRoute = u"api/mobile/suppliers/reports/generate"_s;
const QString reportWritesOneRoute = u"api/mobile/suppliers/reports/{id}"_s;
}  // namespace

class SupplierReportWritesTest : public QObject {
    Q_OBJECT
private slots:
    // Sent in the selected shop with the days as the service reads them; a refusal leaves the
    // page where it was.
    void aReportIsAskedForInTheSelectedShop() {
        supplierstest::Rig rig;
        rig.signIn();
        // Answers are given out in this order: the first create is refused, the second accepted,
        // with the same draft both times.
        rig.service.sequence("POST", reportWritesCreateRoute,
                             {Reply::json(422, Json{{"message", "Davr noto'g'ri"}}), Reply::json(201, Json::object())});
        // The tab's hold on the page, which would be dropped otherwise.
        const Subscription held = rig.container().listen(supplierReportsPageProvider(7), [] {});
        // Away from page 1, so that staying put after the refusal and going back after the success
        // can be told apart.
        rig.container().notifier(supplierReportsPageProvider(7)).setPage(3);
        const SupplierReportDraft draft{.supplierId = 7,
                                        .from = QDate(2026, 3, 5),
                                        .to = QDate(2026, 3, 5),
                                        .type = u"repayment"_s,
                                        .format = u"xlsx"_s,
                                        .currencyId = 2};
        const SupplierReportOutcome refused = rig.run(createSupplierReport(rig.container(), draft)).value();
        QCOMPARE(refused.status, SupplierReportOutcome::Status::refused);
        QCOMPARE(refused.failure->message, u"Davr noto'g'ri"_s);
        QCOMPARE(rig.container().read(supplierReportsPageProvider(7)), 3);
        const SupplierReportOutcome done = rig.run(createSupplierReport(rig.container(), draft)).value();
        QVERIFY(done.done());
        QCOMPARE(rig.container().read(supplierReportsPageProvider(7)), 1);
        // The rig selects no shop, so shop_id goes as 0. The ids are numbers here, unlike the text
        // values of a record's body.
        QCOMPARE(QString::fromStdString(rig.service.lastRequest("POST", reportWritesCreateRoute)->json().dump()),
                 QString::fromStdString(Json{
                     {"supplier_id", 7},
                     {"shop_id", 0},
                     {"from_date", "2026-03-05"},
                     {"to_date", "2026-03-05"},
                     {"type", "repayment"},
                     {"currency_id", 2},
                     {"format", "xlsx"}}.dump()));
    }

    // A known address is used as it is; a missing one is asked for once, and a failed or empty
    // answer gives none.
    void theAddressIsAskedForOnlyWhenMissing() {
        supplierstest::Rig rig;
        rig.signIn();
        rig.service.sequence("GET", reportWritesOneRoute,
                             {Reply::json(200, Json{{"data", {{"id", 4}, {"download_url", "http://127.0.0.1/r.pdf"}}}}),
                              Reply::json(200, Json{{"data", {{"id", 4}, {"download_url", ""}}}}),
                              Reply::json(404, Json{{"message", "Topilmadi"}})});
        // Takes off two layers: the first value() is the run's result, and value_or then turns a
        // missing address into "none" for the comparisons.
        const auto ask = [&rig](std::optional<QString> known) {
            return rig.run(supplierReportDownloadUrl(rig.container(), 4, std::move(known))).value().value_or(u"none"_s);
        };
        QCOMPARE(ask(u"http://127.0.0.1/known.pdf"_s), u"http://127.0.0.1/known.pdf"_s);
        QCOMPARE(rig.service.count("GET", reportWritesOneRoute), 0);
        // A known address that is present but empty still leads to a request, and this takes the
        // first scripted answer.
        QCOMPARE(ask(QString()), u"http://127.0.0.1/r.pdf"_s);
        // The second answer succeeds with an empty download_url; the call after this one gets the
        // 404. Both end as none.
        QCOMPARE(ask(std::nullopt), u"none"_s);
        QCOMPARE(ask(std::nullopt), u"none"_s);
        // Three calls without a known address made three requests, so a failed or empty answer is
        // not followed by another try.
        QCOMPARE(rig.service.count("GET", reportWritesOneRoute), 3);
    }
};

// The demo service's files of a new report, fetched over loopback as the tab fetches them and
// read back by the tools a user would open them with.
class SupplierReportFilesTest : public QObject {
    Q_OBJECT
private slots:
    void theFilesReadInPopplerAndOpenpyxl() {
        supplierstest::Rig rig(true);
        rig.signIn();
        rig.selectShop(1);
        QTemporaryDir dir;
        // Taken from the rig's clock, not the system's, so the period agrees with the time the
        // program under test goes by.
        const QDate from = rig.tc->clock().now().date().addDays(-40);
        const QDate to = rig.tc->clock().now().date();
        for (const QString format : {u"pdf"_s, u"xlsx"_s}) {
            const SupplierReportDraft draft{.supplierId = 1, .from = from, .to = to, .format = format, .currencyId = 1};
            QVERIFY(rig.run(createSupplierReport(rig.container(), draft)).value().done());
            // Creating a report does not hand it back, so it is read off the list, where the
            // newest comes first.
            const Paged<SupplierReport> page = rig.run(rig.repository().reports(1, 1)).value().data();
            QVERIFY(!page.data.isEmpty());
            const SupplierReport newest = page.data.first();
            // In the second round the PDF of the first is on the list too; the format shows that
            // the new report was picked up and not the old one.
            QCOMPARE(newest.format, format);
            const std::optional<QString> url =
                rig.run(supplierReportDownloadUrl(rig.container(), *newest.id, newest.downloadUrl)).value();
            // The list may already carry the address; if not, it is asked for by id. Either way it
            // must lie on loopback before anything is downloaded.
            QVERIFY(url && url->startsWith(u"http://127.0.0.1"_s));
            const QString path = dir.filePath(u"r."_s + format);
            const ApiResult<QString> saved = rig.run(rig.repository().downloadFile(path, *url)).value();
            QVERIFY2(saved.isSuccess(), qPrintable(saved.isSuccess() ? QString() : saved.failure().message));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QString text;
            if (format == u"pdf") {
                QVERIFY(bytes.startsWith("%PDF"));
                // The "-" makes pdftotext write to standard output, where the text is picked up.
                text = pdftest::runPdfTool(u"pdftotext"_s, bytes, {u"{in}"_s, u"-"_s});
            } else {
                QProcess python;
                // The system's python3 is preferred to whichever comes first on the PATH. The
                // script prints each row of the active sheet with its filled cells joined by "|".
                python.start(QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s,
                             {u"-c"_s,
                              u"import sys, openpyxl\n"
                              "for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows("
                              "values_only=True): print('|'.join(str(v) for v in row if v is not None))\n"_s,
                              path});
                // False on a timeout and also when python could not be started; the exit code
                // means something only after this.
                QVERIFY(python.waitForFinished(30'000));
                QCOMPARE(python.exitCode(), 0);
                text = QString::fromUtf8(python.readAllStandardOutput());
            }
            QVERIFY2(text.contains(u"Baraka Savdo"_s), qPrintable(format + u": "_s + text.left(400)));
            // Both ends of the period must appear as ISO dates, such as 2026-03-05, in either
            // format.
            for (const QDate day : {from, to})
                QVERIFY2(text.contains(day.toString(Qt::ISODate)), qPrintable(format + u": "_s + text.left(400)));
        }
    }
};

BEXLORA_TEST(SupplierReportWritesTest)
BEXLORA_TEST(SupplierReportFilesTest)
#include "supplier_report_writes_test.moc"

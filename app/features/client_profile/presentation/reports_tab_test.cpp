/*
 * Runs the reports tab and its dialogs against a fake service and checks what they show and what
 * they send. Each test first sets up the answers, then selects a shop, opens the widget and calls
 * settle() before looking at results; answers have to be in place before the code that asks for
 * them runs. Expected texts are in Uzbek, so they depend on the language the rig starts with.
 * Table-driven cases cover row texts and download names, and the last test also saves screenshots.
 */
#include "features/client_profile/presentation/reports_tab.h"

#include "core/desktop/url_opener.h"
#include "features/client_profile/presentation/client_profile_page.h"
#include "features/client_profile/presentation/profile_page_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/report_download_testing.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "theme/icons.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace {
namespace reporttest {

// A complete, ready PDF report. Fields in extra replace the defaults or add to them, so each test
// names only what matters to it.
Json report(qint64 id, Json extra = Json::object()) {
    Json r{{"id", id},
           {"client_name", "Mirzo Karimov"},
           {"type", "all"},
           {"format", "pdf"},
           {"status", "ready"},
           {"from_date", "2026-11-01"},
           {"to_date", "2026-11-30"},
           {"created_at", "2026-12-01 09:00:00"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) r[it.key()] = it.value();
    return r;
}

// A report whose details answer with itself, and a save dialog that picks a name in dir.
struct DownloadRig : profilepagetest::PageRig, reportdownloadtest::SavedReports {
    // Runs before open(), so the replaced save dialog is in place by the time a download starts.
    DownloadRig() { install(container()); }

    // The same JSON serves as the report at hand and as the service's answer, so loading the
    // details changes nothing on screen. It needs an "id", which goes into the address.
    ReportDetailsDialog* open(const Json& r) {
        answer("GET", u"api/mobile/clients/reports/"_s + QString::number(r["id"].get<qint64>()), Json{{"data", r}});
        selectShop();
        ReportDetailsDialog* d = openReportDetails(window.get(), container(), ClientReport::fromJson(r));
        settle();
        return d;
    }
};

}  // namespace reporttest
}  // namespace

class ReportsTabTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls the function ending in _data first, then runs the test of the same name once
    // for each row.
    void rowsShowTheFormatTheTypeAndTheStatus_data() {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<bool>("pdfIcon");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("chip");
        const QString range = u"01.11.2026 — 30.11.2026"_s;
        const QString created = u"01.12.2026 09:00"_s;
        // Checks that upper case does not matter for the icon.
        QTest::newRow("capital PDF") << QByteArray("{\"format\":\"PDF\",\"status\":\"creating\"}") << true
                                     << QStringList{u"Hammasi bo'yicha"_s, range, u"PDF"_s, created}
                                     << u"Yaratilmoqda"_s;
        // The translated texts win over the raw ones, and the format is upper-cased: "Excel" is
        // expected as "EXCEL". The icon still follows the raw "xlsx".
        QTest::newRow("translated")
            << QByteArray("{\"format\":\"xlsx\",\"translated_format\":\"Excel\",\"translated_type\":\"Umumiy\"}")
            << false << QStringList{u"Umumiy"_s, range, u"EXCEL"_s, created} << u"Tayyor"_s;
        // A status the code does not know is shown as it came.
        QTest::newRow("unknown status") << QByteArray("{\"type\":\"debt\",\"status\":\"queued\"}") << true
                                        << QStringList{u"Chiqim bo'yicha"_s, range, u"PDF"_s, created} << u"queued"_s;
        // With type, status and format all missing, the row falls back to the general word and two
        // dashes, and the icon is not the PDF one.
        QTest::newRow("no status") << QByteArray("{\"type\":null,\"status\":null,\"format\":null}") << false
                                   << QStringList{u"Hisobot"_s, range, u"—"_s, created} << u"—"_s;
    }
    void rowsShowTheFormatTheTypeAndTheStatus() {
        QFETCH(QByteArray, fields);
        QFETCH(bool, pdfIcon);
        QFETCH(QStringList, cells);
        QFETCH(QString, chip);
        Json r = reporttest::report(1);
        const Json extra = Json::parse(fields.toStdString());
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            // A null in the row data removes the field, so the report is parsed as if the service
            // had not sent it.
            if (it.value().is_null())
                r.erase(it.key());
            else
                r[it.key()] = it.value();
        }
        const ColumnRow row = reportRow(ClientReport::fromJson(r));
        QCOMPARE(row.leadIcon == icons::document, pdfIcon);
        QCOMPARE(row.cells, cells);
        QCOMPARE(row.chip.label, chip);
    }

    // Six reports at two to a page make three pages, so the pager has to appear; the click must
    // then ask the service for page 2.
    void theTabPagesThroughTheReports() {
        profilepagetest::PageRig rig;
        rig.answer("GET", u"api/mobile/clients/7/reports"_s,
                   Json{{"data", Json::array({reporttest::report(1), reporttest::report(2)})},
                        {"paginator", {{"current_page", 1}, {"last_page", 3}, {"per_page", 2}, {"total", 6}}}});
        rig.selectShop();
        auto* tab = rig.show(new ReportsTab(rig.container(), profilepagetest::clientId));
        // Keeps checking the model's signals and indexes from here on, so a faulty update during
        // the page change fails the test.
        QAbstractItemModelTester tester(tab->card()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(tab->card()->model()->rowCount(), 2);
        QVERIFY(tab->pagerLine()->isVisibleTo(tab));
        QCOMPARE(tab->pager()->text(), u"1 / 3"_s);
        QTest::mouseClick(tab->pager()->nextButton(), Qt::LeftButton);
        rig.settle();
        // The fake service answers with the same rows for each page, so the proof is in the
        // request and not in the list.
        QCOMPARE(rig.service.lastRequest("GET", u"api/mobile/clients/7/reports"_s)->queryValue(u"page"_s), u"2"_s);
    }

    // Walks one dialog through three attempts: no dates, dates in reverse, then a valid range that
    // is sent.
    void theDatesMustBeInOrder() {
        profilepagetest::PageRig rig;
        rig.answer("POST", u"api/mobile/clients/reports/generate"_s, Json{{"message", "ok"}});
        rig.answer("GET", u"api/mobile/clients/7/reports"_s, Json{{"data", Json::array()}});
        rig.selectShop();
        CreateReportDialog* dialog =
            openCreateReportDialog(rig.window.get(), rig.container(), profilepagetest::clientId);
        rig.settle();
        // Without any date the form asks for the start date first.
        dialog->submit();
        QCOMPARE(dialog->errorLabel()->text(), u"Avval boshlang'ich sanani tanlang"_s);
        dialog->setFrom(QDate(2026, 11, 10));
        // One day before the start, the smallest reversed range.
        dialog->setTo(QDate(2026, 11, 9));
        dialog->submit();
        rig.settle();
        QCOMPARE(dialog->errorLabel()->text(), u"Tugash sanasi boshlang'ich sanadan keyin bo'lishi kerak"_s);
        // Neither refused attempt may reach the service.
        QCOMPARE(rig.count("POST", u"api/mobile/clients/reports/generate"_s), 0);

        dialog->setTo(QDate(2026, 11, 10));  // the same day is a range
        dialog->setFormat(QString());        // a choice of nothing is a PDF
        // Moves off the first page so that the check for page 1 below can show that ordering a
        // report resets it.
        rig.container().notifier(reportsPageProvider(profilepagetest::clientId)).setPage(3);
        dialog->submit();
        rig.settle();
        // Compares the whole body, so an extra or missing field fails as well. The currency was
        // not chosen here: it is the one the dialog started with.
        QCOMPARE(rig.lastBody("POST", u"api/mobile/clients/reports/generate"_s), (Json{{"client_id", 7},
                                                                                       {"shop_id", 5},
                                                                                       {"from_date", "2026-11-10"},
                                                                                       {"to_date", "2026-11-10"},
                                                                                       {"type", "all"},
                                                                                       {"currency_id", 1},
                                                                                       {"format", "pdf"}}));
        // Success closes the dialog, returns the list to page 1 and shows one message.
        QVERIFY(rig.host->dialogs().isEmpty());
        QCOMPARE(rig.container().read(reportsPageProvider(profilepagetest::clientId)), 1);
        QCOMPARE(overlaytest::toastTexts(*rig.host), QStringList{u"Hisobot mavaffaqiyatli yaratildi"_s});
    }

    // Each row pairs a report format with a file name in the address; the saved name may depend on
    // the format only.
    void aDownloadIsNamedByItsFormatWhateverTheAddress_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opened");
        // The address ends in .exe, yet the file is saved and opened as a PDF.
        QTest::newRow("pdf behind .exe") << u"pdf"_s << u"setup.exe"_s << u"report_9.pdf"_s << true;
        QTest::newRow("xlsx without a dot") << u"xlsx"_s << u"file"_s << u"report_9.xlsx"_s << true;
        QTest::newRow("capital PDF") << u"PDF"_s << u"r.pdf"_s << u"report_9.pdf"_s << true;
        // An unknown format gives no extension: the file is still saved, as "report_9", but it is
        // not opened.
        QTest::newRow("unknown format") << u"exe"_s << u"r.exe"_s << u"report_9"_s << false;
    }
    void aDownloadIsNamedByItsFormatWhateverTheAddress() {
        QFETCH(QString, format);
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(bool, opened);
        reporttest::DownloadRig rig;
        // The content type is deliberately general, so it cannot hint at the extension.
        rig.service.reply("GET", u"files/"_s + file,
                          testkit::Reply::text(200, "MZ-or-PDF", "application/octet-stream"));
        // The report carries this address itself, so no further request for one is needed.
        const std::string url = (rig.service.baseUrl() + u"files/"_s + file).toStdString();
        ReportDetailsDialog* dialog =
            rig.open(reporttest::report(9, {{"format", format.toStdString()}, {"download_url", url}}));
        QVERIFY(dialog->downloadButton()->isEnabled());
        dialog->downloadButton()->click();
        rig.settle();
        // Checks the name offered in the save dialog, then the bytes on disk, then whether the
        // file was opened.
        QCOMPARE(rig.suggested, name);
        const QString saved = rig.saveDir.filePath(name);
        QFile written(saved);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("MZ-or-PDF"));
        QCOMPARE(rig.opened, opened ? QList<QUrl>{QUrl::fromLocalFile(saved)} : QList<QUrl>{});
        QCOMPARE(overlaytest::toastTexts(*rig.host), QStringList{u"Fayl saqlandi"_s});
        // The busy state must end, or the button would stay blocked after the first download.
        QVERIFY(!dialog->isDownloading());
    }

    // Status 200 with an empty body is a successful request but not a usable file.
    void anEmptyFileIsReportedAndNotOpened() {
        reporttest::DownloadRig rig;
        rig.service.reply("GET", u"files/r.pdf"_s, testkit::Reply::text(200, "", "application/pdf"));
        // Only this answer holds the address; the report itself is opened with an empty one, which
        // forces the extra request.
        rig.answer("GET", u"api/mobile/clients/reports/9/details"_s,
                   Json{{"data", {{"download_url", (rig.service.baseUrl() + u"files/r.pdf"_s).toStdString()}}}});
        ReportDetailsDialog* dialog = rig.open(reporttest::report(9, {{"download_url", ""}}));
        dialog->downloadButton()->click();
        rig.settle();
        // Exactly one request for the address: an empty string must count as missing.
        QCOMPARE(rig.count("GET", u"api/mobile/clients/reports/9/details"_s), 1);
        QCOMPARE(overlaytest::toastTexts(*rig.host), QStringList{u"Yuklangan fayl bo'sh"_s});
        QVERIFY(rig.opened.isEmpty());
        // After a failed download the user must be able to try again.
        QVERIFY(dialog->downloadButton()->isEnabled());
    }

    // The button follows the loaded status: off while "creating", on once a refresh brings
    // "ready".
    void aReportThatIsNotReadyCannotBeDownloadedUntilARefreshSaysSo() {
        reporttest::DownloadRig rig;
        ReportDetailsDialog* dialog = rig.open(reporttest::report(9, {{"status", "creating"}}));
        QVERIFY(!dialog->downloadButton()->isEnabled());
        QVERIFY(dialog->rows().contains(u"Holati: Yaratilmoqda"_s));
        // Replaces the answer given when the dialog opened, so only the refresh can bring the new
        // status.
        rig.answer("GET", u"api/mobile/clients/reports/9"_s, Json{{"data", reporttest::report(9)}});
        dialog->refreshButton()->click();
        rig.settle();
        QVERIFY(dialog->downloadButton()->isEnabled());
        QVERIFY(dialog->rows().contains(u"Holati: Tayyor"_s));
    }

    // The reports tab, the create dialog refusing a reversed range and one report, each saved
    // for review and checked for what it shows.
    void screenshots() {
        // The three rows differ in status, type and format, so one picture covers several labels
        // and both icons.
        profilepagetest::PageRig rig;
        rig.answer("GET", u"api/mobile/clients/7/reports"_s,
                   Json{{"data", Json::array({reporttest::report(3, {{"status", "creating"}, {"type", "debt"}}),
                                              reporttest::report(2, {{"format", "xlsx"}, {"type", "repayment"}}),
                                              reporttest::report(1, {{"status", "error"}})})},
                        {"paginator", {{"current_page", 1}, {"last_page", 2}, {"per_page", 3}, {"total", 4}}}});
        rig.answer("GET", u"api/mobile/clients/reports/2"_s,
                   Json{{"data", reporttest::report(2, {{"format", "xlsx"}})}});
        rig.selectShop();
        auto* page = rig.show(new ClientProfilePage(rig.container(), profilepagetest::clientId));
        // The reports tab is the second one on the page; the visibility check below confirms it.
        page->tabs()->setCurrentIndex(1);
        rig.settle();
        auto* tab = page->findChild<ReportsTab*>();
        QVERIFY(tab && tab->isVisible());
        QCOMPARE(tab->reports().size(), 3);
        QVERIFY(tab->pagerLine()->isVisible());  // two pages
        testkit::saveScreenshot(rig.window.get(), u"reports_tab"_s);
        // Opened from the page and not the window, so the overlay host has to be found from a
        // nested widget.
        CreateReportDialog* create = openCreateReportDialog(page, rig.container(), profilepagetest::clientId);
        create->setFrom(QDate(2026, 11, 10));
        create->setTo(QDate(2026, 11, 9));
        create->submit();
        rig.settle();
        QVERIFY(create->errorLabel()->isVisible() && !create->errorLabel()->text().isEmpty());
        QCOMPARE(rig.count("POST", u"api/mobile/clients/reports/generate"_s), 0);
        testkit::saveScreenshot(rig.window.get(), u"reports_create"_s);
        // Closes the create dialog so that it does not cover the details in the next picture.
        rig.host->topDialog()->dismiss();
        ReportDetailsDialog* details = openReportDetails(
            page, rig.container(), ClientReport::fromJson(reporttest::report(2, {{"format", "xlsx"}})));
        rig.settle();
        QVERIFY(details->isVisible());
        // Ignores case because the format is shown in capitals, as "XLSX". On failure the rows are
        // printed.
        QVERIFY2(details->rows().join(u'|').contains(u"xlsx"_s, Qt::CaseInsensitive),
                 qPrintable(details->rows().join(u'|')));
        testkit::saveScreenshot(rig.window.get(), u"reports_details"_s);
    }
};

// Registers the class with the test runner. The .moc include has to follow the class, because
// Q_OBJECT is used in a source file here and not in a header.
BEXLORA_TEST(ReportsTabTest)
#include "reports_tab_test.moc"

/*
 * Drives the reports tab, its create dialog and its details dialog by mouse and keyboard against a
 * scripted service, then checks labels, toasts, saved files and the requests that went out. A test
 * builds a rig, fills the rig's shared state, shows the tab and settles after an action before
 * reading what it led to. The list and details handlers read that state when a request arrives, so
 * changing it between two clicks changes the next answer. The create route and the file routes
 * have no standing answer: a test that uses them scripts them first.
 */
#include "features/suppliers/presentation/supplier_reports_tab.h"

#include "features/suppliers/presentation/supplier_report_list_model.h"
#include "features/suppliers/presentation/suppliers_page_test_support.h"
#include "features/suppliers/suppliers_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/report_download_testing.h"
#include "shared/widgets/spinner.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using supplierstest::Reply;

namespace {
namespace reportstabtest {

// The same pattern scripts a route and later looks up its recorded requests, so a count covers the
// pattern and not one id.
const QString listRoute = u"api/mobile/suppliers/{id}/reports"_s;
const QString oneRoute = u"api/mobile/suppliers/reports/{id}"_s;
const QString createRoute = u"api/mobile/suppliers/reports/generate"_s;

// By default a finished PDF report that has no address yet; a test passes in extra just the fields
// it cares about.
Json report(qint64 id, Json extra = Json::object()) {
    Json r{{"id", id},
           {"supplier_name", "Nur Savdo"},
           {"creator_name", "Aziz"},
           {"type", "all"},
           {"format", "pdf"},
           {"status", "ready"},
           {"from_date", "2026-11-01"},
           {"to_date", "2026-11-30"},
           {"download_url", nullptr},
           {"created_at", "2026-12-01T09:00:00"}};
    // Values are replaced whole and new keys are added, so error_message can come in this way. A
    // null in extra is written as null and does not bring the default back: {"status":null} over
    // "ready" leaves a report with a null status.
    for (auto it = extra.begin(); it != extra.end(); ++it) r[it.key()] = it.value();
    return r;
}

// What the scripted service answers from. The defaults give a working service with an empty list
// of a single page.
struct ReportsState {
    Json rows = Json::array();
    int lastPage = 1;
    bool fails = false;
    std::map<qint64, Json> byId;  // what the details answer; the listed row when absent
};

// Supplier 7 in shop 3, the tab in the window, the list and one report scripted, a save dialog
// that takes the proposed name in a temporary folder and an opener that records.
struct TabRig : supplierspagetest::PageRig, reportdownloadtest::SavedReports {
    // The handlers capture a copy of the shared pointer and not the rig: the state member is
    // destroyed before the base classes, and the handlers still hold a valid state then.
    TabRig() : state(std::make_shared<ReportsState>()) {
        // The tests compare Russian interface texts, so the language has to be set before any
        // widget is built.
        l10n::setLanguage(u"ru");
        auto s = state;
        service.handle("GET", listRoute, [s](const testkit::Request& r) {
            // Fails the list alone; the details route goes on answering.
            if (s->fails) return Reply::json(403, Json{{"message", "Сервер недоступен"}});
            // A missing or unreadable page parses to 0 and is raised to 1. The page is echoed as
            // current_page while the rows stay the same: page=2 with lastPage 3 answers "2 of 3"
            // with the same rows.
            const int page = std::max(1, r.queryValue(u"page"_s).toInt());
            return Reply::json(200,
                               Json{{"data", s->rows}, {"meta", {{"current_page", page}, {"last_page", s->lastPage}}}});
        });
        service.handle("GET", oneRoute, [s](const testkit::Request& r) {
            const qint64 id = r.params.value(u"id"_s).toLongLong();
            // An entry in byId wins over the listed row, which lets a test make the details differ
            // from what the list showed.
            if (const auto it = s->byId.find(id); it != s->byId.end())
                return Reply::json(200, Json{{"data", it->second}});
            for (const Json& row : s->rows)
                if (row["id"] == id) return Reply::json(200, Json{{"data", row}});
            // Reached when the id is in neither place, for example after a test has emptied the
            // rows.
            return Reply::json(404, Json{{"message", "Topilmadi"}});
        });
        install(container());
    }
    // The language outlives the rig, so it is set to Uzbek here, whatever it was before the rig.
    ~TabRig() { l10n::setLanguage(u"uz"); }

    // The first load is over when this returns, so rows, lastPage and fails must be set before the
    // call to affect it.
    SupplierReportsTab* showTab() {
        tab = new SupplierReportsTab(container(), 7, window.get());
        window->layout()->addWidget(tab);
        tab->show();
        settle();
        return tab;
    }
    void settle() {
        // Settling on both sides of the zero-length step also finishes the work that the step
        // itself sets going.
        tc->settle();
        tc->advance(0);
        tc->settle();
    }
    OverlayDialog* top() const { return overlaytest::topDialog(*host); }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }
    void clickRow(int row) {
        QListView* list = tab->list();
        // An item view takes its mouse events on the viewport, and visualRect is in viewport
        // coordinates. The row must exist and be laid out, so the tab has to be shown first.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(tab->model()->index(row)).center());
        settle();
    }
    // Looks in the topmost dialog alone: null when nothing is open or when something else, such as
    // a date picker, lies on top.
    SupplierReportDetailsDialog* details() const {
        return top() ? top()->findChild<SupplierReportDetailsDialog*>() : nullptr;
    }
    SupplierCreateReportDialog* createDialog() const {
        return top() ? top()->findChild<SupplierCreateReportDialog*>() : nullptr;
    }
    // The field opened from the keyboard, the day chosen on its calendar and confirmed.
    void pickDay(DateField* field, QDate day) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        settle();
        auto* calendar = top()->findChild<QCalendarWidget*>(u"datePickerCalendar"_s);
        // A failed check in this helper leaves the helper and not the calling test: the test is
        // marked as failed, but its next lines still run.
        QVERIFY(calendar);
        calendar->setSelectedDate(day);
        // A calendar holds its selection within its range, so a day the field does not offer would
        // come back as another day and fail here.
        QCOMPARE(calendar->selectedDate(), day);
        QTest::mouseClick(overlaytest::button(top(), u"datePickerOk"_s), Qt::LeftButton);
        settle();
    }

    std::shared_ptr<ReportsState> state;
    // Null until showTab; the window is its parent and deletes it.
    SupplierReportsTab* tab = nullptr;
};

}  // namespace reportstabtest
}  // namespace

// Each test function, data row and loop case builds its own rig, so toasts, recorded requests and
// scripted answers do not carry over from one to the next.
class SupplierReportsTabTest : public QObject {
    Q_OBJECT
private slots:
    // The status says whether a report can be fetched; the kind's label is the expense one for
    // "debt" and the income one for "repayment".
    void aRowOpensItsDetails_data() {
        // "fields" is JSON laid over the default report, and an empty "why" means that no error
        // text may show.
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("downloads");
        QTest::addColumn<QString>("why");
        // Gives no status, so the default "ready" applies.
        QTest::newRow("ready") << QByteArray(R"({"type":"debt"})") << u"Расход"_s << u"Готов"_s << true << QString();
        QTest::newRow("failed") << QByteArray(R"({"type":"repayment","status":"error","error_message":"Нет данных"})")
                                << u"Приход"_s << u"Ошибка"_s << false << u"Нет данных"_s;
        // An unknown kind and a null status both take the fallback labels, and a report whose
        // status is unknown cannot be downloaded.
        QTest::newRow("no status") << QByteArray(R"({"type":"weekly","status":null})") << u"Все"_s << u"Создаётся"_s
                                   << false << QString();
        QTest::newRow("processing") << QByteArray(R"({"type":null,"status":"processing"})") << u"Все"_s
                                    << u"Создаётся"_s << false << QString();
    }
    void aRowOpensItsDetails() {
        QFETCH(QByteArray, fields);
        QFETCH(QString, kind);
        QFETCH(QString, status);
        QFETCH(bool, downloads);
        QFETCH(QString, why);
        reportstabtest::TabRig rig;
        rig.state->rows = Json::array({reportstabtest::report(9, Json::parse(fields.toStdString()))});
        rig.showTab();
        QCOMPARE(rig.tab->model()->rowCount(), 1);
        QCOMPARE(rig.tab->model()->index(0).data().toString(), kind);
        rig.clickRow(0);
        SupplierReportDetailsDialog* d = rig.details();
        QVERIFY(d);
        // A details row is one string, "label: value"; on failure the joined rows are printed to
        // show what was there instead.
        QVERIFY2(d->rows().contains(u"Статус: "_s + status), qPrintable(d->rows().join(u'|')));
        QVERIFY(d->rows().contains(u"Тип отчёта: "_s + kind));
        QVERIFY(d->rows().contains(u"Поставщик: Nur Savdo"_s));
        QVERIFY(d->rows().contains(u"Создал: Aziz"_s));
        QVERIFY(d->rows().contains(u"Диапазон дат: 01.11.2026 — 30.11.2026"_s));
        QCOMPARE(d->downloadButton()->isEnabled(), downloads);
        // isVisibleTo asks whether the label would show if the dialog did, so the answer does not
        // depend on the dialog's own visibility.
        QCOMPARE(d->errorLabel()->isVisibleTo(d), !why.isEmpty());
        if (!why.isEmpty()) QCOMPARE(d->errorLabel()->text(), why);
        QVERIFY(!d->loadingSpinner()->isVisibleTo(d));
    }

    // Nothing on screen: the error panel, whose retry loads again; with rows on screen a failed
    // reload leaves them.
    void aFailureShowsThePanelOnlyWithNothingOnScreen() {
        reportstabtest::TabRig rig;
        rig.state->fails = true;
        // The rows are in place although the service fails, so the retry has two reports to bring.
        rig.state->rows = Json::array({reportstabtest::report(1), reportstabtest::report(2, {{"format", "xlsx"}})});
        rig.showTab();
        // Attached after the failed first load, it watches the model go from no rows to two and
        // back to none, and reports inconsistent model signals as test failures.
        QAbstractItemModelTester tester(rig.tab->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(rig.tab->body()->page(), AsyncStack::Page::Error);
        QVERIFY(overlaytest::labelTexts(rig.tab->body()->errorView()).contains(u"Сервер недоступен"_s));
        rig.state->fails = false;
        QAbstractButton* retry = overlaytest::button(rig.tab->body()->errorView(), u"Попробовать снова"_s);
        QVERIFY(retry);
        QTest::mouseClick(retry, Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.tab->body()->page(), AsyncStack::Page::Content);
        QCOMPARE(rig.tab->model()->rowCount(), 2);

        rig.state->fails = true;
        QTest::mouseClick(rig.tab->refreshButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.tab->body()->page(), AsyncStack::Page::Content);
        QCOMPARE(rig.tab->model()->rowCount(), 2);
        QVERIFY(!rig.tab->progress()->isVisible());
        // First load, retry and refresh make three. Without this check, a refresh button that sent
        // nothing would pass too, as the rows would stay just the same.
        QVERIFY(rig.service.count("GET", reportstabtest::listRoute) >= 3);

        // A successful empty answer, unlike a failed one, does replace the rows on screen.
        rig.state->fails = false;
        rig.state->rows = Json::array();
        QTest::mouseClick(rig.tab->refreshButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(rig.tab->emptyState()->isVisible());
        QCOMPARE(rig.tab->emptyState()->title(), u"Отчётов нет"_s);
    }

    // The period is checked before anything is sent; one day is a period. A new report brings
    // the list back to its first page, which loads again.
    void creatingChecksThePeriodAndGoesBackToPageOne() {
        reportstabtest::TabRig rig;
        // With more than one page the pager line shows, and the list can be moved off page 1
        // before the report is created.
        rig.state->lastPage = 3;
        rig.state->rows = Json::array({reportstabtest::report(1)});
        rig.service.reply("POST", reportstabtest::createRoute, Reply::json(201, Json{{"message", "ok"}}));
        rig.showTab();
        QVERIFY(rig.tab->pagerLine()->isVisible());
        // Two clicks, each settled, go from page 1 to 2 to 3; the request and the pager text must
        // both say 3.
        QTest::mouseClick(rig.tab->pager()->nextButton(), Qt::LeftButton);
        rig.settle();
        QTest::mouseClick(rig.tab->pager()->nextButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.service.lastRequest("GET", reportstabtest::listRoute)->queryValue(u"page"_s), u"3"_s);
        QCOMPARE(rig.tab->pager()->text(), u"3 / 3"_s);

        // The page's currency is known by then, as on the supplier's page: the shop's, 2.
        const Subscription currency = rig.container().listen(supplierCurrencyIdProvider(7), [] {});
        rig.settle();
        QTest::mouseClick(rig.tab->createButton(), Qt::LeftButton);
        rig.settle();
        SupplierCreateReportDialog* d = rig.createDialog();
        QVERIFY(d);
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        // Read without settling: the check of the period answers within the click itself.
        QCOMPARE(d->errorLabel()->text(), u"Сначала выберите начальную дату"_s);
        // 5 March of the year before the test clock's, so the day is in the past whenever the test
        // runs.
        const QDate fifth(rig.tc->clock().now().date().year() - 1, 3, 5);
        // The to field offers no day before a chosen from date: the to date comes first here.
        rig.pickDay(d->toField(), fifth.addDays(-1));
        rig.pickDay(d->fromField(), fifth);
        // Choosing a later from date leaves the to date alone, so the form now holds 5 March to 4
        // March, the reversed period that the submit must refuse.
        QCOMPARE(d->toField()->value(), fifth.addDays(-1));
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(d->errorLabel()->text(), u"Дата окончания должна быть позже даты начала"_s);
        QCOMPARE(rig.service.count("POST", reportstabtest::createRoute), 0);

        // From and to are now both 5 March, the shortest period that is accepted.
        rig.pickDay(d->toField(), fifth);
        // Index 1 is "debt" among the kinds and "xlsx" among the formats; neither is the first
        // choice, so the body below proves that the clicks counted.
        QTest::mouseClick(d->typeSegments().at(1), Qt::LeftButton);
        QTest::mouseClick(d->formatSegments().at(1), Qt::LeftButton);
        QCOMPARE(d->form().type, u"debt"_s);
        QVERIFY(d->formatSegments().at(1)->isChecked());
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        rig.settle();
        const std::string day = fifth.toString(Qt::ISODate).toStdString();
        // Comparing the whole bodies catches an extra or missing field and a changed type, such as
        // "7" for 7, and a failure prints both.
        QCOMPARE(QString::fromStdString(rig.service.lastRequest("POST", reportstabtest::createRoute)->json().dump()),
                 QString::fromStdString(Json{
                     {"supplier_id", 7},
                     {"shop_id", 3},
                     {"from_date", day},
                     {"to_date", day},
                     {"type", "debt"},
                     {"currency_id", 2},
                     {"format", "xlsx"}}.dump()));
        QVERIFY(!rig.createDialog());
        QCOMPARE(rig.toasts(), QStringList{u"Отчёт успешно создан"_s});
        // The page was 3 before the submit. The stored page, the last request and the pager text
        // are checked apart, as resetting the page alone would not prove that the list loaded
        // again.
        QCOMPARE(rig.container().read(supplierReportsPageProvider(7)), 1);
        QCOMPARE(rig.service.lastRequest("GET", reportstabtest::listRoute)->queryValue(u"page"_s), u"1"_s);
        QCOMPARE(rig.tab->pager()->text(), u"1 / 3"_s);
    }

    // A refusal is shown in the dialog, which keeps what was entered and can be sent again.
    void aRefusedReportKeepsTheForm() {
        reportstabtest::TabRig rig;
        rig.service.reply("POST", reportstabtest::createRoute, Reply::json(422, Json{{"message", "Davr noto'g'ri"}}));
        rig.showTab();
        // Opened directly and not through the tab's button, since this test is about the answer to
        // the submit.
        SupplierCreateReportDialog* d = openSupplierCreateReportDialog(rig.tab, rig.container(), 7);
        rig.settle();
        const QDate day(rig.tc->clock().now().date().year() - 1, 6, 1);
        rig.pickDay(d->fromField(), day);
        rig.pickDay(d->toField(), day.addDays(3));
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.createDialog(), d);
        QCOMPARE(d->errorLabel()->text(), u"Davr noto'g'ri"_s);
        // The form must leave its busy state after a refusal, or the user could not send it again.
        QVERIFY(d->submitButton()->isEnabled() && !d->form().busy);
        QCOMPARE(d->fromField()->value(), day);
        QCOMPARE(d->toField()->value(), day.addDays(3));
        QVERIFY(rig.toasts().isEmpty());
        // The one request is the tab's first load: a refused report must not reload the list.
        QCOMPARE(rig.service.count("GET", reportstabtest::listRoute), 1);
    }

    // Ready without an address: the report is asked for once more before the user hears it is
    // not ready; no save dialog opens.
    void aReadyReportWithoutAnAddressIsAskedOnceMore() {
        reportstabtest::TabRig rig;
        // The default report is "ready" with a null download_url, which is the case under test.
        rig.state->rows = Json::array({reportstabtest::report(9)});
        rig.showTab();
        rig.clickRow(0);
        SupplierReportDetailsDialog* d = rig.details();
        QVERIFY(d && d->downloadButton()->isEnabled());
        // Counted after the details have opened, so requests made by the opening do not blur the
        // one made by the click.
        const int before = rig.service.count("GET", reportstabtest::oneRoute);
        QTest::mouseClick(d->downloadButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.service.count("GET", reportstabtest::oneRoute), before + 1);
        QCOMPARE(rig.toasts(), QStringList{u"Отчёт ещё не готов. Попробуйте чуть позже."_s});
        // The rig records the proposed file name, so an empty one means that the save dialog was
        // never asked.
        QVERIFY(rig.suggested.isEmpty());
        QVERIFY(d->downloadButton()->isEnabled() && !d->isDownloading());
    }

    // The name comes from the report's format, whatever the address ends in, without path
    // characters; only a PDF or a workbook is opened.
    void aDownloadIsNamedByItsFormat() {
        struct Case {
            const char* format;
            QString segment;
            QString name;
            bool opened;
        };
        // With report id 9, "f7" gives supplier_report_9.pdf. "report.exe" on a PDF report becomes
        // report.pdf, and the upper-case "XLSX" counts as xlsx. "..%2F..%2Fbin%2Fsh.pdf" decodes
        // to ../../bin/sh.pdf and is left as binsh.pdf. The format "exe" gets no ending and is
        // saved as "tool" without being opened.
        const Case cases[] = {{"pdf", u"f7"_s, u"supplier_report_9.pdf"_s, true},
                              {"pdf", u"report.exe"_s, u"report.pdf"_s, true},
                              {"XLSX", u"otchet.xlsx"_s, u"otchet.xlsx"_s, true},
                              {"pdf", u"..%2F..%2Fbin%2Fsh.pdf"_s, u"binsh.pdf"_s, true},
                              {"exe", u"tool.exe"_s, u"tool"_s, false}};
        for (const Case& c : cases) {
            reportstabtest::TabRig rig;
            // The content type is a neutral one for all cases, so it cannot be the source of the
            // expected endings.
            rig.service.reply("GET", u"files/{name}"_s, Reply::text(200, "%PDF-or-PK", "application/octet-stream"));
            // The query must not reach the file name: none of the expected names holds "sig".
            const QString url = rig.service.baseUrl() + u"files/"_s + c.segment + u"?sig=1"_s;
            rig.state->rows =
                Json::array({reportstabtest::report(9, {{"format", c.format}, {"download_url", url.toStdString()}})});
            rig.showTab();
            rig.clickRow(0);
            SupplierReportDetailsDialog* d = rig.details();
            QTest::mouseClick(d->downloadButton(), Qt::LeftButton);
            rig.settle();
            // The cases share one test function, so the segment is the failure message that tells
            // which of them broke.
            const QByteArray what = c.segment.toUtf8();
            QVERIFY2(rig.suggested == c.name, what.constData());
            QFile written(rig.saveDir.filePath(c.name));
            QVERIFY2(written.open(QIODevice::ReadOnly) && written.readAll() == "%PDF-or-PK", what.constData());
            const QList<QUrl> expected{QUrl::fromLocalFile(rig.saveDir.filePath(c.name))};
            // Opening is the one step that depends on the format; the file is written and the
            // "saved" toast shown in every case.
            QVERIFY2(rig.opened == (c.opened ? expected : QList<QUrl>{}), what.constData());
            QVERIFY2(rig.toasts() == QStringList{u"Файл сохранён"_s}, what.constData());
            QVERIFY(!d->isDownloading() && d->downloadButton()->isEnabled());
        }
    }

    // An empty file stays where it was saved and is not opened; a failed fetch says why.
    void aDownloadThatBringsNothingIsNotOpened_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("fileStays");
        QTest::newRow("empty") << 200 << u"Загруженный файл пуст"_s << true;
        // An empty toast here means that the wording is left open; the test still wants exactly
        // one toast, and not the one for success.
        QTest::newRow("gone") << 410 << QString() << false;
    }
    void aDownloadThatBringsNothingIsNotOpened() {
        QFETCH(int, status);
        QFETCH(QString, toast);
        QFETCH(bool, fileStays);
        reportstabtest::TabRig rig;
        // The body is empty in both rows, so the status alone separates an empty file from a
        // failed fetch.
        rig.service.reply("GET", u"files/r.pdf"_s, Reply::text(status, "", "application/pdf"));
        const std::string url = (rig.service.baseUrl() + u"files/r.pdf"_s).toStdString();
        // The row has no address; the second look gives one.
        rig.state->rows = Json::array({reportstabtest::report(9)});
        rig.showTab();
        rig.clickRow(0);
        // Set after the details have loaded and before the click, so the address can come only
        // from the request that the download makes.
        rig.state->byId[9] = reportstabtest::report(9, {{"download_url", url}});
        SupplierReportDetailsDialog* d = rig.details();
        QTest::mouseClick(d->downloadButton(), Qt::LeftButton);
        rig.settle();
        // The name is proposed even when the fetch then fails with 410: the save dialog comes
        // before the outcome is known.
        QCOMPARE(rig.suggested, u"r.pdf"_s);
        QCOMPARE(rig.toasts().size(), 1);
        if (!toast.isEmpty()) QCOMPARE(rig.toasts().first(), toast);
        QVERIFY(rig.toasts().first() != u"Файл сохранён"_s);
        QVERIFY(rig.opened.isEmpty());
        // After a failed fetch no file may be left under the chosen name.
        QCOMPARE(QFile::exists(rig.saveDir.filePath(u"r.pdf"_s)), fileStays);
        QVERIFY(d->downloadButton()->isEnabled());
    }

    // A dialog closed while the file comes says nothing afterwards.
    void aClosedDialogSaysNothingMore() {
        reportstabtest::TabRig rig;
        rig.service.reply("GET", u"files/r.pdf"_s, Reply::text(200, "%PDF", "application/pdf"));
        const std::string url = (rig.service.baseUrl() + u"files/r.pdf"_s).toStdString();
        rig.state->rows = Json::array({reportstabtest::report(9, {{"download_url", url}})});
        rig.showTab();
        rig.clickRow(0);
        SupplierReportDetailsDialog* d = rig.details();
        // The dialog may be deleted once it is closed. The QPointer turns null then, while d would
        // dangle and must not be used after the settle.
        const QPointer<SupplierReportDetailsDialog> shown(d);
        QTest::mouseClick(d->downloadButton(), Qt::LeftButton);
        // There is no settle after the click, so the download is still under way when the dialog
        // is closed.
        QVERIFY(d->isDownloading());
        QTest::mouseClick(d->closeButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(!shown || shown->hasClosed());
        // Closing does not cancel the download: the file still arrives, and just the toast and the
        // opening are dropped.
        QVERIFY(QFile::exists(rig.saveDir.filePath(u"r.pdf"_s)));
        QVERIFY(rig.toasts().isEmpty());
        QVERIFY(rig.opened.isEmpty());
    }
};

// The class with its Q_OBJECT lives in this source file, so its generated meta-object code has to
// be included here, after the class definition.
BEXLORA_TEST(SupplierReportsTabTest)
#include "supplier_reports_tab_test.moc"

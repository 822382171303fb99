/*
 * Drives the debtors export and filter dialogs through their real widgets against a scripted
 * service, then checks the requests sent, the toasts shown and the provider state left behind.
 * Each fixture joins a service rig to a host window: replies and overrides are set first, the
 * dialog is spawned, and the test advances the rig until a condition holds. Export cases follow
 * the path from create through status polling and the path chooser to the file on disk. Filter
 * cases compare the dialog's working copy with the query and view held in the container. A last
 * case runs the export against the demo service.
 */
#include "features/debtors/presentation/debtor_dialogs.h"

#include "core/state/spawn.h"
#include "features/debtors/debtors_controller.h"
#include "features/debtors/debtors_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using debtorstest::Reply;

// Lets DebtorSort travel as a QTest data column through addColumn and QFETCH. It has to stand at
// global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(DebtorSort)

namespace {

const QString shopExports = u"api/mobile/shops/3/exports"_s;
// The 17 must match the export_id that the create reply in ExportsUi returns, since the polls are
// counted on this path.
const QString exportSeventeen = u"api/mobile/shops/exports/17"_s;
const QString savedFilter = u"api/mobile/shops/3/client-folder-filter"_s;

// An empty url becomes a JSON null, so a test can express an export that is completed but has no
// link yet.
Json exportStatus(const char* status, const std::string& url = {}) {
    return Json{{"data", {{"status", status}, {"download_url", url.empty() ? Json() : Json(url)}}}};
}

// The rig with a save dialog that answers what the test says and notes what it was offered.
struct ExportsUi {
    ExportsUi() {
        // The override captures this, so the fixture must stay in place while a dialog can still
        // call it. It is set before any dialog opens.
        rig.container().addOverride(exportSavePathProvider.overrideWithValue(
            ExportSavePathChooser([this](QWidget*, QString suggested) -> QCoro::Task<std::optional<QString>> {
                offered.push_back(suggested);
                offeredAtMs = rig.tc->clock().nowMs();
                co_return answer;
            })));
        // One row for each state: 16 is finished, 15 failed with a message, 14 still processing.
        // Tests rely on this order when they address rows 0, 1 and 2.
        rig.service.reply(
            "GET", shopExports,
            Reply::json(200, Json{{"data",
                                   {{{"id", 16}, {"status", "completed"}, {"created_at", "2023-11-10T09:30:00"}},
                                    {{"id", 15}, {"status", "failed"}, {"error_message", "Disk to'ldi"}},
                                    {{"id", 14}, {"status", "processing"}}}}}));
        // The id comes as text here while the list above has numbers; the dialog must accept both.
        rig.service.reply("POST", shopExports, Reply::json(202, Json{{"export_id", "17"}}));
        rig.selectShop();
    }
    ProviderContainer& c() { return rig.container(); }
    OverlayDialog* top() { return overlaytest::topDialog(*window.host); }
    QStringList toasts() { return overlaytest::toastTexts(*window.host); }
    int statusPolls() { return rig.count(exportSeventeen); }
    void open() {
        // Spawned, not awaited, because the task completes only when the dialog closes. The wait
        // ends when the list is visible, and its result is dropped, so a caller that needs the
        // dialog checks top().
        spawn(showExportsDialog(window.page, c()));
        rig.tc->runUntil([this] { return top() && top()->findChild<QListView*>(u"exportsList"_s)->isVisible(); });
    }
    void create() { overlaytest::button(top(), u"createExportButton"_s)->click(); }

    // Members are destroyed in reverse order, so the window goes before the rig whose container
    // its dialogs were given.
    debtorstest::Rig rig;
    widgettest::HostFixture window;
    QTemporaryDir dir;
    // Left unset, it plays the user cancelling the save dialog.
    std::optional<QString> answer;
    QStringList offered;
    // Clock reading at the moment the chooser was called; the suggested file name carries the same
    // number.
    qint64 offeredAtMs = 0;
};

struct FilterUi {
    FilterUi() {
        rig.service.reply("POST", savedFilter, Reply::json(200, Json::object()));
        rig.selectShop();
        // Held for the fixture's life, so both providers keep a listener even when no dialog is
        // open and the tests read them between dialogs.
        keep = rig.container().listen(debtorsQueryProvider, [] {});
        keepView = rig.container().listen(debtorsViewProvider, [] {});
    }
    ProviderContainer& c() { return rig.container(); }
    OverlayDialog* top() { return overlaytest::topDialog(*window.host); }
    OverlayDialog* open() {
        spawn(showDebtorsFilterDialog(window.page, c()));
        rig.tc->settle();
        return top();
    }
    QLineEdit* field(const QString& name) { return top()->findChild<QLineEdit*>(name); }

    debtorstest::Rig rig;
    widgettest::HostFixture window;
    Subscription keep, keepView;
};

}  // namespace

// Each test builds its own fixture, so providers and replies never carry over between cases. The
// language is the state they share, and cleanup puts it back.
class DebtorDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after every data row too. Without it the "ru" row would leave its language set for
    // later tests, which compare Uzbek texts.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void anExportNamedAsTextIsFollowedAndSavedWhereChosen() {
        ExportsUi ui;
        const std::string url = ui.rig.service.baseUrl().toStdString() + "files/clients_17.xlsx";
        // The second reply says completed but has no link, and polling must go on past it. Only
        // the third, with the link, leads to the download.
        ui.rig.service.sequence(
            "GET", exportSeventeen,
            {Reply::json(200, exportStatus("processing")), Reply::json(200, exportStatus("completed")),
             Reply::json(200, exportStatus("completed", url))});
        ui.rig.service.reply("GET", u"files/clients_17.xlsx"_s,
                             Reply::text(200, "PK-workbook", "application/octet-stream"));
        // Chosen without an extension; the file is expected at the same path with .xlsx added.
        ui.answer = ui.dir.filePath(u"mijozlar"_s);
        ui.open();
        QVERIFY(ui.top());
        testkit::saveScreenshot(ui.window.window.get(), u"debtors_exports"_s);
        const qint64 startMs = ui.rig.tc->clock().nowMs();
        ui.create();
        // Checked right after the click with no run of the rig between, so the button must be
        // disabled at once, before the service answers.
        QVERIFY(!overlaytest::button(ui.top(), u"createExportButton"_s)->isEnabled());

        const QString saved = ui.dir.filePath(u"mijozlar.xlsx"_s);
        QVERIFY(ui.rig.tc->runUntil([&] { return ui.toasts().contains(u"Fayl saqlandi: "_s + saved); }));
        QCOMPARE(ui.statusPolls(), 3);
        // Three polls have two gaps between them, so at least 2 * 1000 = 2000 ms must pass on the
        // rig's clock.
        QCOMPARE(ui.rig.tc->clock().nowMs() - startMs >= 2 * exportPollMs, true);
        QCOMPARE(ui.offered, QStringList{u"clients_export_"_s + QString::number(ui.offeredAtMs) + u".xlsx"_s});
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("PK-workbook"));
        // The link is fetched without the Authorization header, even though it lies on the same
        // host as the API.
        const std::optional<testkit::Request> fetched = ui.rig.service.lastRequest("GET", u"files/clients_17.xlsx"_s);
        QVERIFY(fetched && !fetched->hasHeader("Authorization"));
        // The button comes back when the whole flow ends, which may be after the toast, hence a
        // second wait.
        QVERIFY(
            ui.rig.tc->runUntil([&] { return overlaytest::button(ui.top(), u"createExportButton"_s)->isEnabled(); }));
    }

    // The polls column counts requests reaching the service, not rounds of the loop: with a 500
    // each of the 60 rounds makes three requests, so 180 are expected.
    void pollingStopsAtA404OrAfterSixtyRequests_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("polls");
        QTest::addColumn<QString>("toast");
        QTest::newRow("404") << 404 << 1 << u"Eksport topilmadi"_s;
        QTest::newRow("still building") << 200 << exportMaxPolls
                                        << u"Eksport tayyorlash vaqti tugadi. Keyinroq ro'yxatdan yuklab oling."_s;
        // A server error is passing: the loop keeps asking (the client's own GET retries count too).
        QTest::newRow("server error") << 500 << 3 * exportMaxPolls
                                      << u"Eksport tayyorlash vaqti tugadi. Keyinroq ro'yxatdan yuklab oling."_s;
    }
    void pollingStopsAtA404OrAfterSixtyRequests() {
        QFETCH(int, status);
        QFETCH(int, polls);
        QFETCH(QString, toast);
        ExportsUi ui;
        // The 404 and the 500 carry the same message, yet only the 404 row expects it as the
        // toast; the 500 row must end with the timeout text.
        ui.rig.service.reply("GET", exportSeventeen,
                             status == 200 ? Reply::json(200, exportStatus("processing"))
                                           : Reply::json(status, Json{{"message", "Eksport topilmadi"}}));
        ui.open();
        const qint64 startMs = ui.rig.tc->clock().nowMs();
        ui.create();
        QVERIFY(ui.rig.tc->runUntil([&] { return ui.toasts().contains(toast); }));
        QCOMPARE(ui.statusPolls(), polls);
        // Sixty rounds at 1000 ms make at least 60000 ms. A 404 ends the loop on its first answer,
        // so it has no minimum time.
        if (status != 404) QVERIFY(ui.rig.tc->clock().nowMs() - startMs >= exportMaxPolls * exportPollMs);
        QVERIFY(ui.offered.isEmpty());
    }

    void aListedExportDownloadsAgainAndACancelledSaveDoesNothing_data() {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("mouse") << false;
        QTest::newRow("keys") << true;
    }
    void aListedExportDownloadsAgainAndACancelledSaveDoesNothing() {
        QFETCH(bool, byKeys);
        ExportsUi ui;
        const QString sixteen = u"api/mobile/shops/exports/16"_s;
        const std::string url = ui.rig.service.baseUrl().toStdString() + "files/clients_16.xlsx";
        ui.rig.service.reply("GET", sixteen, Reply::json(200, exportStatus("completed", url)));
        ui.open();
        auto* list = ui.top()->findChild<QListView*>(u"exportsList"_s);
        // Checks the model's consistency now and on each later change, and reports a breach as a
        // test failure.
        QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(list->model()->rowCount(), 3);
        // Only the finished row answers a click on its download mark, or Enter on it.
        if (byKeys) QVERIFY(widgettest::tabTo(list));
        // The failed and processing rows go first and must stay silent; row 0, the finished export
        // 16, is the one that leads to an offer.
        for (int row : {1, 2, 0}) {
            // The mouse case clicks 22 pixels in from the row's right edge, at mid height, so
            // moving the download mark breaks it.
            const QRect r = list->visualRect(list->model()->index(row, 0));
            if (byKeys)
                widgettest::keyOnRow(list, row, Qt::Key_Return);
            else
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 22, r.center().y()));
        }
        QVERIFY(ui.rig.tc->runUntil([&] { return ui.offered.size() == 1; }));
        // Lets anything that follows the cancel run before the zero counts below are checked.
        ui.rig.tc->settle();
        // The row asks for the status once to get its link, and the chooser comes before the
        // download: a cancel means the file is never requested. The list count of 1 further down
        // is the load at opening.
        QCOMPARE(ui.rig.count(sixteen), 1);
        QCOMPARE(ui.rig.count(u"files/clients_16.xlsx"_s), 0);
        QVERIFY(ui.toasts().isEmpty());
        QCOMPARE(ui.rig.count(shopExports), 1);
    }

    void savingStoresTheCommittedViewAndAppliesTheWorkingCopy() {
        FilterUi ui;
        ui.c().notifier(debtorsQueryProvider).setFolder(4);
        // These view values are set outside the dialog and must come back in the saved body:
        // sortKey as sort_key, asc as sort_asc, directoryMode as is_contacts_mode.
        DebtorsView committed;
        committed.sortKey = u"amount"_s;
        committed.asc = true;
        committed.directoryMode = true;
        ui.c().notifier(debtorsViewProvider).setView(committed);
        OverlayDialog* dialog = ui.open();
        QVERIFY(dialog);
        // The old and new chips exclude each other, so the second click unchecks the first. The
        // due chip is independent and ends up set together with the new one.
        overlaytest::button(dialog, u"oldDebtorsChip"_s)->click();
        overlaytest::button(dialog, u"newDebtorsChip"_s)->click();
        overlaytest::button(dialog, u"dueDebtsChip"_s)->click();
        QVERIFY(!overlaytest::button(dialog, u"oldDebtorsChip"_s)->isChecked());
        // The field drops the letter as it is typed, so "15x00" leaves "1500".
        QTest::keyClicks(ui.field(u"fromAmount"_s), u"15x00"_s);
        QCOMPARE(ui.field(u"fromAmount"_s)->text(), u"1500"_s);
        overlaytest::button(dialog, u"fromDateButton"_s)->click();
        ui.rig.tc->settle();
        auto* calendar = ui.top()->findChild<QCalendarWidget*>(u"filterCalendar"_s);
        QVERIFY(calendar);
        // Emits the calendar's signal directly instead of hitting a day cell. The pick closes the
        // calendar, and the filter dialog is on top again.
        emit calendar->clicked(QDate(2023, 11, 1));
        QVERIFY(ui.rig.tc->runUntil([&] { return ui.top() == dialog; }));
        QCOMPARE(overlaytest::button(dialog, u"fromDateButton"_s)->text(), u"01.11.2023"_s);
        testkit::saveScreenshot(ui.window.window.get(), u"debtors_filter"_s);

        overlaytest::button(dialog, u"saveFilterButton"_s)->click();
        QVERIFY(ui.rig.tc->runUntil([&] { return !ui.top(); }));
        const std::optional<testkit::Request> sent = ui.rig.service.lastRequest("POST", savedFilter);
        QVERIFY(sent);
        // Compared as text, so key order and value types count: amounts go as strings, and a
        // missing bound as "". The chosen date and the due flag are not in the body; they are only
        // applied locally, as checked below.
        QCOMPARE(
            QString::fromStdString(sent->json().dump()),
            QStringLiteral("{\"folder_id\":4,\"sort_value\":\"Oxirgi qarzdorlar\",\"sort_key\":\"amount\","
                           "\"sort_asc\":true,\"from_amount\":\"1500\",\"to_amount\":\"\",\"is_contacts_mode\":true}"));
        QVERIFY(overlaytest::toastTexts(*ui.window.host).contains(u"So'rov muvofaqqiyatli bajarildi."_s));
        const DebtorsQuery q = ui.c().read(debtorsQueryProvider);
        QCOMPARE(q.sort, DebtorSort::newDebtors);
        QVERIFY(q.dueDebts);
        QCOMPARE(q.fromAmount, std::optional<qint64>(1500));
        QCOMPARE(q.toAmount, std::optional<qint64>());
        QCOMPARE(ui.c().read(debtorsViewProvider).dateFrom, std::optional<QDate>(QDate(2023, 11, 1)));
    }

    // Clearing resets the sort but leaves the search text and the folder, and neither button sends
    // anything to the service.
    void applyTakesEmptyFieldsAsNoBoundAndClearKeepsSearchAndFolder() {
        FilterUi ui;
        ui.c().notifier(debtorsQueryProvider).update([](DebtorsQuery q) {
            q.search = u"Ali"_s;
            q.folderId = 4;
            q.fromAmount = 100;
            q.toAmount = 500;
            q.sort = DebtorSort::oldDebtors;
            return q;
        });
        OverlayDialog* dialog = ui.open();
        QCOMPARE(ui.field(u"toAmount"_s)->text(), u"500"_s);
        ui.field(u"fromAmount"_s)->clear();
        ui.field(u"toAmount"_s)->clear();
        overlaytest::button(dialog, u"applyFilterButton"_s)->click();
        ui.rig.tc->settle();
        DebtorsQuery q = ui.c().read(debtorsQueryProvider);
        // An emptied field must give no value at all, not 0. The sort was not touched in the
        // dialog, so it survives the apply.
        QCOMPARE(q.fromAmount, std::optional<qint64>());
        QCOMPARE(q.toAmount, std::optional<qint64>());
        QCOMPARE(q.sort, DebtorSort::oldDebtors);

        dialog = ui.open();
        overlaytest::button(dialog, u"clearFilterButton"_s)->click();
        ui.rig.tc->settle();
        q = ui.c().read(debtorsQueryProvider);
        QCOMPARE(q.sort, DebtorSort::none);
        QCOMPARE(q.search, u"Ali"_s);
        QCOMPARE(q.folderId, std::optional<qint64>(4));
        QCOMPARE(ui.rig.service.count("POST", savedFilter), 0);
    }

    void aSavedFilterReadsItsSortInTheLanguageInUse_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<DebtorSort>("sort");
        // The service stores the sort as its displayed label. The same Uzbek label is recognised
        // under "uz" but matches nothing under "ru", which gives none.
        QTest::newRow("uz") << u"uz"_s << DebtorSort::newDebtors;
        QTest::newRow("ru") << u"ru"_s << DebtorSort::none;
    }
    void aSavedFilterReadsItsSortInTheLanguageInUse() {
        QFETCH(QString, language);
        QFETCH(DebtorSort, sort);
        l10n::setLanguage(language);
        FilterUi ui;
        ui.rig.service.reply("GET", savedFilter,
                             Reply::json(200, Json{{"data",
                                                    {{"sort_value", "Oxirgi qarzdorlar"},
                                                     {"sort_key", "deadline"},
                                                     {"sort_asc", "yes"},
                                                     {"from_amount", "2000"},
                                                     {"to_amount", ""},
                                                     {"is_contacts_mode", true}}}}));
        // Seeds values to tell overwritten from untouched: the saved to_amount "" must remove the
        // 900, while dueDebts has no field in the saved filter and must stay true.
        ui.c().notifier(debtorsQueryProvider).update([](DebtorsQuery q) {
            q.toAmount = 900;
            q.dueDebts = true;
            return q;
        });
        spawn(applySavedDebtorFilter(ui.window.page, ui.c()));
        // fromAmount starts empty, so its appearance shows that the saved filter has been applied.
        QVERIFY(ui.rig.tc->runUntil([&] { return ui.c().read(debtorsQueryProvider).fromAmount.has_value(); }));
        // No folder is selected here, so the request must carry no query parameters.
        QVERIFY(ui.rig.lastQuery(savedFilter).isEmpty());
        const DebtorsQuery q = ui.c().read(debtorsQueryProvider);
        QCOMPARE(q.sort, sort);
        QCOMPARE(q.fromAmount, std::optional<qint64>(2000));
        QCOMPARE(q.toAmount, std::optional<qint64>());
        QVERIFY(q.dueDebts);
        const DebtorsView v = ui.c().read(debtorsViewProvider);
        QCOMPARE(v.sortKey, u"deadline"_s);
        QCOMPARE(v.asc, false);  // "yes" is no boolean: the view keeps its own
        QVERIFY(v.directoryMode);
    }

    // What ./run.sh shows: the demo service builds the export, and its file is a workbook.
    void theDemoServiceExportIsSavedAsAWorkbook() {
        shoptest::Rig rig(true);
        rig.signIn();
        QTemporaryDir dir;
        // Already ends in .xlsx, and the toast must name it unchanged, so the extension is not
        // added twice.
        const QString chosen = dir.filePath(u"demo.xlsx"_s);
        rig.container().addOverride(exportSavePathProvider.overrideWithValue(
            ExportSavePathChooser([chosen](QWidget*, QString) -> QCoro::Task<std::optional<QString>> {
                co_return std::optional<QString>(chosen);
            })));
        // The shop list has to load first; the selection is then read once to start it, and is
        // checked after settling.
        rig.tc->waitForSettled(userShopsProvider);
        (void)rig.container().read(selectedShopProvider);
        rig.tc->settle();
        QVERIFY(selectedShopId(rig.container().read(selectedShopProvider)));
        widgettest::HostFixture window;
        spawn(showExportsDialog(window.page, rig.container()));
        QVERIFY(rig.tc->runUntil(
            [&] { return overlaytest::button(overlaytest::topDialog(*window.host), u"createExportButton"_s); }));
        overlaytest::button(overlaytest::topDialog(*window.host), u"createExportButton"_s)->click();
        QVERIFY(rig.tc->runUntil(
            [&] { return overlaytest::toastTexts(*window.host).contains(u"Fayl saqlandi: "_s + chosen); }));
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An .xlsx workbook is a ZIP archive, and those start with the bytes "PK".
        QVERIFY(file.readAll().startsWith("PK"));
        // The list must show the new export without reopening the dialog, and this can happen
        // after the toast, so it is waited for.
        QVERIFY(rig.tc->runUntil([&] {
            auto* list = overlaytest::topDialog(*window.host)->findChild<QListView*>(u"exportsList"_s);
            return list->isVisible() && list->model()->rowCount() == 1;
        }));
        testkit::saveScreenshot(window.window.get(), u"debtors_exports_demo"_s);
    }
};

// The .moc include after this is needed because a class with Q_OBJECT is defined in a .cpp file.
BEXLORA_TEST(DebtorDialogsTest)
#include "debtor_dialogs_test.moc"

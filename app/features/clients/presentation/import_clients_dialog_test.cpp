/*
 * Drives the import dialog through its widgets, found by object name, and checks both what it
 * shows and what it sends. Each test builds an ImportUi, which opens the dialog on a rig: one kind
 * reads real files through a demo service, the other gives scripted replies. A test then picks a
 * file, waits for the mapping, changes columns, starts the import and moves the clock forward so
 * that the status is polled. Replies must be scripted before the step that asks for them, since
 * picking a file and pressing start lead straight to requests.
 */
#include "features/clients/presentation/import_clients_dialog.h"

#include "core/desktop/url_opener.h"
#include "core/state/spawn.h"
#include "features/clients/clients_test_support.h"
#include "shared/widgets/app_button.h"
#include "testkit/pump.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableView>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using clientstest::Reply;

namespace {

// The status route keeps its {id} placeholder, so replies and counts go by the pattern and not by
// one upload's number.
const QString importUpload = u"api/mobile/clients/import/upload"_s;
const QString importPreview = u"api/mobile/clients/import/preview"_s;
const QString importStart = u"api/mobile/clients/import/start"_s;
const QString importStatusRoute = u"api/mobile/clients/import/status/{id}"_s;

// The open file dialog of the program, once it shows.
QFileDialog* shownFileDialog() {
    // Stays null when no dialog shows before the wait ends, so callers check the result before
    // they use it.
    QFileDialog* found = nullptr;
    testkit::waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) found = d;
        return found != nullptr;
    });
    return found;
}

// The rig type R chooses between the demo service and scripted replies. The base depends on R,
// which is why its members are reached through this->.
template <class R>
struct ImportUi : clientstest::UiRig<R> {
    using Base = clientstest::UiRig<R>;
    // The overrides go to the base first, so they are in place before the dialog opens. The task
    // ends only when the dialog closes, so it is spawned and not awaited; settling lets the dialog
    // appear before its pointer is taken.
    explicit ImportUi(std::vector<Override> more = {}) : Base(std::move(more)) {
        spawn(showImportClientsDialog(this->host.page, this->container()));
        this->settle();
        d = this->dialog();
    }
    QWidget* view(const char* name) { return d->findChild<QWidget*>(QLatin1StringView(name)); }
    // False both for a widget that does not exist and for one that is hidden, so a test can ask
    // about a step that has not been reached.
    bool showing(const char* name) {
        QWidget* w = view(name);
        return w && w->isVisible();
    }
    // The label must exist in the dialog, as the lookup is used directly; wait with showing()
    // first where the step appears later.
    QString text(const char* name) { return d->findChild<QLabel*>(QLatin1StringView(name))->text(); }
    AppButton* button(const char* name) { return d->findChild<AppButton*>(QLatin1StringView(name)); }
    QComboBox* combo(const char* key) { return d->findChild<QComboBox*>(u"importColumn_"_s + QLatin1StringView(key)); }
    // Item 0 is "—", no column, so item n stands for the file's column n - 1. Qt emits activated
    // only for a user's choice and not for setCurrentIndex, so it is emitted by hand.
    void choose(const char* key, int item) {
        combo(key)->setCurrentIndex(item);
        emit combo(key)->activated(item);
        this->settle();
    }
    // Picks the file through the program's open dialog.
    void pick(const QString& path) {
        button("importPick")->click();
        QFileDialog* files = shownFileDialog();
        QVERIFY(files);
        files->selectFile(path);
        // accept is a protected slot of QFileDialog, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(files, "accept");
        this->settle();
    }
    // Settles first so that a request still on its way is recorded. Gives a null Json when nothing
    // was posted to the path.
    Json lastBody(const QString& path) {
        this->settle();
        const std::optional<testkit::Request> r = this->rig.service.lastRequest("POST", path);
        return r ? r->json() : Json();
    }
    // Settling before counting makes a count of 0 mean that no pending work was about to send a
    // request.
    int count(QByteArrayView method, const QString& path) {
        this->settle();
        return int(this->rig.service.requests(method, path).size());
    }

    // The import dialog as found at the start. It stays the same pointer when a question opens
    // over it, so tests can tell the two apart.
    OverlayDialog* d = nullptr;
};

// Copies the fixture under a new name, which is the one the dialog must then show. The copy lives
// only as long as the caller's temporary directory.
QString importFixture(const QTemporaryDir& dir) {
    const QString to = dir.filePath(u"Mijozlar.xls"_s);
    QFile::copy(QStringLiteral(QT_TESTCASE_SOURCEDIR) + u"/../devserver/demo/client_import_fixtures/clients.xls"_s, to);
    return to;
}

// Upload, preview and start answered by script; the status by the test.
void scriptImport(clientstest::Rig& rig, const Json& suggested, const Json& headers) {
    // suggested maps a field to a zero-based column in headers. The 30 total rows come back in the
    // progress text, as in "0/30", because the scripted status replies carry no total.
    rig.service.reply(
        "POST", importUpload,
        Reply::json(
            200, Json{{"success", true},
                      {"data",
                       {{"upload_id", 31},
                        {"preview", {{"headers", headers}, {"suggested_mappings", suggested}, {"total_rows", 30}}}}}}));
    rig.service.reply(
        "POST", importPreview,
        Reply::json(200, Json{{"success", true}, {"data", {{"rows", {{{"name", "Ali"}}}}, {"existing_clients", 0}}}}));
    // The start is merely acknowledged; how the import ends depends on the replies a test scripts
    // for the status route.
    rig.service.reply("POST", importStart, Reply::json(200, Json{{"success", true}}));
}

// A completed import of 30 rows, of which the given number failed. Failed rows are numbered from
// 2: with 25 errors they are rows 2 to 26, and 5 rows succeed. Keep errors within 0 to 30, or the
// successful count turns negative.
Json statusWithErrors(int errors) {
    Json rowErrors = Json::array();
    for (int i = 0; i < errors; ++i) rowErrors.push_back(Json{{"row", i + 2}, {"message", "Telefon noto'g'ri"}});
    return Json{{"data",
                 {{"status", "completed"},
                  {"processed_rows", 30},
                  {"successful_rows", 30 - errors},
                  {"failed_rows", errors},
                  {"row_errors", rowErrors}}}};
}

// The file object closes on return, so the bytes are flushed before a caller hands the path to the
// dialog.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return f.fileName();
}

}  // namespace

// Each test builds its own rig and dialog, so no requests, replies or toasts carry over from one
// to the next.
class ImportClientsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // The demo service reads the file made by another tool and imports it.
    void aSpreadsheetGoesThroughMappingPreviewAndImport() {
        ImportUi<clientstest::DemoRig> ui;
        // Keeps the client list listened to while the test runs; the last check relies on it being
        // fetched again after the import.
        Subscription keep = ui.container().listen(clientsProvider, [] {});
        QTemporaryDir dir;
        ui.pick(importFixture(dir));
        QVERIFY(ui.runUntil([&] { return ui.showing("importMapping"); }));
        QCOMPARE(ui.text("importFileName"), u"Mijozlar.xls"_s);
        QCOMPARE(ui.text("importTotalRows"), u"Jami qatorlar: 3"_s);
        // Nothing has been chosen yet, so these columns are the service's suggestions.
        QCOMPARE(ui.combo("name")->currentText(), u"Mijoz"_s);
        QCOMPARE(ui.combo("phone")->currentText(), u"Telefon"_s);
        QCOMPARE(ui.combo("repayment_date")->currentText(), u"Muddat"_s);
        QCOMPARE(ui.combo("name")->count(), 7);  // "—" and the file's six headers
        auto* table = ui.d->findChild<QTableView*>(u"importPreviewTable"_s);
        // Attached before the mapping changes, so the model's updates from here on are checked
        // too, and a broken model contract fails the test.
        QAbstractItemModelTester tester(table->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

        // Item 0 takes both fields out of the mapping, leaving name, phone and repayment date.
        ui.choose("debt_amount", 0);
        ui.choose("address", 0);
        QVERIFY(ui.runUntil([&] { return !ui.showing("importPreviewSpinner"); }));
        // Columns are sent as zero-based positions, and unmapped fields are left out instead of
        // being sent as null. The comparison is on text, so the order of the keys counts as well.
        QCOMPARE(ui.lastBody(importPreview)["column_mappings"].dump(),
                 std::string("{\"name\":0,\"phone\":2,\"repayment_date\":5}"));
        QVERIFY(table->isVisible());
        QCOMPARE(table->model()->rowCount(), 3);
        // One table column for each mapped field, so index 2 is the repayment date although it is
        // column 5 in the file.
        QCOMPARE(table->model()->columnCount(), 3);
        QCOMPARE(table->model()->headerData(2, Qt::Horizontal).toString(), u"Qaytarish sanasi"_s);
        QCOMPARE(table->model()->index(0, 0).data().toString(), u"Aziza Karimova"_s);
        QCOMPARE(table->model()->index(0, 2).data().toString(), u"2026-03-01"_s);
        QVERIFY(!ui.showing("importExistingBox"));
        QVERIFY(!testkit::saveScreenshot(ui.host.window.get(), u"import_mapping"_s).isEmpty());

        // Taken before the start, so that only fetches caused by the import can raise it.
        const int lists = ui.rig.service.count("GET", u"api/mobile/clients/search"_s);
        ui.button("importStart")->click();
        QVERIFY(ui.runUntil([&] { return ui.showing("importProgress"); }));
        // The upload id comes from the demo service, so it is read back from the body; the other
        // fields are compared with fixed values, including the two options at their defaults.
        QCOMPARE(ui.lastBody(importStart).dump(),
                 std::string("{\"shop_id\":1,\"upload_id\":") + ui.lastBody(importStart)["upload_id"].dump() +
                     ",\"column_mappings\":{\"name\":0,\"phone\":2,\"repayment_date\":5},"
                     "\"update_existing\":true,\"add_debt_for_existing\":false}");
        QVERIFY(ui.runUntil([&] { return ui.showing("importResult"); }));
        QCOMPARE(ui.text("importResultTitle"), u"Import yakunlandi"_s);
        QCOMPARE(ui.text("importImported"), u"3 ta mijoz import qilindi"_s);
        ui.settle();
        QVERIFY(ui.rig.service.count("GET", u"api/mobile/clients/search"_s) > lists);
    }

    void whatTheServiceCannotReadEndsInItsMessage() {
        ImportUi<clientstest::DemoRig> ui;
        QTemporaryDir dir;
        // The name says xlsx but the content is semicolon-separated text, so it cannot be read as
        // a workbook. The failure comes before any start request.
        ui.pick(writeFile(dir, u"mijozlar.xlsx"_s, "Ism;Telefon\nAli;901234567\n"));
        QVERIFY(ui.runUntil([&] { return ui.showing("importError"); }));
        QCOMPARE(ui.text("importErrorMessage"), u"Faylni jadval sifatida o'qib bo'lmadi"_s);
        QCOMPARE(ui.count("POST", importStart), 0);
        QVERIFY(!testkit::saveScreenshot(ui.host.window.get(), u"import_error"_s).isEmpty());
        // Retrying leads back to the first step, where another file can be picked.
        ui.button("importRetry")->click();
        QVERIFY(ui.showing("importInstructions"));
    }

    void cancellingTheFilePickerSaysSo() {
        ImportUi<clientstest::Rig> ui;
        ui.button("importPick")->click();
        QFileDialog* files = shownFileDialog();
        QVERIFY(files);
        // Rejecting is the same as pressing Cancel: the dialog stays on its first step, the pick
        // button works again and nothing is uploaded.
        files->reject();
        ui.settle();
        QCOMPARE(ui.toasts(), QStringList{u"Fayl tanlanmagan"_s});
        QVERIFY(ui.showing("importInstructions"));
        QVERIFY(ui.button("importPick")->isEnabled());
        QVERIFY(!testkit::saveScreenshot(ui.host.window.get(), u"import_instructions"_s).isEmpty());
        QCOMPARE(ui.count("POST", importUpload), 0);
    }

    void aMissingRequiredColumnStopsPreviewAndStart() {
        ImportUi<clientstest::Rig> ui;
        // Only the name has a suggestion, and the second header is empty. The combo items are
        // therefore "—", "Ism", "#2" and "Tel": a column without a header is shown by its position
        // counted from 1.
        scriptImport(ui.rig, Json{{"name", 0}}, Json{"Ism", "", "Tel"});
        QTemporaryDir dir;
        ui.pick(writeFile(dir, u"a.csv"_s, "x\n"));
        QVERIFY(ui.runUntil([&] { return ui.showing("importMapping"); }));
        QVERIFY(ui.showing("importRequiredMissing"));
        QCOMPARE(ui.text("importRequiredMissing"), u"Ism va telefon ustunini tanlang"_s);
        QVERIFY(!ui.button("importStart")->isEnabled());
        // With a required field unmapped, not even a preview is requested.
        QCOMPARE(ui.count("POST", importPreview), 0);
        QCOMPARE(ui.combo("phone")->itemText(2), u"#2"_s);

        // Item 3 is "Tel", column 2. Both required fields now have a column, which enables the
        // start and sends the first preview.
        ui.choose("phone", 3);
        QVERIFY(ui.button("importStart")->isEnabled());
        QCOMPARE(ui.count("POST", importPreview), 1);
        // The address takes the name's column: the name has none, and nothing is previewed.
        ui.choose("address", 1);
        QCOMPARE(ui.combo("name")->currentText(), u"—"_s);
        QVERIFY(!ui.button("importStart")->isEnabled());
        // The table from the earlier mapping is hidden, as it no longer matches the columns
        // chosen.
        QVERIFY(!ui.d->findChild<QTableView*>(u"importPreviewTable"_s)->isVisible());
        QCOMPARE(ui.count("POST", importPreview), 1);
    }

    // Each row gives the status replies in order, whether the import completes, and the error
    // message expected when it does not.
    void pollingOutlastsAFailedPollAndEndsOnItsOutcome_data() {
        QTest::addColumn<QList<Reply>>("answers");
        QTest::addColumn<bool>("completes");
        QTest::addColumn<QString>("message");
        // Three failures are used up by the first poll and its retries, so the fourth reply
        // answers a later poll. This shows that one poll failing completely does not end the
        // import.
        QTest::newRow("server error, then done")
            << QList<Reply>{Reply::json(502, Json::object()), Reply::json(502, Json::object()),
                            Reply::json(502, Json::object()), Reply::json(200, statusWithErrors(25))}
            << true << QString();
        // The same course with no HTTP answer at all, so a lost connection must be tolerated like
        // a server error.
        QTest::newRow("connection lost, then done")
            << QList<Reply>{Reply::disconnect(), Reply::disconnect(), Reply::disconnect(),
                            Reply::json(200, statusWithErrors(25))}
            << true << QString();
        // A 404 or 403 ends the import at once with the service's own message, unlike the 502
        // above.
        QTest::newRow("unknown import") << QList<Reply>{Reply::json(404, Json{{"message", "Import topilmadi"}})}
                                        << false << u"Import topilmadi"_s;
        QTest::newRow("refused") << QList<Reply>{Reply::json(403, Json{{"message", "Ruxsat yo'q"}})} << false
                                 << u"Ruxsat yo'q"_s;
        // The failure arrives with HTTP 200, so the outcome has to be read from the body. The text
        // of error_details is the one expected, not that of the row error.
        QTest::newRow("an error status") << QList<Reply>{Reply::json(
                                                200, Json{{"data",
                                                           {{"status", "failed"},
                                                            {"error_details", {{"message", "Fayl buzilgan"}}},
                                                            {"row_errors", {{{"row", 3}, {"message", "Ism yo'q"}}}}}}})}
                                         << false << u"Fayl buzilgan"_s;
    }
    void pollingOutlastsAFailedPollAndEndsOnItsOutcome() {
        QFETCH(QList<Reply>, answers);
        QFETCH(bool, completes);
        QFETCH(QString, message);
        ImportUi<clientstest::Rig> ui;
        scriptImport(ui.rig, Json{{"name", 0}, {"phone", 1}}, Json{"Ism", "Tel"});
        ui.rig.service.sequence("GET", importStatusRoute, answers);
        QTemporaryDir dir;
        ui.pick(writeFile(dir, u"a.csv"_s, "x\n"));
        QVERIFY(ui.runUntil([&] { return ui.showing("importMapping"); }));
        ui.button("importStart")->click();
        QVERIFY(ui.runUntil([&] { return ui.showing("importProgress"); }));
        QCOMPARE(ui.text("importProgressText"), u"Qatorlarni qayta ishlash: 0/30"_s);
        // One millisecond short of the first poll, which is due 2000 ms after the start.
        ui.tc().advance(1999);
        QCOMPARE(ui.count("GET", importStatusRoute), 0);
        // The first poll with the client's own retries of a GET.
        ui.tc().advance(1);
        // Gives the retries time to run out at 3500 ms, before a second 2000 ms interval has
        // passed.
        ui.tc().advance(1500);
        ui.settle();
        if (completes) {
            QVERIFY(ui.showing("importProgress"));
            QVERIFY(ui.runUntil([&] { return ui.showing("importResult"); }));
            // Three failed requests and the one that succeeded.
            QCOMPARE(ui.count("GET", importStatusRoute), 4);
            QCOMPARE(ui.text("importResultTitle"), u"Import tugadi, lekin ba'zi qatorlar import qilinmadi"_s);
            QCOMPARE(ui.text("importFailedTitle"), u"25 ta qator import qilinmadi:"_s);
            const QStringList lines = ui.text("importResultErrors").split(u'\n');
            // At most 20 row errors are listed; the other 5 of the 25 are only counted in the line
            // below the list.
            QCOMPARE(lines.size(), 20);
            QCOMPARE(lines.first(), u"• 2-qator: Telefon noto'g'ri"_s);
            QCOMPARE(ui.text("importMoreErrors"), u"Yana 5 ta qatorda xato bor"_s);
            // These 5 are the successful rows, 30 - 25, and not the 5 errors left out of the list.
            QCOMPARE(ui.text("importImported"), u"5 ta mijoz import qilindi"_s);
        } else {
            QVERIFY(ui.runUntil([&] { return ui.showing("importError"); }));
            QCOMPARE(ui.text("importErrorMessage"), message);
        }
        // Nothing is asked once the import has ended.
        const int polls = ui.count("GET", importStatusRoute);
        // Long enough for five more polls, had the timer kept running.
        ui.tc().advance(10'000);
        QCOMPARE(ui.count("GET", importStatusRoute), polls);
    }

    // An import that never ends is asked about sixty times, then left to the service.
    void pollingStopsAfterItsLimit() {
        ImportUi<clientstest::Rig> ui;
        scriptImport(ui.rig, Json{{"name", 0}, {"phone", 1}}, Json{"Ism", "Tel"});
        // The reply repeats without change, so the import never reaches an end of its own.
        ui.rig.service.reply("GET", importStatusRoute,
                             Reply::json(200, Json{{"data", {{"status", "processing"}, {"processed_rows", 3}}}}));
        QTemporaryDir dir;
        ui.pick(writeFile(dir, u"a.csv"_s, "x\n"));
        QVERIFY(ui.runUntil([&] { return ui.showing("importMapping"); }));
        ui.button("importStart")->click();
        QVERIFY(ui.runUntil([&] { return ui.showing("importProgress"); }));
        // Polls fall at 2 s, 4 s and so on up to 120 s, which makes 60.
        ui.tc().advance(60 * 2000);
        QCOMPARE(ui.count("GET", importStatusRoute), 60);
        QVERIFY(ui.showing("importProgress"));
        // The dialog gives up one interval after the last poll, without a 61st request.
        ui.tc().advance(2000);
        QVERIFY(ui.runUntil([&] { return ui.showing("importError"); }));
        QCOMPARE(ui.text("importErrorMessage"),
                 u"Import hali serverda davom etmoqda. Mijozlar ro'yxati keyinroq yangilanadi."_s);
        ui.tc().advance(10'000);
        QCOMPARE(ui.count("GET", importStatusRoute), 60);
    }

    void closingWhileItRunsSaysTheImportGoesOn() {
        ImportUi<clientstest::Rig> ui;
        // The list must be listened to for the refresh on closing to show up as a search request.
        Subscription keep = ui.container().listen(clientsProvider, [] {});
        scriptImport(ui.rig, Json{{"name", 0}, {"phone", 1}}, Json{"Ism", "Tel"});
        ui.rig.service.reply("GET", importStatusRoute,
                             Reply::json(200, Json{{"data", {{"status", "processing"}, {"processed_rows", 12}}}}));
        QTemporaryDir dir;
        ui.pick(writeFile(dir, u"a.csv"_s, "x\n"));
        QVERIFY(ui.runUntil([&] { return ui.showing("importMapping"); }));
        ui.button("importStart")->click();
        ui.tc().advance(2000);
        // 12 is from the status reply and 30 from the upload reply.
        QVERIFY(ui.runUntil([&] { return ui.text("importProgressText").endsWith(u"12/30"_s); }));
        const int lists = ui.rig.count(u"api/mobile/clients/search"_s);

        ui.button("importLeave")->click();
        ui.settle();
        OverlayDialog* question = ui.dialog();
        // Leaving during an import first opens a question over the dialog, so the topmost dialog
        // is now a different one.
        QVERIFY(question && question != ui.d);
        QVERIFY(overlaytest::labelTexts(question).join(u' ').contains(u"serverda davom etadi"_s));
        // "No" keeps the dialog and its polling.
        overlaytest::button(question, u"Bekor qilish"_s) ? overlaytest::button(question, u"Bekor qilish"_s)->click()
                                                         : question->dismiss();
        ui.settle();
        // The import dialog itself is on top again, not a new one in its place.
        QCOMPARE(ui.dialog(), ui.d);
        ui.button("importLeave")->click();
        ui.settle();
        // This time the question is answered with "Yopish", which closes both dialogs.
        overlaytest::button(ui.dialog(), u"Yopish"_s)->click();
        ui.settle();
        QVERIFY(!ui.dialog());
        // Exactly one refresh on closing, so clients imported so far can appear in the list.
        QCOMPARE(ui.rig.count(u"api/mobile/clients/search"_s), lists + 1);
        const int polls = ui.count("GET", importStatusRoute);
        // Closing must also end the polling, or requests would go on for a dialog that is gone.
        ui.tc().advance(10'000);
        QCOMPARE(ui.count("GET", importStatusRoute), polls);
    }

    void theTemplateIsSavedUnderItsFinalNameAfterTheDialogsQuestion() {
        ImportUi<clientstest::Rig> ui;
        QTemporaryDir dir;
        // The target exists already under its full name. Entering just "misol" later must still
        // lead to the question about overwriting it.
        const QString existing = writeFile(dir, u"misol.xlsx"_s, "old");
        QStringList questions;
        // The save dialog asks in a nested loop: answer "No" first, then "Yes".
        struct Answerer : QObject {
            // Points to the test's list, so it must be set before the filter is installed.
            QStringList* seen;
            bool eventFilter(QObject* o, QEvent* e) override {
                auto* box = qobject_cast<QMessageBox*>(o);
                if (box && e->type() == QEvent::Show) {
                    seen->push_back(box->text());
                    const auto answer = seen->size() == 1 ? QMessageBox::No : QMessageBox::Yes;
                    // The box is only being shown here and its nested loop has yet to start.
                    // Queuing the click lets that loop receive it and then end normally.
                    QMetaObject::invokeMethod(
                        box, [box, answer] { box->button(answer)->click(); }, Qt::QueuedConnection);
                }
                // The event is watched, not consumed, so the box still shows as usual.
                return false;
            }
        } answerer;
        answerer.seen = &questions;
        // The box is created inside the save dialog and cannot be reached beforehand, so the
        // filter watches the whole application.
        qApp->installEventFilter(&answerer);

        ui.button("importSaveTemplate")->click();
        QFileDialog* save = shownFileDialog();
        QVERIFY(save);
        QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
        save->setDirectory(dir.path());
        save->selectFile(u"misol"_s);
        // Returns only after the nested question has been answered, so the checks can follow
        // directly.
        QMetaObject::invokeMethod(save, "accept");
        QCOMPARE(questions.size(), 1);
        // The question names the file with its suffix added, so the user agrees to overwrite the
        // file that will really be written.
        QVERIFY(questions.first().contains(u"misol.xlsx"_s));
        QVERIFY(save->isVisible());
        {
            // After "No" the old content is untouched. The inner scope closes this handle before
            // the file is overwritten.
            QFile f(existing);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("old"));
        }
        QMetaObject::invokeMethod(save, "accept");
        qApp->removeEventFilter(&answerer);
        // The toast is waited for because the file is written after the save dialog has been
        // accepted.
        QVERIFY(testkit::waitFor([&] { return !ui.toasts().isEmpty(); }));
        QCOMPARE(ui.toasts(), QStringList{u"Saqlandi: "_s + existing});
        QFile f(existing);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // An xlsx file is a zip archive, which starts with "PK", so the old text has been
        // replaced.
        QVERIFY(f.readAll().startsWith("PK"));
        // The suffix is added once only: no misol.xlsx.xlsx appears beside the file.
        QVERIFY(!QFile::exists(existing + u".xlsx"_s));
    }

    void theExampleOpensInTheBrowserOrSaysItCannot() {
        // Shared with the opener put in the provider, so the test can read the addresses and
        // change the result while the dialog is open.
        auto opened = std::make_shared<QList<QUrl>>();
        auto works = std::make_shared<bool>(true);
        ImportUi<clientstest::Rig> ui({urlOpenerProvider.overrideWith([opened, works](Ref) -> UrlOpener {
            return [opened, works](const QUrl& url) {
                opened->push_back(url);
                return *works;
            };
        })});
        ui.button("importOpenExample")->click();
        // Checked without settling: the opener must be called during the click itself.
        QCOMPARE(opened->size(), 1);
        QVERIFY(opened->first().path().endsWith(u"clients-import.csv"_s));
        QVERIFY(ui.toasts().isEmpty());
        *works = false;
        // The opener now reports failure, and the dialog must turn that into a toast.
        ui.button("importOpenExample")->click();
        ui.settle();
        QCOMPARE(ui.toasts(), QStringList{u"Havolani ochib bo'lmadi"_s});
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in this source
// file and not in a header.
BEXLORA_TEST(ImportClientsDialogTest)
#include "import_clients_dialog_test.moc"

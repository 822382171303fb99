// The clients page and its dialogs as a shop owner sees them at the smallest window and a wide
// one, in both languages: nothing cut, every button reachable. A full page of long names owing in
// two currencies. Screenshots: build/screenshots/clients_fit_*.png.
#include "core/state/spawn.h"
#include "features/clients/clients_test_support.h"
#include "features/clients/presentation/add_client_dialog.h"
#include "features/clients/presentation/clients_page.h"
#include "features/clients/presentation/import_clients_dialog.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "testkit/pump.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

#include <algorithm>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using clientstest::Reply;

namespace {
namespace fittest {

// Thirty rows are a full page, and 356 clients at 30 a page make 12 pages. Page 2 is neither the
// first nor the last, so the pager is visible with its four buttons enabled. Name, phone and both
// debts are long in each row, which puts the columns under pressure at the same time.
Json fullPage() {
    Json rows = Json::array();
    for (int i = 0; i < 30; ++i) {
        const std::string name =
            "Abdurahmonov Muhammadali Shavkatovich " + std::to_string(i + 1) + " (Chilonzor bozori, 3-qator)";
        rows.push_back(
            Json{{"id", 100 + i},
                 {"name", name},
                 {"phone_number", "998901234567"},
                 {"balance", "-125000000.5"},
                 {"balances", Json::array({{{"currency_id", 1}, {"currency_code", "UZS"}, {"balance", "-125000000.5"}},
                                           {{"currency_id", 2}, {"currency_code", "USD"}, {"balance", "-1250.75"}}})}});
    }
    return Json{{"data", rows},
                {"paginator", {{"current_page", 2}, {"last_page", 12}, {"per_page", 30}, {"total", 356}}}};
}

// The import of a file with long column titles: its mapping and preview with clients already in
// the shop, then a result with failed rows.
void scriptLongImport(clientstest::Rig& rig) {
    // Six columns, of which the suggested mapping below uses numbers 0, 1, 3 and 4, counted from
    // zero. Columns 2 and 5 stay unassigned.
    const Json headers{
        "Mijozning to'liq ismi va familiyasi", "Telefon raqami (asosiy)", "Qo'shimcha telefon",
        "Manzil (shahar, tuman, ko'cha)",      "Qarz summasi (so'mda)",   "Qaytarish sanasi (kk.oo.yyyy)"};
    rig.service.reply(
        "POST", u"api/mobile/clients/import/upload"_s,
        Reply::json(200,
                    Json{{"success", true},
                         {"data",
                          {{"upload_id", 31},
                           {"preview",
                            {{"headers", headers},
                             {"suggested_mappings", {{"name", 0}, {"phone", 1}, {"address", 3}, {"debt_amount", 4}}},
                             {"total_rows", 356}}}}}}));
    Json rows = Json::array();
    // Five long rows for the preview; the reply also names 48 clients already in the shop, so the
    // dialog has that to show too.
    for (int i = 0; i < 5; ++i)
        rows.push_back(Json{{"name", "Abdurahmonov Muhammadali Shavkatovich " + std::to_string(i + 1)},
                            {"phone", "+998 90 123 45 67"},
                            {"address", "Toshkent shahri, Chilonzor tumani, 9-kvartal, 14-uy"},
                            {"debt_amount", "125000000.5"}});
    rig.service.reply("POST", u"api/mobile/clients/import/preview"_s,
                      Reply::json(200, Json{{"success", true}, {"data", {{"rows", rows}, {"existing_clients", 48}}}}));
    rig.service.reply("POST", u"api/mobile/clients/import/start"_s, Reply::json(200, Json{{"success", true}}));
    Json errors = Json::array();
    // The 25 errors match failed_rows, and with the 331 successful rows they add up to the 356
    // processed. Their row numbers run from 2 to 26.
    for (int i = 0; i < 25; ++i)
        errors.push_back(Json{
            {"row", i + 2},
            {"message", "Telefon raqami noto'g'ri formatda: +998 bilan boshlanishi va 12 ta raqam bo'lishi kerak"}});
    // The first status answer is already "completed", so one poll is enough to reach the result.
    rig.service.reply("GET", u"api/mobile/clients/import/status/{id}"_s,
                      Reply::json(200, Json{{"data",
                                             {{"status", "completed"},
                                              {"processed_rows", 356},
                                              {"successful_rows", 331},
                                              {"failed_rows", 25},
                                              {"row_errors", errors}}}}));
}

// Picks the file through the program's open dialog, a window of its own.
bool pickFile(const QString& path) {
    // Returns false when no dialog turns up while waiting, so the caller's QVERIFY fails there
    // instead of a later step.
    QFileDialog* files = nullptr;
    testkit::waitFor([&] {
        // The dialog isn't a child of the page's window, so it is looked for among the
        // application's top-level widgets. This finds Qt's own QFileDialog; a native system dialog
        // would not appear in that list.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) files = d;
        return files != nullptr;
    });
    if (!files) return false;
    files->selectFile(path);
    // accept() is protected in QFileDialog, but as a slot it can be called by name.
    QMetaObject::invokeMethod(files, "accept");
    return true;
}

// Builds names such as "clients_fit_page_1024_uz". The height isn't part of the name, so two
// windows of equal width in one language would share a picture.
QString caseName(const QString& what, QSize window, const QString& language) {
    return u"clients_fit_%1_%2_%3"_s.arg(what).arg(window.width()).arg(language);
}

}  // namespace fittest
}  // namespace

class ClientsTextFitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Qt runs this after each data row, also after a failed one, so a row in another language
    // can't leak into the next test.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void thePageFits_data() { testkit::addWindowRows(); }
    void thePageFits() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        clientstest::UiRig<clientstest::Rig> ui;
        // Set before the page is built, so its texts are in this language from the start.
        l10n::setLanguage(language);
        ui.rig.service.reply("GET", u"api/mobile/clients/search"_s, Reply::json(200, fittest::fullPage()));
        ui.host.window->resize(testkit::pageSizeIn(window));
        auto* page = ui.host.setContent(new ClientsPage(ui.container()));
        ui.settle();
        // Waits for the full page of rows, then settles once more so that the layout is measured
        // with the rows in place.
        QVERIFY(ui.runUntil([&] { return page->model()->rowCount() == 30; }));
        ui.settle();
        const QStringList problems = testkit::textFitProblems(page) + testkit::squeezedButtons(page);
        // The screenshot comes before the check on the problems, so a failing case still leaves
        // its picture behind.
        QVERIFY(
            !testkit::saveScreenshot(ui.host.window.get(), fittest::caseName(u"page"_s, window, language)).isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void theDialogsFit_data() { testkit::addWindowRows(); }
    void theDialogsFit() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        clientstest::UiRig<clientstest::Rig> ui({}, window);
        l10n::setLanguage(language);
        QWidget* w = ui.host.page;
        ProviderContainer& c = ui.container();
        // The openers capture the widget and the container by reference, which holds because they
        // run within this function.
        const QList<std::pair<QString, std::function<void()>>> dialogs{
            {u"add"_s, [&] { spawn(showAddClientDialog(w, c)); }},
            {u"import"_s, [&] { spawn(showImportClientsDialog(w, c)); }},
        };
        // Problems are gathered over both dialogs and prefixed with the dialog's name, so one run
        // reports them together instead of stopping at the first.
        QStringList problems;
        for (const auto& [name, open] : dialogs) {
            open();
            ui.settle();
            OverlayDialog* dialog = ui.dialog();
            QVERIFY2(dialog, qPrintable(name));
            // The text check looks at the frame, the button check at the whole dialog.
            for (const QString& p : testkit::textFitProblems(dialog->frame()) + testkit::squeezedButtons(dialog))
                problems << name + u": "_s + p;
            QVERIFY(
                !testkit::saveScreenshot(ui.host.window.get(), fittest::caseName(name, window, language)).isEmpty());
            // Closes whatever is open until no dialog is left, so the next one is measured alone.
            // Settling after each dismissal lets the closing finish before the loop asks again.
            while (OverlayDialog* d = ui.dialog()) {
                d->dismiss();
                ui.settle();
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void theImportStepsFit_data() { testkit::addWindowRows(); }
    void theImportStepsFit() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        clientstest::UiRig<clientstest::Rig> ui({}, window);
        l10n::setLanguage(language);
        // The replies must be ready before the dialog starts to send anything.
        fittest::scriptLongImport(ui.rig);
        spawn(showImportClientsDialog(ui.host.page, ui.container()));
        ui.settle();
        OverlayDialog* dialog = ui.dialog();
        QVERIFY(dialog);
        // Counts a widget that doesn't exist as not shown, so it can be asked about steps the
        // dialog hasn't built yet.
        const auto shown = [&](const char* name) {
            auto* w = dialog->findChild<QWidget*>(QLatin1StringView(name));
            return w && w->isVisible();
        };
        // The directory is deleted with its contents at the end of the test, so it is declared
        // here, where it outlasts the upload.
        QTemporaryDir dir;
        // The long name is part of the test, since the dialog may have to fit it. The content is a
        // single byte: the upload reply is scripted, so the file need not be a real spreadsheet.
        QFile file(dir.filePath(u"Mijozlar ro'yxati 2026 (Chilonzor filiali, dekabr oyi uchun).xlsx"_s));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        file.close();
        dialog->findChild<AppButton*>(u"importPick"_s)->click();
        QVERIFY(fittest::pickFile(file.fileName()));
        // Waits for the preview to finish too, since measuring while its spinner is visible would
        // miss the preview rows.
        QVERIFY(ui.runUntil([&] { return shown("importMapping") && !shown("importPreviewSpinner"); }));
        ui.settle();
        QStringList problems;
        for (const QString& p : testkit::textFitProblems(dialog->frame()) + testkit::squeezedButtons(dialog))
            problems << u"mapping: "_s + p;
        QVERIFY(!testkit::saveScreenshot(ui.host.window.get(), fittest::caseName(u"import_mapping"_s, window, language))
                     .isEmpty());
        dialog->findChild<AppButton*>(u"importStart"_s)->click();
        // The progress step must be visible before the clock moves; otherwise the 2000 ms could
        // pass before the import has begun to wait.
        QVERIFY(ui.runUntil([&] { return shown("importProgress"); }));
        ui.tc().advance(2000);
        QVERIFY(ui.runUntil([&] { return shown("importResult"); }));
        ui.settle();
        // Adds to the problems of the mapping step, so the final check covers both steps and runs
        // after both pictures are saved.
        for (const QString& p : testkit::textFitProblems(dialog->frame()) + testkit::squeezedButtons(dialog))
            problems << u"result: "_s + p;
        QVERIFY(!testkit::saveScreenshot(ui.host.window.get(), fittest::caseName(u"import_result"_s, window, language))
                     .isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(ClientsTextFitTest)
#include "clients_text_fit_test.moc"

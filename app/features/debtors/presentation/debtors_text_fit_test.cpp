// The debtors home and its dialogs as a shop owner sees them at the smallest window and a wide
// one, in both languages: nothing cut, every button reachable. A full list of long names, debts in
// two currencies and several folders. Screenshots: build/screenshots/debtors_fit_*.png.
#include "core/state/spawn.h"
#include "features/debtors/debtors_controller.h"
#include "features/debtors/presentation/client_qr.h"
#include "features/debtors/presentation/debtor_dialogs.h"
#include "features/debtors/presentation/debtors_page.h"
#include "features/debtors/presentation/debtors_page_test_support.h"
#include "features/debtors/presentation/folder_widgets.h"
#include "features/debtors/presentation/home_tabs_page.h"
#include "shared/l10n/l10n.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>

#include <algorithm>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using debtorstest::Reply;

namespace {
namespace fittest {

// Amounts are text, as in debtorJson(), and a debt is passed as a negative one. The instalment
// part stays "0" in each currency; fullPage() sets it on the client's row instead.
Json balance(qint64 id, const char* code, const char* amount) {
    return Json{{"currency_id", id}, {"currency_code", code}, {"balance", amount}, {"installment_balance", "0"}};
}

// Twenty clients with long names, each owing in two currencies, one with an open instalment.
Json fullPage() {
    Json rows = Json::array();
    // The ids run from 100 to 119, and the folder dialogs below name clients 100 to 102 out of
    // them.
    for (int i = 0; i < 20; ++i) {
        const std::string name =
            "Abdurahmonov Muhammadali Shavkatovich " + std::to_string(i + 1) + " (Chilonzor bozori)";
        Json row = debtorspagetest::debtorJson(100 + i, name.c_str(), "+998 90 123 45 67", "-125000000.5");
        row["balances"] = Json::array({balance(1, "UZS", "-125000000.5"), balance(2, "USD", "-1250.75")});
        // Only the third client, id 102, has an instalment, so rows with and without one are
        // measured in the same list.
        row["installment_balance"] = i == 2 ? "-3500000" : "0";
        row["nearest_deadline"] = "2026-12-20 00:00:00";
        row["end_action_date"] = "2026-12-10 10:00:00";
        rows.push_back(row);
    }
    // The numbers agree with each other: 134 clients at 20 a page make 7 pages, the last of them
    // with 14.
    return debtorspagetest::pageJson(rows, 1, 7, 134);
}

// The sort order repeats the id, so folders given in ascending ids are also in their sorted order.
Json folder(qint64 id, const char* name, const char* icon, qint64 count) {
    return Json{{"id", id},           {"name", name},     {"icon", icon},
                {"color", "#2E90FA"}, {"sort_order", id}, {"clients_count", count}};
}

// Registers the replies but chooses no shop: the caller runs selectShop() afterwards, so that its
// requests find these answers.
void fullShop(debtorspagetest::PageRig& r) {
    r.rig.shopInfo(
        3, Json{{"id", 3}, {"currency_id", 1}, {"enabled_currency_ids", {1, 2}}, {"show_multi_balance_in_list", true}});
    r.rig.service.reply("GET", u"api/mobile/currencies"_s,
                        Reply::json(200, Json{{"data", {{{"id", 1}, {"code", "UZS"}}, {{"id", 2}, {"code", "USD"}}}}}));
    // Each currency has a long amount with a fraction, which makes the total card's text about as
    // wide as it is meant to get here.
    r.rig.service.handle("GET", u"api/mobile/shops/{shop}/debts"_s, [](const devserver::Request& q) {
        const bool dollars = q.queryValue(u"currency_id"_s) == u"2"_s;
        return Reply::json(200, Json{{"total_amount", dollars ? "167600.5" : "16750000000.75"},
                                     {"currency_code", dollars ? "USD" : "UZS"}});
    });
    r.debtors(fullPage());
    r.directory(fullPage()["data"]);
    r.rig.service.reply("GET", u"api/mobile/shops/{shop}/client-folders"_s,
                        Reply::json(200, Json{{"data",
                                               {folder(3, "Doimiy mijozlar", "⭐", 120), folder(4, "VIP", "💎", 3),
                                                folder(5, "Qarzdorlar (muddati o'tgan)", "", 47),
                                                folder(6, "Ulgurji xaridorlar va do'konlar", "🏪", 18)}}}));
    // One export for each of three states. The failed one carries a long message, and two of the
    // three have no creation time, so the dialog is measured with that gap too.
    r.rig.service.reply(
        "GET", u"api/mobile/shops/3/exports"_s,
        Reply::json(200,
                    Json{{"data",
                          {{{"id", 16}, {"status", "completed"}, {"created_at", "2026-11-10T09:30:00"}},
                           {{"id", 15},
                            {"status", "failed"},
                            {"error_message", "Disk to'ldi: eksport faylini saqlab bo'lmadi, keyinroq urinib ko'ring"}},
                           {{"id", 14}, {"status", "processing"}}}}}));
}

// Example: "recent" in a window 1280 wide in "ru" gives debtors_fit_recent_1280_ru. The height is
// left out, so rows that differ in nothing else would write over each other's picture.
QString caseName(const QString& what, QSize window, const QString& language) {
    return u"debtors_fit_%1_%2_%3"_s.arg(what).arg(window.width()).arg(language);
}

}  // namespace fittest
}  // namespace

class DebtorsTextFitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Qt Test runs this after every row, a failed one included, so a row that stops early in
    // another language doesn't pass it on.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The home with the recent list, then the A-Z directory, in the space the shell leaves it.
    void theHomeFits_data() { testkit::addWindowRows(); }
    // Problems of both modes are gathered and judged only at the end, so one run reports them all
    // and still leaves both screenshots.
    void theHomeFits() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        debtorspagetest::PageRig r;  // starts in Uzbek
        // Has to come after the rig, which would otherwise put the language back to Uzbek.
        l10n::setLanguage(language);
        fittest::fullShop(r);
        r.rig.selectShop();
        // The home gets only the part of the window that the shell leaves to a page; the dialogs
        // below lie over the whole window and use its full size.
        r.host.window->resize(testkit::pageSizeIn(window));
        auto* home = r.open<HomeTabsPage>();
        QVERIFY(r.until([&] { return !home->findChild<TotalDebtCard*>()->amountText().isEmpty(); }));
        r.settle();
        // Makes sure both currencies are on the card before anything is measured: a card still
        // short of one would fit too easily.
        QCOMPARE(home->findChild<TotalDebtCard*>()->amountText(), u"16 750 000 000.75 UZS  \u00b7  167 600.5 USD"_s);
        QStringList problems;
        for (const QString& p : testkit::textFitProblems(home) + testkit::squeezedButtons(home))
            problems << u"recent: "_s + p;
        QVERIFY(
            !testkit::saveScreenshot(r.host.window.get(), fittest::caseName(u"recent"_s, window, language)).isEmpty());
        r.container().notifier(debtorsViewProvider).toggleDirectory();
        r.settle();
        for (const QString& p : testkit::textFitProblems(home) + testkit::squeezedButtons(home))
            problems << u"directory: "_s + p;
        QVERIFY(!testkit::saveScreenshot(r.host.window.get(), fittest::caseName(u"directory"_s, window, language))
                     .isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // Every dialog of the home, opened over a window of the row's size.
    void theDialogsFit_data() { testkit::addWindowRows(); }
    // Opens the dialogs one at a time over the same page, measures and photographs each, and
    // closes it before the next. As with the home, text problems are collected under the dialog's
    // name and reported together.
    void theDialogsFit() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        debtorspagetest::PageRig r;  // starts in Uzbek
        l10n::setLanguage(language);
        fittest::fullShop(r);
        r.rig.selectShop();
        r.host.window->resize(window);
        // Not used by name again, but it has to live to the end of the test: it keeps a listener
        // on the folders while the dialogs come and go.
        Subscription keepFolders = r.container().listen(clientFoldersProvider, [] {});
        r.rig.tc->waitForSettled(clientFoldersProvider);
        QWidget* w = r.host.page;
        ProviderContainer& c = r.container();
        // A failed load turns into an empty list, which the next check stops at. The edit dialog
        // takes folders[2], so fullShop() must give at least three; it gives four.
        const QList<ClientFolder> folders = c.read(clientFoldersProvider).valueOr({});
        QVERIFY(!folders.isEmpty());
        // The lambdas hold the locals by reference and run within this function. spawn() comes
        // back while the dialog is still open, which is what lets the loop measure it.
        const QList<std::pair<QString, std::function<void()>>> dialogs{
            {u"filter"_s, [&] { spawn(showDebtorsFilterDialog(w, c)); }},
            {u"exports"_s, [&] { spawn(showExportsDialog(w, c)); }},
            {u"qr"_s, [&] { spawn(showEnterQrDialog(w, c)); }},
            {u"folder_new"_s, [&] { spawn(showFolderDialog(w, c)); }},
            {u"folder_edit"_s, [&] { spawn(showFolderDialog(w, c, folders[2])); }},
            {u"folder_order"_s, [&] { spawn(showReorderFoldersDialog(w, c, folders)); }},
            {u"folder_add"_s,
             [&] { spawn(showAddToFolderDialog(w, c, 102, u"Abdurahmonov Muhammadali Shavkatovich (Chilonzor)"_s)); }},
            {u"folder_assign"_s,
             [&] {
                 spawn(showAssignClientsToFolderDialog(w, c, {100, 101, 102}));
             }},
        };
        QStringList problems;
        for (const auto& [name, open] : dialogs) {
            open();
            r.settle();
            OverlayDialog* dialog = overlaytest::topDialog(*r.host.host);
            // Checked by name, since a dialog that failed to open would otherwise be a null
            // pointer in the lines after.
            QVERIFY2(dialog, qPrintable(name));
            for (const QString& p : testkit::textFitProblems(dialog->frame()) + testkit::squeezedButtons(dialog))
                problems << name + u": "_s + p;
            QVERIFY(!testkit::saveScreenshot(r.host.window.get(), fittest::caseName(name, window, language)).isEmpty());
            // Closes whatever is open, one layer at a time, so that the next topDialog() can only
            // be the next entry's. The settle() lets each closing finish before the top is asked
            // for again.
            while (OverlayDialog* d = overlaytest::topDialog(*r.host.host)) {
                d->dismiss();
                r.settle();
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(DebtorsTextFitTest)
#include "debtors_text_fit_test.moc"

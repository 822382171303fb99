// The client page and every dialog it opens as a shop owner sees them at the smallest window and
// a wide one, in both languages: nothing cut, every button reachable. The client has a long name,
// two currencies and a full history. Screenshots: build/screenshots/client_profile_fit_*.png.
#include "core/state/spawn.h"
#include "devserver/demo/map_tiles.h"
#include "features/client_profile/presentation/client_limit_dialog.h"
#include "features/client_profile/presentation/client_location_dialog.h"
#include "features/client_profile/presentation/client_orders_section.h"
#include "features/client_profile/presentation/client_profile_page.h"
#include "features/client_profile/presentation/client_qr_dialog.h"
#include "features/client_profile/presentation/client_settings_dialog.h"
#include "features/client_profile/presentation/debt_settings_dialog.h"
#include "features/client_profile/presentation/edit_client_dialog.h"
#include "features/client_profile/presentation/history_tab.h"
#include "features/client_profile/presentation/profile_page_test_support.h"
#include "features/client_profile/presentation/reports_tab.h"
#include "features/client_profile/presentation/send_sms_dialog.h"
#include "features/client_profile/presentation/sms_tab.h"
#include "features/client_profile/presentation/transaction_details_dialog.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/slippy_map.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
namespace fittest {

// Kept as plain C strings because they go straight into Json; the dialogs that want a QString
// convert them with fromUtf8. Both texts are long on purpose: shortening them would let a layout
// pass that cuts real names and messages.
const char* const longName = "Abdurahmonov Muhammadali Shavkatovich (Chilonzor bozori, 3-qator)";
const char* const longText =
    "Hurmatli Abdurahmonov Muhammadali, sizning qarzingiz 125 000 000.5 UZS va 1 250.75 USD. "
    "Iltimos, 30.12.2026 gacha to'lang.";

// One report as the server sends it. The same shape serves the list, the answer for a single
// report and the ClientReport handed directly to the details dialog, so the three cannot drift
// apart.
Json report(qint64 id, const char* type, const char* format, const char* status) {
    return Json{{"id", id},
                {"client_name", longName},
                {"type", type},
                {"format", format},
                {"status", status},
                {"from_date", "2026-01-01"},
                {"to_date", "2026-11-30"},
                {"created_at", "2026-12-01 09:00:00"}};
}

// Wraps rows as the first of three pages, so a list that loads in pages has more to come. The
// total is three times the rows given: three reports give 9, four SMS actions give 12.
Json paged(Json rows) {
    // Read before the rows are moved into the answer; afterwards the size would be that of a
    // moved-from value.
    const auto total = rows.size();
    return Json{{"data", std::move(rows)},
                {"paginator", {{"current_page", 1}, {"last_page", 3}, {"per_page", 20}, {"total", total * 3}}}};
}

// A client with a long name owing in two currencies, with a full page of history.
void longLedger(profilepagetest::PageRig& rig) {
    // The two ids are the ones named in enabled_currency_ids below. There {1, 2} becomes a JSON
    // array because its elements are numbers; a braced list of pairs that start with a string
    // would become an object, which is why the lists of objects are written with Json::array.
    rig.answer("GET", u"api/mobile/currencies"_s,
               Json{{"data", Json::array({{{"id", 1}, {"code", "UZS"}}, {{"id", 2}, {"code", "USD"}}})}});
    rig.client(Json{{"name", longName},
                    {"shop", {{"name", "Baraka do'koni"}}},
                    {"address", "Toshkent shahri, Chilonzor tumani, 9-kvartal, 14-uy, 52-xonadon"},
                    {"sending_sms", true},
                    {"enabled_currency_ids", {1, 2}},
                    {"share_url", "https://bexlora.uz/s/7"},
                    {"latitude", 41.311081},
                    {"longitude", 69.240562},
                    {"debt_limits", Json::array({{{"currency_id", 1}, {"amount", 10000000}}})}});
    Json rows = Json::array();
    // Every third row is a repayment: i = 0, 3, 6 and 9, which makes four repayments and eight
    // debts. The ids run from 40 to 51, and id 41 (i = 1) is a debt, as the details answer below
    // needs.
    for (int i = 0; i < 12; ++i) {
        Json row =
            profilepagetest::historyRow(i % 3 ? "debt" : "repayment", 40 + i, "12500000.75", "2026-12-10 10:00:00");
        row["description"] = "Un 50 kg, shakar 10 kg, yog' 5 litr, guruch 25 kg va boshqa mahsulotlar";
        rows.push_back(row);
    }
    rig.history(rows, 3);
    // The figures fit together: 124999999.5 − 250000000 = −125000000.5. The half and the nine
    // digits make the amounts about as wide as the card has to bear, and the debt is far above the
    // limit of 10000000.
    rig.summary("-125000000.5", "250000000", "124999999.5");
    // Answers the details dialog for the debt that openDebt() describes; the id in the path and
    // the debtId there have to match.
    rig.answer("GET", u"api/mobile/debts/41"_s,
               Json{{"data",
                     {{"amount", "-12500000.75"},
                      {"date", "2026-12-10 10:00:00"},
                      {"deadline", "2026-12-30 00:00:00"},
                      {"description", "Un 50 kg, shakar 10 kg, yog' 5 litr, guruch 25 kg va boshqa mahsulotlar"},
                      {"client_id", {{"name", longName}, {"phone", "998901234567"}}},
                      {"currency", {{"code", "UZS"}}},
                      {"created_by", {{"name", "Aziz Rahimov"}}},
                      {"sms_status", "delivered"},
                      {"is_cancelled", false}}}});
    // Fills the SMS preview of the dialogs that ask for one, so its lines are measured as well.
    // Without a text the preview would take less room and hide a problem.
    rig.answer("POST", u"api/mobile/sms/pre-calculate"_s,
               Json{{"data",
                     {{"sms_disabled", false},
                      {"preview_text", "Hurmatli mijoz, sizning qarzingiz 125 000 000.5 UZS. Iltimos, to'lang."},
                      {"sms_limit", 1},
                      {"char_count", 71}}}});
    // One report of each status used here, ready, processing and failed, so the differing labels
    // and buttons of the rows are all measured in one pass.
    rig.answer("GET", u"api/mobile/clients/7/reports"_s,
               paged(Json::array({report(3, "all", "pdf", "ready"), report(2, "debt", "xlsx", "processing"),
                                  report(1, "repayment", "pdf", "failed")})));
    // The ready report can also be asked for by its own id and must then be the same as in the
    // list.
    rig.answer("GET", u"api/mobile/clients/reports/3"_s, Json{{"data", report(3, "all", "pdf", "ready")}});
    Json actions = Json::array();
    // One action for each status, with the long message as its content. The id is taken from the
    // size before the row is added, which gives 1, 2, 3 and 4.
    for (const char* status : {"sent", "pending", "failed", "cancelled"})
        actions.push_back(Json{{"id", actions.size() + 1},
                               {"created_at", "2026-12-10 10:00:00"},
                               {"type", "debt_deadline_soon"},
                               {"title", "Qarz muddati yaqinlashmoqda (eslatma)"},
                               {"content", longText},
                               {"status", status}});
    rig.answer("GET", u"api/mobile/sms/client/7/actions"_s, paged(actions));
    // The second template needs a debt and a number of days, while the first needs neither, so the
    // list holds both kinds.
    rig.answer("GET", u"api/mobile/sms/templates"_s,
               Json{{"data", Json::array({{{"type", "current_balance"}, {"title", "Hozirgi hisob"}},
                                          {{"type", "debt_deadline_soon"},
                                           {"title", "Qarz muddati yaqinlashmoqda (eslatma)"},
                                           {"requires_debt_selection", true},
                                           {"requires_days_input", true}}})}});
    // The preview of a chosen template returns the long message, which has to wrap inside the send
    // dialog.
    rig.answer("POST", u"api/mobile/sms/client/7/preview"_s, Json{{"data", {{"preview", longText}}}});
    rig.answer("GET", u"api/mobile/clients/7/telegram-history"_s,
               Json{{"data", Json::array({{{"template_type", "debt"},
                                           {"status", "SENT"},
                                           {"content", longText},
                                           {"created_at", "2026-12-10 10:00:00"}}})}});
    // The order carries a total in two currencies and two items with long names and units, so its
    // card has to find room for several amounts and lines.
    rig.answer(
        "GET", u"api/mobile/shops/5/user-orders/incoming"_s,
        Json{{"data",
              Json::array(
                  {{{"id", 12},
                    {"status", "pending"},
                    {"total", 12500000.75},
                    {"currency_code", "UZS"},
                    {"totals", Json::array({{{"total", 12500000.75}, {"currency_code", "UZS"}},
                                            {{"total", 1250.75}, {"currency_code", "USD"}}})},
                    {"created_at", "2026-12-10 10:00:00"},
                    {"items",
                     Json::array(
                         {{{"name", "Un oliy nav (Qozog'iston) 50 kg"}, {"quantity", 20}, {"unit_name", "qop"}},
                          {{"name", "Kungaboqar yog'i 5 litr"}, {"quantity", 12}, {"unit_name", "dona"}}})}}})}});
    // Serves the map from the rig's own service, so the location dialog draws real pictures
    // without the network and looks the same on each run. The names in braces arrive as
    // parameters; a place for which no picture is made is answered with 404.
    rig.service.handle("GET", u"tiles/{z}/{x}/{y}"_s, [](const testkit::Request& r) {
        const QByteArray png = devserver::demoMapTile(r.params.value(u"z"_s).toInt(), r.params.value(u"x"_s).toInt(),
                                                      r.params.value(u"y"_s).toInt());
        return png.isEmpty() ? testkit::Reply::empty(404) : testkit::Reply::text(200, png, "image/png");
    });
    // Points the map at the handler above. longLedger runs before the page or a dialog is created,
    // so the map finds this address when it is first built.
    rig.container().addOverride(mapTileSettingsProvider.overrideWithValue(
        MapTileSettings{rig.service.baseUrl() + u"tiles/{z}/{x}/{y}"_s, "Bexlora/test"}));
}

// The history row that the details dialog is opened with. It holds only the key fields; the long
// description, names and dates come from the answer for debt 41.
HistoryItem openDebt() {
    HistoryItem item;
    item.type = u"debt"_s;
    item.debtId = 41;
    item.amount = u"12500000.75"_s;
    item.currencyCode = u"UZS"_s;
    return item;
}

// Builds the screenshot's name, for example client_profile_fit_qr_1024_uz for "qr", a window 1024
// wide and "uz". The height is left out, so two windows of the same width would overwrite each
// other's pictures. The first part must not contain % markers, because the later arg() calls would
// fill them.
QString caseName(const QString& what, QSize window, const QString& language) {
    return u"client_profile_fit_%1_%2_%3"_s.arg(what).arg(window.width()).arg(language);
}

}  // namespace fittest
}  // namespace

// Both tests run once per row of window size and language. They gather the problems they find in a
// list and fail at the end, so one run names everything that does not fit and not just the first
// case.
class ClientProfileTextFitTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first row, ahead of any widget.
    void initTestCase() { widgettest::prepareApplication(); }
    // Qt calls this after each row, also when a check ended the row early. The language is shared
    // by the whole process, so a row in the other language must not leave it behind.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Each tab of the page in the space the shell leaves it.
    void thePageFits_data() { testkit::addWindowRows(); }
    void thePageFits() {
        // The names have to match the columns that testkit::addWindowRows declares.
        QFETCH(QSize, window);
        QFETCH(QString, language);
        profilepagetest::PageRig rig;  // starts in Uzbek
        // Set after the rig, whose start puts the language back to Uzbek, and before the page, so
        // its texts are created in the language under test.
        l10n::setLanguage(language);
        fittest::longLedger(rig);
        rig.selectShop();
        // The page does not get the whole window in the application, so the size is reduced here;
        // the dialogs below cover the window and use its full size.
        rig.window->resize(testkit::pageSizeIn(window));
        auto* page = rig.show(new ClientProfilePage(rig.container(), profilepagetest::clientId));
        rig.settle();
        QStringList problems;
        // Hidden tabs are not laid out as the user sees them, so each one is brought to the front
        // and settled before it is measured.
        for (int tab = 0; tab < page->tabs()->count(); ++tab) {
            page->tabs()->setCurrentIndex(tab);
            rig.settle();
            // The exception is matched by the start of the message, so it depends on the label's
            // object name and on how the helper words its findings. It covers cut text only: a
            // name that pushes a view too wide is still reported by the loop below.
            for (const QString& p : testkit::textFitProblems(page))
                // The name is an ElidedLabel: it ends in "…" on purpose and shows the whole in its tooltip.
                if (!p.startsWith(u"QLabel#profileName: "_s)) problems << u"tab %1: "_s.arg(tab) + p;
            for (const QString& p : testkit::widerThanTheirView(page) + testkit::squeezedButtons(page))
                problems << u"tab %1: "_s.arg(tab) + p;
            // A picture that could not be saved returns an empty result. This check ends the row
            // at once, unlike a fitting problem, which is only noted.
            QVERIFY(!testkit::saveScreenshot(rig.window.get(),
                                             fittest::caseName(u"page_tab%1"_s.arg(tab), window, language))
                         .isEmpty());
        }
        // The history as a table.
        page->tabs()->setCurrentIndex(0);
        // The history belongs to the first tab, hence the step back to index 0 before its toggle
        // is clicked.
        HistoryTab* history = page->findChild<HistoryTab*>();
        QVERIFY(history && history->tableToggle());
        history->tableToggle()->click();
        rig.settle();
        // Makes sure the toggle worked; otherwise the checks below would measure the list a second
        // time and pass without having seen the table.
        QVERIFY(history->tableView()->isVisible());
        for (const QString& p : testkit::textFitProblems(page) + testkit::squeezedButtons(page))
            if (!p.startsWith(u"QLabel#profileName: "_s)) problems << u"table: "_s + p;
        // The table lies below the fold: the screenshot scrolls to it.
        if (auto* area = page->findChild<QScrollArea*>(); area && area->isAncestorOf(history))
            area->ensureWidgetVisible(history->tableView(), 0, 0);
        // Lets the scrolling take effect before the picture is taken.
        rig.settle();
        QVERIFY(
            !testkit::saveScreenshot(rig.window.get(), fittest::caseName(u"page_table"_s, window, language)).isEmpty());
        page->tabs()->setCurrentIndex(2);
        rig.settle();
        // The Telegram half of the notifications tab.
        SmsTab* sms = page->findChild<SmsTab*>();
        // Also proves that index 2 is the notifications tab: if the tabs were reordered, the
        // SmsTab would exist but not be visible.
        QVERIFY(sms && sms->isVisible());
        // The loop above measured this tab only with the segment it opens on, so the other one is
        // chosen by hand here.
        sms->setSegment(1);
        rig.settle();
        for (const QString& p : testkit::textFitProblems(page))
            if (!p.startsWith(u"QLabel#profileName: "_s)) problems << u"telegram: "_s + p;
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), fittest::caseName(u"page_telegram"_s, window, language))
                     .isEmpty());
        // Prints one finding per line, each starting with the tab or view it came from.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // Every dialog of the page, opened over a window of the row's size.
    void theDialogsFit_data() { testkit::addWindowRows(); }
    void theDialogsFit() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        profilepagetest::PageRig rig;  // starts in Uzbek
        l10n::setLanguage(language);
        fittest::longLedger(rig);
        rig.selectShop();
        // Dialogs lie over the whole window, so no space is taken off for the shell. No page is
        // shown in this test; the dialogs are opened directly.
        rig.window->resize(window);
        rig.settle();
        QWidget* w = rig.window.get();
        ProviderContainer& c = rig.container();
        const qint64 id = profilepagetest::clientId;
        // The edit dialog takes the loaded client as a value, so the client has to be there before
        // the list below is run. Since no page asks for it here, the test does so itself.
        const AsyncValue<ClientInfo> info = rig.tc->waitForSettled(clientInfoProvider(id));
        QVERIFY(info.hasValue());
        // Each entry pairs a name, used in the messages and the picture's file name, with the call
        // that opens the dialog. The lambdas hold references to the locals above, which is fine
        // because they run inside this method. The results of the fulfil, deadline and description
        // dialogs are not waited for: they would arrive only after the dialog closes, and the loop
        // must go on while it is open.
        const QList<std::pair<QString, std::function<void()>>> dialogs{
            {u"debt"_s, [&] { openAddDebtDialog(w, c, id); }},
            {u"repayment"_s, [&] { openRepaymentDialog(w, c, id); }},
            {u"edit"_s, [&] { openEditClientDialog(w, c, id, info.value()); }},
            {u"limit"_s, [&] { openClientLimitDialog(w, c, id); }},
            {u"settings"_s, [&] { openClientSettingsDialog(w, c, id); }},
            {u"display"_s, [&] { openDebtSettingsDialog(w, c); }},
            {u"location"_s,
             [&] {
                 // Uses the coordinates of the prepared client; the map behind them comes from the
                 // handler set up in longLedger.
                 openClientLocationDialog(w, c, u"Toshkent shahri, Chilonzor tumani, 9-kvartal, 14-uy"_s,
                                          QString::fromUtf8(fittest::longName), 41.311081, 69.240562);
             }},
            {u"qr"_s,
             [&] { openClientQrDialog(w, c, QString::fromUtf8(fittest::longName), u"https://bexlora.uz/s/7"_s); }},
            {u"details"_s, [&] { openTransactionDetails(w, c, id, fittest::openDebt()); }},
            {u"sms"_s, [&] { openSendSmsDialog(w, c, id); }},
            {u"report_new"_s, [&] { openCreateReportDialog(w, c, id); }},
            {u"report"_s,
             [&] { openReportDetails(w, c, ClientReport::fromJson(fittest::report(3, "all", "pdf", "ready"))); }},
            {u"fulfil"_s, [&] { spawn(showFulfilOrderDialog(w)); }},
            {u"deadline"_s,
             [&] { (void)showEditDeadlineDialog(w, c, id, QDateTime(QDate(2026, 12, 30), QTime(0, 0)), 41); }},
            {u"description"_s,
             [&] {
                 (void)showEditDescriptionDialog(w, c, id, u"Un 50 kg, shakar 10 kg, yog' 5 litr, guruch 25 kg"_s, 41,
                                                 true);
             }},
        };
        QStringList problems;
        for (const auto& [name, open] : dialogs) {
            open();
            rig.advance(600);  // the SMS preview's pause
            rig.settle();
            OverlayDialog* dialog = rig.host->topDialog();
            // Names the entry when nothing opened, as the line number is the same for the whole
            // list.
            QVERIFY2(dialog, qPrintable(name));
            // Cut text is looked for inside the dialog's frame, while views that are too wide and
            // squeezed buttons are looked for in the whole dialog.
            for (const QString& p : testkit::textFitProblems(dialog->frame()) + testkit::widerThanTheirView(dialog) +
                                        testkit::squeezedButtons(dialog))
                problems << name + u": "_s + p;
            QVERIFY(!testkit::saveScreenshot(w, fittest::caseName(name, window, language)).isEmpty());
            // Closes whatever is open, also a dialog opened on top of another. Settling after each
            // one lets it leave the host; a leftover would be on top in the next round and be
            // measured under the wrong name.
            while (OverlayDialog* d = rig.host->topDialog()) {
                d->dismiss();
                rig.settle();
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

// As with any Q_OBJECT class declared in a .cpp file, the moc output is included after the class;
// without it the test's slots could not be found.
BEXLORA_TEST(ClientProfileTextFitTest)
#include "client_profile_text_fit_test.moc"

/*
 * Drives the supplier picker and the invitation dialog through their real widgets against a
 * scripted service, and checks the requests sent, the state shown and the result handed back. A
 * fixture signs in, selects a shop and hosts the dialogs in a window. Two clocks matter: the
 * container's clock runs the search delay, while the service's own clock releases answers held
 * back with after(). A test scripts its replies, opens a dialog, acts on it, moves the clock it
 * needs and calls settle() before looking at the outcome.
 */
#include "features/kirim/presentation/supplier_dialogs.h"

#include "core/state/spawn.h"
#include "features/kirim/kirim_test_support.h"
#include "features/suppliers/presentation/supplier_pick_list_model.h"
#include "features/suppliers/suppliers_feature.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using kirimtest::Reply;

namespace {

// The same route text scripts the replies and counts the requests, with {shop} filled in per
// request, so both uses must go through these constants.
const QString pickerListRoute = u"api/mobile/shops/{shop}/suppliers"_s;
const QString inviteRoute = u"api/mobile/shops/{shop}/supplier-invite-requests"_s;

// The two optional layers tell three states apart: outer empty while the picker is open, outer set
// with inner empty after a cancel, both set after a choice. The slot is taken as a shared_ptr by
// value, so the coroutine frame keeps it alive for as long as the task is suspended.
QCoro::Task<void> pickerKeepAnswer(QCoro::Task<std::optional<MatchedSupplier>> task,
                                   std::shared_ptr<std::optional<std::optional<MatchedSupplier>>> out) {
    *out = co_await std::move(task);
}

// Shop 3 in currency 2 selected, over a window whose layer has a clock of its own.
struct SupplierDialogFixture {
    // Default replies are in place before the shop is selected, and the shop info is waited for,
    // because the picker's query must carry currency_id=2 from that answer. The list and
    // invitation defaults are an empty page and a success; a test that needs something else
    // scripts the same route again.
    SupplierDialogFixture() {
        rig.signIn();
        rig.service.reply("GET", u"api/mobile/shops/{shop}"_s,
                          Reply::json(200, Json{{"data", {{"id", 3}, {"currency_id", 2}}}}));
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                          Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}}}}}));
        rig.service.reply("GET", pickerListRoute, Reply::json(200, Json{{"data", Json::array()}}));
        rig.service.reply("POST", inviteRoute, Reply::json(200, Json{{"message", "ok"}}));
        rig.selectShop(3);
        (void)rig.tc->waitForSettled(currentShopInfoProvider);
    }
    // The window goes first and the events it leaves behind run while the rig still exists, since
    // the dialogs hold a reference to the rig's container.
    ~SupplierDialogFixture() {
        screen.window.reset();
        QCoreApplication::processEvents();
    }

    // The dialog has to be on top by the time spawn returns, because it is looked up straight
    // away. The cast gives null if the top dialog holds some other content.
    KirimSupplierPicker* openPicker() {
        spawn(pickerKeepAnswer(showKirimSupplierPicker(rig.container(), screen.window.get()), picked));
        picker = qobject_cast<KirimSupplierPicker*>(screen.host->topDialog()->content());
        return picker;
    }
    KirimInviteSupplierDialog* openInvite(const QString& name, const std::optional<QString>& phone) {
        spawn(showInviteSupplierDialog(rig.container(), screen.window.get(), name, phone));
        invite = qobject_cast<KirimInviteSupplierDialog*>(screen.host->topDialog()->content());
        return invite;
    }
    // Lets the requests on the wire arrive and their answers land; an answer the service holds
    // back on its own clock stays on the wire until the test moves that clock.
    void settle() {
        // Held answers count as work in flight, so waiting for zero would never end. With one
        // reply held by after(1000), the wait is over as soon as one piece of work is left.
        testkit::waitFor([this] { return rig.tc->clock().realWorkInFlight() <= rig.service.pendingReplies(); });
        rig.tc->settle();
    }
    // Each character is a separate key event, as from a user. Settling here does not move the
    // container's clock, so the search delay is still running on return.
    void type(const QString& text) {
        QTest::keyClicks(picker->searchEdit(), text);
        settle();
    }
    int searches() const { return rig.service.count("GET", pickerListRoute); }
    // The marker covers both no request and a request without the key, so an absent search cannot
    // be mistaken for an empty one.
    QString lastSearch() const {
        const auto r = rig.service.lastRequest("GET", pickerListRoute);
        return r && r->query.hasQueryItem(u"search"_s) ? r->queryValue(u"search"_s) : u"<none>"_s;
    }
    // Reads the model rather than the visible page, so it reports the rows even while the error
    // label covers the list.
    QStringList names() const {
        QStringList out;
        for (int i = 0; i < picker->model()->rowCount(); ++i)
            out << picker->model()->index(i).data(SupplierPickListModel::NameRole).toString();
        return out;
    }

    // Declared before the window so that it is destroyed after it.
    kirimtest::Rig rig;
    widgettest::HostFixture screen;
    KirimSupplierPicker* picker = nullptr;
    KirimInviteSupplierDialog* invite = nullptr;
    std::shared_ptr<std::optional<std::optional<MatchedSupplier>>> picked =
        std::make_shared<std::optional<std::optional<MatchedSupplier>>>();
};

// Ids follow the position from 1: pickerRows({"Eski"}) gives one row with id 1 and name Eski under
// "data".
Json pickerRows(std::initializer_list<const char*> names) {
    Json rows = Json::array();
    int id = 1;
    for (const char* name : names) rows.push_back(Json{{"id", id++}, {"name", name}});
    return Json{{"data", rows}};
}

}  // namespace

class KirimSupplierPickerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Opening asks once for page 1 in the shop currency; a burst of keys asks once, 350 ms after
    // the last, for what the field then holds.
    void searchesOnceAfterTheLastKey() {
        SupplierDialogFixture f;
        // The row's name tells which kind of request was answered, with a search key or without.
        f.rig.service.handle("GET", pickerListRoute, [](const testkit::Request& r) {
            return Reply::json(200, pickerRows({r.query.hasQueryItem(u"search"_s) ? "Topildi" : "Hammasi"}));
        });
        KirimSupplierPicker* p = f.openPicker();
        QVERIFY(p);
        // The first request has not reached the service yet, which is the moment to see the
        // spinner page.
        QCOMPARE(f.searches(), 0);
        QCOMPARE(p->resultArea()->currentWidget()->findChild<Spinner*>() != nullptr, true);
        QCOMPARE(QApplication::focusWidget(), p->searchEdit());
        QCOMPARE(p->searchEdit()->placeholderText(), u"Ism, Telefon raqam"_s);
        f.settle();
        QCOMPARE(f.searches(), 1);
        // Comparing the whole query also proves that the opening request carries no search key.
        QCOMPARE(f.rig.queryOf("GET", pickerListRoute),
                 (QStringList{u"page=1"_s, u"per_page=30"_s, u"currency_id=2"_s}));
        QCOMPARE(f.names(), QStringList{u"Hammasi"_s});
        QCOMPARE(p->resultArea()->currentWidget(), p->listView());

        f.type(u"abc"_s);
        // The "d" typed at 200 ms restarts the delay, so the search is due at 550. Nothing may go
        // out at 200 + 349 = 549; one more millisecond sends it.
        f.rig.tc->advance(200);
        f.type(u"d"_s);
        f.rig.tc->advance(349);
        QCOMPARE(f.searches(), 1);
        QVERIFY(p->isSearchPending());
        f.rig.tc->advance(1);
        f.settle();
        QCOMPARE(f.searches(), 2);
        QCOMPARE(f.lastSearch(), u"abcd"_s);
        QCOMPARE(f.names(), QStringList{u"Topildi"_s});

        // Blanks only: no search key at all.
        p->searchEdit()->clear();
        f.type(u"   "_s);
        // The clearing and the three blanks fall inside one delay, so the count rises by one, from
        // 2 to 3.
        f.rig.tc->advance(350);
        f.settle();
        QCOMPARE(f.searches(), 3);
        QCOMPARE(f.lastSearch(), u"<none>"_s);
    }

    // A slow answer to an earlier search that lands after the later one's is ignored.
    void aSupersededAnswerIsDropped() {
        SupplierDialogFixture f;
        f.rig.service.handle("GET", pickerListRoute, [](const testkit::Request& r) {
            const QString search = r.queryValue(u"search"_s);
            // This delay runs on the service clock, so advancing the container's clock for the
            // next search leaves the answer to "a" on the wire.
            if (search == u"a") return Reply::json(200, pickerRows({"Eski"})).after(1000);
            return Reply::json(200, pickerRows({search == u"ab" ? "Yangi" : "Hammasi"}));
        });
        KirimSupplierPicker* p = f.openPicker();
        f.settle();
        f.type(u"a"_s);
        f.rig.tc->advance(350);
        f.settle();
        f.type(u"b"_s);
        f.rig.tc->advance(350);
        f.settle();
        QCOMPARE(f.searches(), 3);
        QCOMPARE(f.names(), QStringList{u"Yangi"_s});
        // Only now does the answer to "a" land, after "ab" has filled the list.
        f.rig.serviceClock.advance(1000);
        f.settle();
        QCOMPARE(f.names(), QStringList{u"Yangi"_s});
        // The opening load is 1, "a" is 2 and "ab" is 3; the late answer belongs to 2.
        QCOMPARE(p->requestSeq(), 3);
    }

    // A row without name or total: "—" and a neutral 0; choosing it hands back what the list said.
    void choosingARow() {
        SupplierDialogFixture f;
        // The first row lacks name and total. The second gives its total as a string and a balance
        // in another currency, which the chosen supplier must not carry.
        f.rig.service.reply(
            "GET", pickerListRoute,
            Reply::json(200, Json{{"data",
                                   {{{"id", 7}, {"phone_number", "998901234567"}, {"currency_code", "UZS"}},
                                    {{"id", 8},
                                     {"name", "Anvar"},
                                     {"total_amount", "-1500.5"},
                                     {"currency_code", "USD"},
                                     {"balances", {{{"currency_code", "UZS"}, {"balance", 3}}}}}}}}));
        KirimSupplierPicker* p = f.openPicker();
        f.settle();
        testkit::saveScreenshot(f.screen.window.get(), u"kirim_supplier_picker"_s);
        // Checks the model against Qt's item model rules and reports a violation as a test
        // failure.
        QAbstractItemModelTester tester(p->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QModelIndex bare = p->model()->index(0);
        QCOMPARE(bare.data(SupplierPickListModel::NameRole).toString(), u"—"_s);
        QCOMPARE(bare.data(SupplierPickListModel::PhoneRole).toString(), u"+998 90 123 45 67"_s);
        QCOMPARE(bare.data(SupplierPickListModel::BalanceRole).toDouble(), 0.0);
        QCOMPARE(bare.data(SupplierPickListModel::BalanceTextRole).toString(), u"0 UZS"_s);
        QCOMPARE(p->model()->index(1).data(SupplierPickListModel::BalanceTextRole).toString(), u"-1 500.5 USD"_s);

        // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
        // list view itself.
        const QRect second = p->listView()->visualRect(p->model()->index(1));
        QTest::mouseClick(p->listView()->viewport(), Qt::LeftButton, {}, second.center());
        f.settle();
        QVERIFY(f.picked->has_value() && f.picked->value().has_value());
        const MatchedSupplier chosen = *f.picked->value();
        QCOMPARE(chosen.id, 8);
        QCOMPARE(chosen.name, u"Anvar"_s);
        QCOMPARE(chosen.balance, -1500.5);
        QCOMPARE(chosen.currencyCode, u"USD"_s);
        QVERIFY(chosen.balances.isEmpty() && !chosen.phoneNumber);
        // The dash is display text of the model only; a supplier without a name is handed back
        // with an empty one.
        QCOMPARE(matchedSupplierOf(SupplierListItem{.id = 7}).name, QString());
        QCOMPARE(matchedSupplierOf(SupplierListItem{.id = 7}).balance, 0.0);
    }

    // A failure shows its message in place of the list, keeps the text and the rows; the next
    // search tries again. An empty answer shows the not-found state.
    void failuresAndEmptyAnswers() {
        SupplierDialogFixture f;
        f.rig.service.reply("GET", pickerListRoute, Reply::json(200, pickerRows({"Anvar"})));
        KirimSupplierPicker* p = f.openPicker();
        f.settle();
        // Replaces the scripted reply, so the opening load succeeded and the search for "an" is
        // refused.
        f.rig.service.reply("GET", pickerListRoute, Reply::json(403, Json{{"message", "Ruxsat yo'q"}}));
        f.type(u"an"_s);
        f.rig.tc->advance(350);
        f.settle();
        QCOMPARE(p->resultArea()->currentWidget(), p->errorLabel());
        QCOMPARE(p->errorLabel()->text(), u"Ruxsat yo'q"_s);
        QCOMPARE(p->searchEdit()->text(), u"an"_s);
        QCOMPARE(f.names(), QStringList{u"Anvar"_s});

        f.rig.service.reply("GET", pickerListRoute, Reply::json(200, Json{{"data", Json::array()}}));
        // The field now holds "anx"; the successful answer must also clear the earlier error.
        f.type(u"x"_s);
        f.rig.tc->advance(350);
        f.settle();
        QVERIFY(!p->error());
        QCOMPARE(p->resultArea()->currentWidget(), p->emptyState());
        QCOMPARE(p->emptyState()->title(), u"Ta'minotchi topilmadi"_s);
    }

    // Closing drops the pending search and any answer still on its way.
    void closingStopsTheSearch() {
        SupplierDialogFixture f;
        // The opening answer is held too, so at the click on Cancel one request is on the wire and
        // the search for "an" is still waiting out its delay.
        f.rig.service.reply("GET", pickerListRoute, Reply::json(200, pickerRows({"Anvar"})).after(500));
        KirimSupplierPicker* p = f.openPicker();
        f.settle();
        f.type(u"an"_s);
        QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(f.picked->has_value() && !f.picked->value().has_value());
        // 400 ms is past the 350 ms delay, so a search left running would raise the count to 2.
        // The next step releases the opening answer to the closed dialog.
        f.rig.tc->advance(400);
        f.rig.serviceClock.advance(500);
        f.settle();
        QCOMPARE(f.searches(), 1);
        QVERIFY(f.screen.host->dialogs().isEmpty());
    }
};

class KirimInviteSupplierTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The language outlives a test and cleanup runs after each data row. The row "eight digits"
    // ends in Russian, and "blank name" then expects Uzbek again.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Every row reduces to the same nine local digits. For example 998-90-123-45-67 has twelve
    // digits, shows as 90 123 45 67 and is sent as +998901234567; the local row gains the code on
    // sending.
    void aTwelveDigitPhoneShowsItsLocalPartAndGoesWithTheCode_data() {
        QTest::addColumn<QString>("phone");
        QTest::newRow("with plus") << u"+998 90 123 45 67"_s;
        QTest::newRow("bare") << u"998901234567"_s;
        QTest::newRow("dashes") << u"998-90-123-45-67"_s;
        QTest::newRow("local") << u"901234567"_s;
    }
    void aTwelveDigitPhoneShowsItsLocalPartAndGoesWithTheCode() {
        QFETCH(QString, phone);
        SupplierDialogFixture f;
        KirimInviteSupplierDialog* d = f.openInvite(u"  Anvar  "_s, phone);
        QVERIFY(d);
        // The field keeps the blanks around the name; they are trimmed only in the request.
        QCOMPARE(d->nameField()->text(), u"  Anvar  "_s);
        QCOMPARE(d->phoneField()->text(), u"90 123 45 67"_s);
        QTest::mouseClick(d->sendButton(), Qt::LeftButton);
        f.settle();
        const auto sent = f.rig.service.lastRequest("POST", inviteRoute);
        QVERIFY(sent);
        QCOMPARE(sent->params.value(u"shop"_s), u"3"_s);
        // The body is compared as text, so this fixes the key order and rules out further keys.
        QCOMPARE(QString::fromUtf8(sent->body), uR"({"name":"Anvar","phone_number":"+998901234567"})"_s);
        QVERIFY(f.screen.host->dialogs().isEmpty());
        QCOMPARE(overlaytest::toastTexts(*f.screen.host), QStringList{u"Taklif yuborildi"_s});
    }

    // Each row breaks one condition and keeps the other valid: 90 123 45 6 is one digit short of
    // nine, and the blank name comes with a complete phone.
    void anIncompleteFormSendsNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::newRow("eight digits") << u"Anvar"_s << u"90 123 45 6"_s;
        QTest::newRow("blank name") << u"   "_s << u"901234567"_s;
    }
    void anIncompleteFormSendsNothing() {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        SupplierDialogFixture f;
        KirimInviteSupplierDialog* d = f.openInvite(name, phone);
        // Calling send() directly shows that the check sits there and does not depend on the
        // button.
        d->send();
        f.settle();
        testkit::saveScreenshot(f.screen.window.get(), u"kirim_invite_supplier_incomplete"_s);
        QCOMPARE(f.rig.service.count("POST", inviteRoute), 0);
        QCOMPARE(d->errorLabel()->text(), u"Ism va telefonni to'ldiring"_s);
        QVERIFY(d->errorLabel()->isVisible());
        l10n::setLanguage(u"ru");
        // The second attempt fails the same check and must word its message in the language now
        // set.
        d->send();
        QCOMPARE(d->errorLabel()->text(), u"Заполните имя и телефон"_s);
    }

    // While sending, both buttons are off and a second press sends nothing; a refusal shows the
    // service's message and keeps the dialog as typed.
    void aRefusalKeepsTheDialog() {
        SupplierDialogFixture f;
        // Holding the refusal for 500 ms leaves time to look at the sending state.
        f.rig.service.reply("POST", inviteRoute, Reply::json(422, Json{{"message", "Telefon band"}}).after(500));
        KirimInviteSupplierDialog* d = f.openInvite(u"Anvar"_s, u"901234567"_s);
        // The progress indicator may not exist before the first send, so null counts as hidden.
        QVERIFY(!d->sendButton()->progress() || !d->sendButton()->progress()->isVisible());
        d->send();
        QVERIFY(d->isSending());
        QVERIFY(!d->cancelButton()->isEnabled() && !d->sendButton()->isEnabled());
        QVERIFY(d->sendButton()->progress()->isVisible());
        QCOMPARE(d->sendButton()->progress()->size(), QSize(18, 18));
        d->send();
        f.settle();
        f.rig.serviceClock.advance(500);
        f.settle();
        QCOMPARE(f.rig.service.count("POST", inviteRoute), 1);
        QVERIFY(!d->isSending());
        QCOMPARE(d->errorLabel()->text(), u"Telefon band"_s);
        QVERIFY(d->cancelButton()->isEnabled() && d->sendButton()->isEnabled());
        QCOMPARE(d->phoneField()->text(), u"90 123 45 67"_s);
        QCOMPARE(f.screen.host->dialogs().size(), 1);
        QVERIFY(overlaytest::toastTexts(*f.screen.host).isEmpty());
    }

    // A dialog closed while its invitation is on the way does nothing when the answer comes.
    void closedWhileSending() {
        SupplierDialogFixture f;
        f.rig.service.reply("POST", inviteRoute, Reply::json(200, Json{{"message", "ok"}}).after(500));
        KirimInviteSupplierDialog* d = f.openInvite(u"Anvar"_s, u"901234567"_s);
        d->send();
        f.settle();
        // Cancel is disabled while sending, so the dialog is closed through its host instead.
        f.screen.host->topDialog()->dismiss();
        f.settle();
        f.rig.serviceClock.advance(500);
        f.settle();
        QVERIFY(f.screen.host->dialogs().isEmpty());
        // The answer is a success, so a toast would appear here if the closed dialog still handled
        // it.
        QVERIFY(overlaytest::toastTexts(*f.screen.host).isEmpty());
    }
};

// Registers both classes with the test runner. They are Q_OBJECT classes defined in a .cpp, so the
// moc include below has to follow them; Qt Test finds the private slots through that generated
// code.
BEXLORA_TEST(KirimSupplierPickerTest)
BEXLORA_TEST(KirimInviteSupplierTest)
#include "supplier_dialogs_test.moc"

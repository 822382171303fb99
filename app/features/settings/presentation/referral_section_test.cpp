/*
 * Drives the referral and balance history sections against a fake service and checks both what
 * they show and what they send. RefRig registers a set of default replies first; a test then
 * replaces the routes it cares about, opens the section, works the widgets with real key and mouse
 * events, and lets settle() or runUntil() carry the answers back to the screen. Reloads are proved
 * by counting the requests of a route before an action and again after it. The interface language
 * is shared by the whole process, so each class puts it back to Uzbek after every test.
 */
#include "features/settings/presentation/referral_section.h"

#include "features/settings/presentation/history_sections.h"
#include "features/settings/presentation/referral_rows.h"
#include "features/settings/presentation/section_scaffold.h"
#include "features/settings/presentation/settings_common.h"
#include "features/settings/presentation/settings_page.h"
#include "features/settings/presentation/settings_pages_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/text_field.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settingstest;
using namespace settings;

namespace {

// These are route patterns, not final paths: {shop} and {id} stand for one segment, so a request
// for reward 41 is found under refChooseRoute. The spelling of the last segments has to match what
// the app requests, so "create-referal" and "send-ivite-link" must stay as they are.
const QString refStatusRoute = u"api/mobile/shops/{shop}/owner-status"_s;
const QString refRewardsRoute = u"api/mobile/users/referral-rewards"_s;
const QString refCreateRoute = u"api/mobile/users/create-referal"_s;
const QString refInviteRoute = u"api/mobile/users/send-ivite-link"_s;
const QString refChooseRoute = u"api/mobile/users/referral-rewards/{id}/choose"_s;
const QString refHistoryRoute = u"api/mobile/users/balance-history"_s;

// Builds one reward that still waits for a choice. A null options or resolveAt leaves the key out
// of the object altogether, while a null name stays in it as an explicit JSON null, so tests can
// tell a missing field from an empty one.
Json refPendingReward(qint64 id, Json options = Json{{"balance", {{"amount", 5000}}}},
                      const char* resolveAt = "2026-03-15T00:00:00Z", Json name = "Dilnoza") {
    Json r{{"id", id}, {"friend_name", std::move(name)}, {"friend_tariff_name", "Biznes"}, {"status", "pending"}};
    if (!options.is_null()) r["options"] = std::move(options);
    if (resolveAt) r["auto_resolve_at"] = resolveAt;
    return r;
}

// Wraps the lists in the "data" envelope of the rewards reply. With the defaults there is nothing
// pending, no history and a count of 0, which gives a section with two tabs and no notice bars.
Json refRewards(Json pending = Json::array(), Json history = Json::array(), int thisMonth = 0) {
    return Json{{"data", {{"this_month_count", thisMonth}, {"pending", pending}, {"history", history}}}};
}

// The status handler captures this, so a rig has to stay where it was built for as long as the
// service may answer; the tests keep it as a local and pass it by reference.
struct RefRig {
    UiRig ui;
    ReferralSection* section = nullptr;
    // Read again at each status request, so a test can change it halfway and the next reload
    // reports the new code. While it is nullopt the key is left out of the owner, and the section
    // offers the field for creating a code.
    std::optional<QString> code;

    explicit RefRig(std::optional<QString> ownCode = std::nullopt, QSize window = {1280, 800})
        : ui("OWNER", u"OWNER"_s, 1, false, window), code(std::move(ownCode)) {
        auto& s = service();
        s.handle("GET", refStatusRoute, [this](const devserver::Request&) {
            Json owner{{"id", 1}};
            if (code) owner["owned_referal_code"] = code->toStdString();
            return devserver::Reply::json(200, Json{{"data", {{"owner", owner}}}});
        });
        s.reply("GET", u"api/mobile/users/balance-summary"_s,
                devserver::Reply::json(200, Json{{"total_balance", 12500}}));
        s.reply("GET", refHistoryRoute,
                devserver::Reply::json(200, Json{{"total_balance", 12500}, {"invited_count", Json::array()}}));
        s.reply("GET", refRewardsRoute, devserver::Reply::json(200, refRewards()));
        // One invited user with a null name and is_registered 0: the two cases balanceAndUsers
        // expects to read as a dash and as waiting.
        s.reply(
            "GET", u"api/mobile/users/invited-users"_s,
            devserver::Reply::json(
                200,
                Json{{"invited_users",
                      Json::array({{{"name", nullptr}, {"phone_number", "+998901234567"}, {"is_registered", 0}}})}}));
        s.reply("GET", u"api/mobile/users/paid-invited-users"_s,
                devserver::Reply::json(200, Json{{"invited_users", Json::array()}}));
        // The UiRig exists before these replies do, so anything the provider already holds is
        // dropped here and the owner's status is asked from the handler above.
        ui.container().invalidate(capabilitiesProvider);
    }
    testkit::FakeService& service() { return ui.rig.service; }
    // Replies have to be registered before this call, because the section asks for its data as it
    // is built and settle() lets the answers land. A test that wants to see the loading state
    // builds the section itself.
    ReferralSection* open() {
        section = ui.host.setContent(new ReferralSection(ui.container()));
        ui.settle();
        return section;
    }
    // Goes through key events rather than setText(), which would bypass a validator and not emit
    // textEdited. The old text is selected and deleted first, so a second call replaces the first
    // value instead of adding to it.
    void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // Sends the form with the Return key; failedCreateKeepsText covers the button instead.
    void submit(QLineEdit* edit) {
        QTest::keyClick(edit, Qt::Key_Return);
        ui.settle();
    }
    int count(QByteArrayView method, const QString& route) { return service().count(method, route); }
};

}  // namespace

class ReferralSectionTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test. cleanup() below runs after each test and each data row,
    // even when a QCOMPARE has returned early, so a failed Russian test does not leave its
    // language to the next one.
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Works on the default replies alone: a total of 12500 is shown as "12 500 UZS", the invited
    // table has its single row, and the paid table has none.
    void balanceAndUsers() {
        l10n::setLanguage(u"ru");
        RefRig rig;
        ReferralSection* s = rig.open();
        QCOMPARE(s->scaffold()->titleLabel()->text(), u"Реферальная система"_s);
        QCOMPARE(s->totalLabel()->text(), u"12 500 UZS"_s);
        InvitedTabs* tabs = s->tabs();
        QCOMPARE(tabs->tabBar()->count(), 2);
        CellRowsModel* invited = tabs->invitedTable()->model();
        QCOMPARE(invited->rowCount(), 1);
        const CellRow& row = invited->at(0);
        QCOMPARE(row.cells[0].text, u"—"_s);
        QCOMPARE(row.cells[2].text, u"В ожидании"_s);
        QCOMPARE(row.cells[2].color, AppColors::errorColor());
        // An empty list still counts as loaded content: the table stays on its Content page and
        // carries the hint there, rather than going to the error page.
        QCOMPARE(tabs->paidTable()->body()->page(), AsyncStack::Page::Content);
        QCOMPARE(tabs->paidTable()->emptyHint()->text(), u"Никто не оформил подписку по вашему реферальному коду."_s);
        // Checks the model's indexes, parents and row counts as soon as it is constructed, and
        // reports a breach as a failure of this test.
        QAbstractItemModelTester tester(invited, QAbstractItemModelTester::FailureReportingMode::QtTest);

        QTest::mouseClick(s->helpButton(), Qt::LeftButton);
        rig.ui.settle();
        QVERIFY(rig.ui.dialog());
        // The explanation sits in a dialog outside the section, so its label and button are looked
        // up by object name in the dialog's content.
        auto* text = rig.ui.dialog()->content()->findChild<QLabel*>(u"referralExplanationText"_s);
        QVERIFY(text && text->text().startsWith(u"Создайте свой собственный реферальный код.\n\nМы переведем"_s));
        QTest::mouseClick(rig.ui.dialog()->content()->findChild<AppButton*>(u"referralExplanationOk"_s),
                          Qt::LeftButton);
        rig.ui.settle();
        QVERIFY(!rig.ui.dialog());

        // With false as the second argument the row has no status cell, so there are two cells
        // where the invited table's row has a third. The missing phone number becomes a dash, as
        // the missing name did above.
        InvitedUser named{u"Ali"_s, std::nullopt, true};
        const CellRow paidRow = invitedUserRow(named, false);
        QCOMPARE(paidRow.cells.size(), 2);
        QCOMPARE(paidRow.cells[1].text, u"—"_s);
    }

    // A five-character code is refused; one typed in lower case goes upper-cased, and the card
    // then shows the code the owner's status reports.
    void createCode() {
        l10n::setLanguage(u"ru");
        RefRig rig;
        // The reply itself carries no code. Only the status handler can report it, through
        // rig.code, so the label at the end proves that the section asked for the status again.
        rig.service().handle("POST", refCreateRoute, [&](const devserver::Request&) {
            rig.code = u"ABCDEF"_s;
            return devserver::Reply::json(200, Json{{"success", true}});
        });
        ReferralSection* s = rig.open();
        QVERIFY(s->codeField());
        QLineEdit* edit = s->codeField()->edit();
        // Five characters are one short of the minimum of six. The text is upper-cased while it is
        // typed, before anything is sent, and the refusal happens in the app: no POST is counted
        // and the text stays for correction.
        rig.type(edit, u"abc12"_s);
        QCOMPARE(edit->text(), u"ABC12"_s);
        rig.submit(edit);
        QVERIFY(rig.ui.toasts().contains(u"Введите реферальный код, содержащий не менее 6 символов"_s));
        QCOMPARE(rig.count("POST", refCreateRoute), 0);
        QCOMPARE(edit->text(), u"ABC12"_s);
        // Taken before the accepted submit, so that a higher count afterwards can only come from a
        // new status request and not from the first load.
        const int statusAsked = rig.count("GET", refStatusRoute);
        rig.type(edit, u"abcdef"_s);
        QCOMPARE(edit->text(), u"ABCDEF"_s);
        rig.submit(edit);
        QCOMPARE(rig.ui.rig.bodyOf("POST", refCreateRoute), std::string(R"({"referal_code":"ABCDEF","user_id":1})"));
        QVERIFY(rig.ui.toasts().contains(u"Referal kod yaratildi: ABCDEF"_s));
        // The label is null until the reloaded status brings a code. The field and the label
        // exclude each other, which is why the field must be gone once the label is there.
        QVERIFY(rig.ui.runUntil([&] { return s->codeLabel() != nullptr; }));
        QVERIFY(rig.count("GET", refStatusRoute) > statusAsked);
        QCOMPARE(s->codeLabel()->text(), u"ABCDEF"_s);
        QVERIFY(!s->codeField());
    }

    // While the owner's status first loads, the code card holds a spinner; a failed table shows
    // its error in that table only.
    void loadingCodeAndFailedTable() {
        RefRig rig(u"KOD123"_s);
        // Replaces the rig's handler with one that answers 500 ms later on the service's clock.
        // That clock is moved by the test, so the loading state lasts until the test ends it.
        rig.service().handle("GET", refStatusRoute, [&](const devserver::Request&) {
            return devserver::Reply::json(200, Json{{"data", {{"owner", {{"owned_referal_code", "KOD123"}}}}}})
                .after(500);
        });
        rig.service().reply("GET", u"api/mobile/users/invited-users"_s,
                            devserver::Reply::json(500, Json{{"message", "Ro'yxat yuklanmadi"}}));
        rig.ui.container().invalidate(capabilitiesProvider);
        // open() is avoided here because it settles first, and this test has to look at the
        // section while the status is still on its way. Waiting for the request count makes sure
        // that the load has begun before the spinner is checked.
        auto* s = rig.ui.host.setContent(new ReferralSection(rig.ui.container()));
        QVERIFY(rig.ui.runUntil([&] { return rig.count("GET", refStatusRoute) > 0; }));
        QVERIFY(s->showsCodeSpinner());
        QVERIFY(!s->codeField() && !s->codeLabel());
        // 600 ms passes the 500 ms delay, so the held status reply falls due and the spinner gives
        // way to the code.
        rig.ui.rig.serviceClock.advance(600);
        QVERIFY(rig.ui.runUntil([&] { return s->codeLabel() != nullptr; }));
        QVERIFY(!s->showsCodeSpinner());
        QCOMPARE(s->codeLabel()->text(), u"KOD123"_s);
        // The invited users come back as a 500, yet the paid table and the total still show their
        // own data, since each is filled from a separate request.
        QVERIFY(rig.ui.runUntil([&] { return s->tabs()->invitedTable()->body()->page() == AsyncStack::Page::Error; }));
        QCOMPARE(s->tabs()->paidTable()->body()->page(), AsyncStack::Page::Content);
        QCOMPARE(s->totalLabel()->text(), u"12 500 UZS"_s);
    }

    // "BUSY77" has six characters and so passes the app's own length check; the refusal comes from
    // the service. The reply has no message, only an error list for the field, and the toast has
    // to take its words from there. The text must survive and the button must work again for a
    // second try.
    void failedCreateKeepsText() {
        RefRig rig;
        rig.service().reply("POST", refCreateRoute,
                            devserver::Reply::json(422, Json{{"errors", {{"referal_code", {"Kod band"}}}}}));
        ReferralSection* s = rig.open();
        rig.type(s->codeField()->edit(), u"BUSY77"_s);
        QTest::mouseClick(s->createButton(), Qt::LeftButton);
        rig.ui.settle();
        QVERIFY(rig.ui.toasts().contains(u"Kod band"_s));
        QCOMPARE(s->codeField()->text(), u"BUSY77"_s);
        QVERIFY(s->createButton()->isEnabled());
    }

    void invite() {
        l10n::setLanguage(u"ru");
        RefRig rig(u"DEMO10"_s);
        rig.service().reply("POST", refInviteRoute, devserver::Reply::json(200, Json{{"message", "Taklif yuborildi"}}));
        ReferralSection* s = rig.open();
        QVERIFY(s->codeLabel());
        QCOMPARE(s->codeLabel()->text(), u"DEMO10"_s);
        QLineEdit* phone = s->phoneField()->edit();
        // Eight digits, one short of the nine a number needs, so the app refuses it without a
        // request.
        rig.type(phone, u"90123456"_s);
        rig.submit(phone);
        QVERIFY(rig.ui.toasts().contains(u"Введите номер полностью"_s));
        QCOMPARE(rig.count("POST", refInviteRoute), 0);
        // Letters go nowhere and a tenth digit is not taken.
        rig.type(phone, u"90x12345678"_s);
        // Without the x the keys give 9012345678, which is ten digits; the last 8 finds no room
        // and 901234567 remains.
        QCOMPARE(phone->text(), u"901234567"_s);
        // The count before the invitation, to show below that a successful one makes the invited
        // table load again.
        const int invitedAsked = rig.count("GET", u"api/mobile/users/invited-users"_s);
        rig.submit(phone);
        // The field holds the nine local digits only, and +998 is put in front when the request is
        // made.
        QCOMPARE(rig.ui.rig.bodyOf("POST", refInviteRoute), std::string(R"({"phone_number":"+998901234567"})"));
        QVERIFY(rig.ui.toasts().contains(u"Taklif yuborildi"_s));
        QVERIFY(phone->text().isEmpty());
        QVERIFY(rig.ui.runUntil([&] { return rig.count("GET", u"api/mobile/users/invited-users"_s) > invitedAsked; }));
    }

    // The first reward in the history adds the rewards tab and starts the tabs again at the first.
    void rewardsTab() {
        RefRig rig;
        ReferralSection* s = rig.open();
        QTabBar* bar = s->tabs()->tabBar();
        QCOMPARE(bar->count(), 2);
        // Leaves the first tab on purpose: without this the check for index 0 further down would
        // hold even if the tabs were not started again.
        bar->setCurrentIndex(1);
        // A name made only of spaces must count as no name, so the row says "Do'stingiz" in its
        // place. The amount 30000 is shown as "+30 000 UZS" and the time is reduced to its date.
        Json granted{
            {"id", 9}, {"friend_name", "  "}, {"granted_amount", 30000}, {"resolved_at", "2026-03-01T09:00:00Z"}};
        rig.service().reply("GET", refRewardsRoute,
                            devserver::Reply::json(200, refRewards(Json::array(), Json::array({granted}))));
        // The section has already loaded the empty rewards, so changing the reply is not enough;
        // the provider has to be invalidated to ask again. The bar pointer from before the reload
        // is used afterwards too, so the third tab has to be added to the same QTabBar.
        rig.ui.container().invalidate(referralRewardsProvider);
        QVERIFY(rig.ui.runUntil([&] { return bar->count() == 3; }));
        QCOMPARE(bar->currentIndex(), 0);
        QCOMPARE(bar->tabText(2), u"Mukofotlar"_s);
        QCOMPARE(s->tabs()->rewardsModel()->rowCount(), 1);
        QCOMPARE(s->tabs()->rewardsModel()->at(0).cells[0].text, u"Do'stingiz: referal hisobga +30 000 UZS"_s);
        QCOMPARE(s->tabs()->rewardsModel()->at(0).cells[1].text, u"01.03.2026"_s);
    }

    // Three pending rewards and a month count of 2 give four bars, the count first and then the
    // rewards in the order of the reply. The second reward has no options, so its button is
    // disabled. The third has neither a name nor a date: it speaks of "your friend" and has no
    // line about a deadline, but can still be chosen.
    void pendingBars() {
        l10n::setLanguage(u"ru");
        RefRig rig;
        rig.service().reply(
            "GET", refRewardsRoute,
            devserver::Reply::json(
                200,
                refRewards(Json::array({refPendingReward(1), refPendingReward(2, nullptr),
                                        refPendingReward(3, Json{{"balance", {{"amount", 1}}}}, nullptr, nullptr)}),
                           Json::array(), 2)));
        ReferralSection* s = rig.open();
        const QList<NoticeBar*> bars = s->notices();
        QCOMPARE(bars.size(), 4);
        QCOMPARE(bars[0]->textLabel()->text(), u"Друзья, купившие тариф в этом месяце: 2"_s);
        QCOMPARE(
            bars[1]->textLabel()->text(),
            u"Dilnoza купил(а) тариф «Biznes»\nВыберите до 15.03.2026, иначе деньги сами поступят на реферальный счёт"_s);
        // Each bar has a button with the same object name, so the search has to start from one bar
        // and not from the section.
        auto chooseOf = [](NoticeBar* bar) { return bar->findChild<AppButton*>(u"rewardChoose"_s); };
        QVERIFY(chooseOf(bars[1])->isEnabled());
        QCOMPARE(chooseOf(bars[1])->text(), u"Выбрать награду"_s);
        QVERIFY(!chooseOf(bars[2])->isEnabled());
        QCOMPARE(bars[3]->textLabel()->text(), u"Ваш друг купил(а) тариф «Biznes»"_s);
        QVERIFY(chooseOf(bars[3])->isEnabled());
    }

    // Pending rewards add a bar each above the tables; at the smallest window the body scrolls
    // rather than the window growing, and in a large one the tables take the height left.
    void fitsTheWindow_data() {
        // Covers the smallest window in both languages, because the length of the texts changes
        // how they wrap, and one large window where nothing should need scrolling.
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("language");
        QTest::newRow("1024 ru") << QSize(1024, 640) << u"ru"_s;
        QTest::newRow("1024 uz") << QSize(1024, 640) << u"uz"_s;
        QTest::newRow("1600 ru") << QSize(1600, 900) << u"ru"_s;
    }
    void fitsTheWindow() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        RefRig rig(std::nullopt, window);
        rig.service().reply(
            "GET", refRewardsRoute,
            devserver::Reply::json(
                200, refRewards(Json::array({refPendingReward(1), refPendingReward(2)}), Json::array(), 1)));
        // Opens the section through the settings page rather than alone in the host, so the
        // heights include what surrounds it in the window.
        rig.ui.open(SettingsSection::referral);
        auto* s = rig.ui.page->findChild<ReferralSection*>();
        QVERIFY(s);
        // A month count of 1 and two pending rewards make three bars. The bars and the code field
        // depend on different replies, so both are awaited before measuring.
        QVERIFY(rig.ui.runUntil([&] { return s->notices().size() == 3 && s->codeField(); }));
        rig.ui.settle();
        QWidget* top = rig.ui.host.window.get();
        // A minimum height above the window's would force the window to grow. The measured hint is
        // printed on failure, to show by how much it is over.
        QVERIFY2(top->minimumSizeHint().height() <= window.height(),
                 qPrintable(QString::number(top->minimumSizeHint().height())));
        QCOMPARE(top->size(), window);
        // The tables keep room for a few rows, and are all on screen when the window allows.
        QVERIFY(s->tabs()->height() >= 240);
        QScrollBar* bar = s->scrollArea()->verticalScrollBar();
        // Only the 900 px row passes this condition. A maximum of 0 means that the whole body fits
        // and there is nothing to scroll.
        if (window.height() > 800) QCOMPARE(bar->maximum(), 0);
        // At the end of the scroll range the bottom of the tables has to be visible. Their
        // rectangle is mapped into the viewport's coordinates first, and bottomLeft() is the last
        // pixel row inside a QRect, so tables that end flush with the viewport pass.
        bar->setValue(bar->maximum());
        rig.ui.settle();
        const QRect shown = s->scrollArea()->viewport()->rect();
        const QRect tabs(s->tabs()->mapTo(s->scrollArea()->viewport(), QPoint()), s->tabs()->size());
        QVERIFY(shown.contains(tabs.bottomLeft()));
    }

    void chooseReward() {
        l10n::setLanguage(u"ru");
        RefRig rig;
        rig.service().reply("GET", refRewardsRoute,
                            devserver::Reply::json(200, refRewards(Json::array({refPendingReward(41)}))));
        rig.service().reply("POST", refChooseRoute, devserver::Reply::json(200, Json{{"success", true}}));
        ReferralSection* s = rig.open();
        // The month count is 0 here and adds no bar, so the pending reward is the first notice; in
        // pendingBars it comes second.
        QTest::mouseClick(s->notices()[0]->findChild<AppButton*>(u"rewardChoose"_s), Qt::LeftButton);
        rig.ui.settle();
        auto* dialog = qobject_cast<RewardChoiceDialog*>(rig.ui.dialog()->content());
        QVERIFY(dialog);
        QCOMPARE(dialog->choice(), u"balance"_s);
        QCOMPARE(dialog->findChild<QLabel*>(u"rewardOptionAmount"_s)->text(), u"+5 000 UZS"_s);
        // Switches the language while the dialog is open: its buttons have to change at once and
        // return to the same Russian text, without the dialog being opened again.
        const QString russian = dialog->confirmButton()->text();
        l10n::setLanguage(u"uz");
        QVERIFY(dialog->confirmButton()->text() != russian);
        QCOMPARE(dialog->cancelButton()->text(), u"Bekor qilish"_s);
        l10n::setLanguage(u"ru");
        QCOMPARE(dialog->confirmButton()->text(), russian);
        // Both counts are taken just before confirming. An accepted choice changes the pending
        // list and the balance, so both must be loaded again.
        const int rewardsAsked = rig.count("GET", refRewardsRoute);
        const int totalAsked = rig.count("GET", u"api/mobile/users/balance-summary"_s);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        rig.ui.settle();
        // The pattern finds the request, while the path it returns shows that the id of the
        // clicked reward, 41, was filled in.
        QCOMPARE(rig.ui.rig.pathOf("POST", refChooseRoute), u"api/mobile/users/referral-rewards/41/choose"_s);
        QCOMPARE(rig.ui.rig.bodyOf("POST", refChooseRoute), std::string(R"({"choice":"balance"})"));
        QVERIFY(rig.ui.toasts().contains(u"На реферальный счёт поступило 5 000 UZS"_s));
        QVERIFY(!rig.ui.dialog());
        QVERIFY(rig.ui.runUntil([&] { return rig.count("GET", refRewardsRoute) > rewardsAsked; }));
        QVERIFY(rig.ui.runUntil([&] { return rig.count("GET", u"api/mobile/users/balance-summary"_s) > totalAsked; }));
    }

    // A refusal keeps the dialog and its choice, with the service's words; the rewards are
    // asked again all the same.
    void refusedChoice() {
        l10n::setLanguage(u"ru");
        RefRig rig;
        rig.service().reply("GET", refRewardsRoute,
                            devserver::Reply::json(200, refRewards(Json::array({refPendingReward(5)}))));
        rig.service().reply("POST", refChooseRoute,
                            devserver::Reply::json(422, Json{{"message", "Mukofot allaqachon tanlangan"}}));
        ReferralSection* s = rig.open();
        QTest::mouseClick(s->notices()[0]->findChild<AppButton*>(u"rewardChoose"_s), Qt::LeftButton);
        rig.ui.settle();
        auto* dialog = qobject_cast<RewardChoiceDialog*>(rig.ui.dialog()->content());
        QVERIFY(dialog);
        const int rewardsAsked = rig.count("GET", refRewardsRoute);
        const int totalAsked = rig.count("GET", u"api/mobile/users/balance-summary"_s);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        rig.ui.settle();
        // Exactly one request: a refused choice is not sent again by itself.
        QCOMPARE(rig.count("POST", refChooseRoute), 1);
        QVERIFY(rig.ui.toasts().contains(u"Mukofot allaqachon tanlangan"_s));
        // If the dialog had closed, this compares nullptr with the old pointer and fails, and the
        // test returns before the lines below use that pointer.
        QCOMPARE(rig.ui.dialog() ? rig.ui.dialog()->content() : nullptr, dialog);
        QVERIFY(!dialog->isBusy());
        QVERIFY(dialog->confirmButton()->isEnabled());
        QCOMPARE(dialog->choice(), u"balance"_s);
        QVERIFY(rig.ui.runUntil([&] { return rig.count("GET", refRewardsRoute) > rewardsAsked; }));
        // Checked only after the rewards reload has been seen. The refusal moved no money, so the
        // total is not asked again.
        QCOMPARE(rig.count("GET", u"api/mobile/users/balance-summary"_s), totalAsked);
    }

    // A refusal without words reads as something went wrong.
    void refusalText() {
        l10n::setLanguage(u"ru");
        // The same kind and status 422 in both calls; only the empty message makes the difference
        // between the general text and the service's own words.
        QCOMPARE(rewardRefusalText(ApiFailure{ApiFailureKind::validation, QString(), 422, nullptr}),
                 u"Что-то пошло не так"_s);
        QCOMPARE(rewardRefusalText(ApiFailure{ApiFailureKind::validation, u"Kod band"_s, 422, nullptr}), u"Kod band"_s);
    }
};

class BalanceHistorySectionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The sign and the type come from the description and not from the amount. The text "12 500"
    // is read as a number and gets a plus because its description contains "bonus"; 700 with
    // "Bonus" becomes "-700 UZS"; -5000 keeps a single minus. An amount that is no number counts
    // as 0 and reads "-0 UZS", and a missing description becomes a dash.
    void rows() {
        l10n::setLanguage(u"ru");
        UiRig ui;
        ui.rig.service.reply(
            "GET", refHistoryRoute,
            devserver::Reply::json(
                200, Json{{"total_balance", 125000},
                          {"invited_count", Json::array({{{"amount", -5000}, {"description", "SMS uchun"}},
                                                         {{"amount", "12 500"}, {"description", "Referal bonus"}},
                                                         {{"amount", 700}, {"description", "Bonus"}},
                                                         {{"amount", "x"}}})}}));
        auto* s = ui.host.setContent(new BalanceHistorySection(ui.container()));
        ui.settle();
        QCOMPARE(s->scaffold()->titleLabel()->text(), u"История баланса"_s);
        QVERIFY(s->totalLabel()->isVisible());
        QCOMPARE(s->totalLabel()->text(), u"Реферальный баланс: 125 000 UZS"_s);
        CellRowsModel* m = s->model();
        QCOMPARE(m->rowCount(), 4);
        QCOMPARE(m->at(0).cells[3].text, u"-5 000 UZS"_s);
        QCOMPARE(m->at(0).cells[3].color, AppColors::errorColor());
        QCOMPARE(m->at(0).cells[1].text, u"Затраты"_s);
        QCOMPARE(m->at(1).cells[3].text, u"+12 500 UZS"_s);
        QCOMPARE(m->at(1).cells[1].text, u"Бонус"_s);
        QCOMPARE(m->at(1).cells[3].color, QColor(0xFF17B26A));
        // Only the lower-case word is a bonus.
        QCOMPARE(m->at(2).cells[3].text, u"-700 UZS"_s);
        QCOMPARE(m->at(3).cells[2].text, u"—"_s);
        QCOMPARE(m->at(3).cells[3].text, u"-0 UZS"_s);
        QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    // A failed load hides the total along with the list, so no balance is shown that was never
    // received. The refresh button then has to lead out of the error page, and a balance of 0 is
    // shown as a real value beside the hint for an empty list.
    void emptyAndFailed() {
        UiRig ui;
        ui.rig.service.reply("GET", refHistoryRoute, devserver::Reply::json(500, Json{{"message", "Xato"}}));
        auto* s = ui.host.setContent(new BalanceHistorySection(ui.container()));
        QVERIFY(ui.runUntil([&] { return s->body()->page() == AsyncStack::Page::Error; }));
        QVERIFY(!s->totalLabel()->isVisible());
        ui.rig.service.reply("GET", refHistoryRoute,
                             devserver::Reply::json(200, Json{{"total_balance", 0}, {"invited_count", Json::array()}}));
        QTest::mouseClick(s->refreshButton(), Qt::LeftButton);
        QVERIFY(ui.runUntil([&] { return s->body()->page() == AsyncStack::Page::Content; }));
        QCOMPARE(
            s->emptyHint()->text(),
            u"Siz taklif qilgan foydalanuvchilar pullik obuna sotib olganda, referal hisobingizga pul yoziladi."_s);
        QCOMPARE(s->totalLabel()->text(), u"Referal hisob: 0 UZS"_s);
    }
};

// Both classes declare Q_OBJECT in a .cpp file, so the moc output has to be included at the end,
// after their definitions.
BEXLORA_TEST(ReferralSectionTest)
BEXLORA_TEST(BalanceHistorySectionTest)
#include "referral_section_test.moc"

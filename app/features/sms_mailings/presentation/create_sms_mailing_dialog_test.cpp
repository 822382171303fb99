/*
 * Drives the folder chips and the SMS mailing dialog as real widgets against a fake service and
 * checks what they show, post and return. A test first registers canned replies, then builds the
 * widget or opens the dialog, lets the queued work run with settle(), and only then reads widgets,
 * recorded requests and toasts. Replies have to be in place before the step that fetches them, and
 * a check made before settling sees the loading or sending state on purpose. The dialog tests
 * share DialogRig, which signs in, selects a shop, opens the dialog through its awaited entry
 * point and keeps what that returned.
 */
#include "features/sms_mailings/presentation/create_sms_mailing_dialog.h"

#include "core/network/request_client.h"
#include "core/network/settled_write.h"
#include "core/state/spawn.h"
#include "core/storage/unsettled_writes.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/mailings_common/presentation/recipient_picker.h"
#include "features/sms_mailings/sms_mailings_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <QtWidgets/QLabel>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;
using namespace mailings;
using smsmailingstest::MailingBook;
using smsmailingstest::Reply;
using smsmailingstest::Rig;

// The macro makes both types known as meta types, which QTest::addColumn and QFETCH rely on for
// the columns of the lost-answer test. It specialises a Qt template, so it has to stay at global
// scope, outside the namespaces below.
Q_DECLARE_METATYPE(MailingBook::Fault)
Q_DECLARE_METATYPE(WriteState)

namespace {
// The fake service matches requests by this pattern, with {shop} standing for the shop's id;
// pathOf then gives the path really asked for, so a test can check which shop went into it.
const QString chipsFoldersRoute = u"api/mobile/shops/{shop}/client-folders"_s;

// Reads through chips(), so the captions come in display order and the list is empty while nothing
// shows.
QStringList chipsCaptions(const FolderChips& chips) {
    QStringList out;
    for (AppButton* chip : chips.chips()) out << chip->text();
    return out;
}
// Gives the ticks in the same order as chipsCaptions, so position 0 is the chip of no folder in
// both.
QList<bool> chipsTicks(const FolderChips& chips) {
    QList<bool> out;
    for (AppButton* chip : chips.chips()) out << chip->isChecked();
    return out;
}
}  // namespace

// Exercises the chips without the dialog. Each test that builds them gives shop 3 and its own
// onSelect, taking the dialog's place, so it decides itself whether a reported choice is passed
// back.
class FolderChipsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The language is global state and some tests switch it. A failed comparison leaves its test
    // at once, so putting the language back here, after each run, keeps a failure from spilling
    // into the next test.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void captions_data() {
        QTest::addColumn<std::optional<QString>>("icon");
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<qint64>>("count");
        QTest::addColumn<QString>("caption");
        QTest::newRow("icon, name, count")
            << std::optional(u"⭐"_s) << std::optional(u"VIP"_s) << std::optional<qint64>(12) << u"⭐ VIP 12"_s;
        QTest::newRow("empty icon, no count")
            << std::optional(QString()) << std::optional(u"Qarzdorlar"_s) << std::optional<qint64>() << u"Qarzdorlar"_s;
        // Nought is a known count and is printed; only an absent one is left out. Testing the
        // number in place of the optional would turn "Yangi 0" into "Yangi".
        QTest::newRow("a count of nought")
            << std::optional<QString>() << std::optional(u"Yangi"_s) << std::optional<qint64>(0) << u"Yangi 0"_s;
    }
    void captions() {
        QFETCH(std::optional<QString>, icon);
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<qint64>, count);
        QFETCH(QString, caption);
        QCOMPARE(folderChipCaption(MailingFolder{.id = 1, .name = name, .icon = icon, .clientsCount = count}), caption);
    }

    // The dialog's choice decides what is ticked; a tap on the chosen chip reports it again.
    void theChipsReportTheirFolder() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", chipsFoldersRoute,
                          Reply::json(200, Json{{"data",
                                                 {{{"id", 4}, {"name", "VIP"}, {"icon", "⭐"}, {"clients_count", 12}},
                                                  {{"id", 5}, {"name", "Qarzdorlar"}}}}}));
        // Each tap adds one entry, an empty optional standing for the chip of no folder. The list
        // is declared after the rig and before the host, so the chips, which refer to both the
        // container and this list, are destroyed before either.
        QList<std::optional<qint64>> picked;
        QWidget host;
        host.resize(600, 60);
        auto* column = new QVBoxLayout(&host);
        auto& chips = *new FolderChips(
            rig.container(), 3, std::nullopt, [&picked](std::optional<qint64> id) { picked << id; }, &host);
        column->addWidget(&chips);
        host.show();
        // Nothing while they load.
        QVERIFY(chips.isHidden());
        rig.tc->settle();
        // The 3 in the path is the shop id given to the constructor.
        QCOMPARE(rig.pathOf("GET", chipsFoldersRoute), u"api/mobile/shops/3/client-folders"_s);
        QVERIFY(!chips.isHidden());
        // The second folder came with neither icon nor client count, so its caption is the bare
        // name with no stray spaces around it.
        QCOMPARE(chipsCaptions(chips), (QStringList{u"Barchasi"_s, u"⭐ VIP 12"_s, u"Qarzdorlar"_s}));
        QCOMPARE(chipsTicks(chips), (QList<bool>{true, false, false}));

        // The tap reports folder 4, yet the ticks stay on the first chip because nobody has passed
        // the choice back. A button that kept the toggle of its own click would fail the
        // comparison after this one.
        QTest::mouseClick(chips.chips().at(1), Qt::LeftButton);
        QCOMPARE(picked, (QList<std::optional<qint64>>{4}));
        QCOMPARE(chipsTicks(chips), (QList<bool>{true, false, false}));
        chips.setSelectedFolderId(4);
        QCOMPARE(chipsTicks(chips), (QList<bool>{false, true, false}));
        QTest::mouseClick(chips.chips().at(1), Qt::LeftButton);
        QCOMPARE(picked.last(), std::optional<qint64>(4));
        QCOMPARE(chipsTicks(chips), (QList<bool>{false, true, false}));
        QTest::mouseClick(chips.chips().at(0), Qt::LeftButton);
        QCOMPARE(picked.last(), std::optional<qint64>());

        // The caption is waited for because the chips learn of the language through a Qt change
        // event, which may need the event loop to run. The macro calls chips() anew on each try,
        // so it also copes with the buttons being rebuilt meanwhile.
        l10n::setLanguage(u"ru");
        QTRY_COMPARE(chips.chips().at(0)->text(), u"Все"_s);
    }

    void noFoldersTakeNoSpace_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("emptyList");
        QTest::newRow("none") << 200 << true;
        QTest::newRow("unreadable") << 404 << false;
    }
    // A shop without folders and a failed load must look alike: the row stays hidden and holds no
    // chips, not even the one for no folder.
    void noFoldersTakeNoSpace() {
        QFETCH(int, status);
        QFETCH(bool, emptyList);
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", chipsFoldersRoute,
                          emptyList ? Reply::json(status, Json{{"data", Json::array()}})
                                    : Reply::json(status, Json{{"message", "Xato"}}));
        QWidget host;
        auto* column = new QVBoxLayout(&host);
        auto* chips = new FolderChips(
            rig.container(), 3, std::nullopt, [](std::optional<qint64>) {}, &host);
        column->addWidget(chips);
        host.show();
        rig.tc->settle();
        // Shows that the folders were really asked for. Without it the two checks below would also
        // pass for chips that had not begun to load, since those are hidden and empty as well.
        QVERIFY(rig.service.lastRequest("GET", chipsFoldersRoute));
        QVERIFY(chips->isHidden());
        QVERIFY(chips->chips().isEmpty());
    }

    // Closed while its folders load: the answer lands nowhere.
    void closedWhileLoading() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", chipsFoldersRoute, Reply::json(200, Json{{"data", {{{"id", 4}, {"name", "VIP"}}}}}));
        int picked = 0;
        // No parent is given, so the unique_ptr is the sole owner and the test can destroy the
        // chips at a moment of its choosing.
        auto chips = std::make_unique<FolderChips>(rig.container(), 3, std::nullopt,
                                                   [&picked](std::optional<qint64>) { ++picked; });
        chips->show();
        // The order matters: the chips go before settle() gets to run the load to its end, so
        // whatever arrives finds no widget to update.
        chips.reset();
        rig.tc->settle();
        // The chips were the one listener of shop 3's folders here. Once their subscription is
        // dropped the provider has to leave the container too; one that stayed would mean a
        // subscription outlived its widget.
        QVERIFY(!rig.container().exists(mailingFoldersProvider(3)));
        QCOMPARE(picked, 0);
    }
};

BEXLORA_TEST(FolderChipsTest)

namespace smsdialogtest {
namespace {

const QString gatewayRoute = u"api/mobile/shops/{shop}/sms-gateway"_s;
const QString clientsRoute = u"api/mobile/shops/{shop}/clients/all-for-selection"_s;
const QString phoneRoute = u"api/mobile/shops/{shop}/check-phone"_s;
const QString statusRoute = u"api/mobile/sms-mailings/service-status"_s;
const QString ownerStatusRoute = u"api/mobile/shops/{shop}/owner-status"_s;
const QString currenciesRoute = u"api/mobile/currencies"_s;

// Long enough for two seven-bit SMS.
const std::string twoSmsText(200, 'a');

// The two texts differ in length so that a count tells which language was used. One seven-bit SMS
// holds 160 characters and a part of a longer one 153, so 200 letters need two; the eight Cyrillic
// letters fit in one.
Json templateJson(qint64 id, const char* status, bool active = true) {
    return Json{{"id", id},
                {"type", "custom"},
                {"title_uz", "Eslatma " + std::to_string(id)},
                {"status", status},
                {"is_active", active},
                {"content_uz", twoSmsText},
                {"content_ru", "Короткий"}};
}

// The balances are keyed by currency code. By default there are none, so no currency is found
// among the clients and the dialog has no balance currency to offer.
Json clientJson(qint64 id, Json inBalances = Json::object()) {
    return Json{{"id", id}, {"name", "Mijoz " + std::to_string(id)}, {"in_balances", std::move(inBalances)}};
}

// Completed, with no mailing.
const std::optional<std::optional<qint64>> closedWithoutResult{std::in_place, std::nullopt};

// Has the same id, 7, as the first template the fake service lists, so a dialog opened with it and
// one where it is picked from the cards end up with the same choice.
SmsTemplate readyTemplate() { return SmsTemplate::fromJson(templateJson(7, "ready")); }

// The fake service of one owned shop (two when asked) and a window with its in-window layer.
struct DialogRig : Rig {
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    // Three states: no value while the dialog is open, a value holding nothing when it closed
    // without sending, and a value holding the mailing's id after a send. A test that opens the
    // dialog twice has to reset it in between.
    std::optional<std::optional<qint64>> result;  // outer: the dialog completed

    // Sets up a shop in which nothing blocks a send: credits left, a known gateway, a confirmed
    // phone and an available service. A test then replaces just the replies it is about, before
    // open(), since a later reply for a route takes the place of the earlier one.
    explicit DialogRig(Json quota = Json{{"sms_count", 100}, {"used_sms", 0}}) {
        service.reply("GET", u"api/mobile/shops/{shop}"_s,
                      Reply::json(200, Json{{"data", {{"id", 3}, {"user_type", "OWNER"}}}}));
        // Shop 4 is there for the test that changes the shop while the dialog is open; the others
        // stay with shop 3.
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data",
                                             {{{"id", 3}, {"name", "Bir"}, {"user_type", "OWNER"}},
                                              {{"id", 4}, {"name", "Ikki"}, {"user_type", "OWNER"}}}}}));
        service.reply("GET", ownerStatusRoute, Reply::json(200, Json{{"data", quota}}));
        service.reply("GET", gatewayRoute, Reply::json(200, Json{{"data", {{"reminder_provider", "eskiz"}}}}));
        service.reply("GET", phoneRoute, Reply::json(200, Json{{"has_valid_phone", true}}));
        service.reply("GET", statusRoute, Reply::json(200, Json{{"service_available", true}}));
        // One template is ready and one is still queued, which gives the first step one card that
        // can be chosen and one that cannot.
        service.reply("GET", smsmailingstest::serviceTemplatesRoute,
                      Reply::json(200, Json{{"data", {templateJson(7, "ready"), templateJson(8, "queued")}}}));
        service.reply("GET", smsmailingstest::userTemplatesRoute, Reply::json(200, Json{{"data", Json::array()}}));
        // Six clients at two SMS each need 12, which is what puts a quota of 10 out of reach in
        // the credit gate test.
        service.reply("GET", clientsRoute,
                      Reply::json(200, Json{{"data",
                                             {clientJson(1), clientJson(2), clientJson(3), clientJson(4), clientJson(5),
                                              clientJson(6)}}}));
        signIn();
        // Has to come before open(), because without a selected shop no dialog is made.
        selectShop(3);
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        // The overlays get the test's clock, so their timing follows the time the test sets or
        // advances and not real time.
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
    }
    // The window goes first, while the container in the base class still exists, because the
    // dialog inside it holds a reference to that container. Settling afterwards lets the work cut
    // off by this run out before the rig's own members are destroyed.
    ~DialogRig() {
        window.reset();
        settle();
    }
    // Advancing by nought moves no time but gives timers that are already due their turn; the
    // second settle then finishes whatever those timers started.
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }

    // A coroutine with parameters and not a capturing lambda: the template is copied into the
    // coroutine's frame and so lasts until the dialog completes. The context, the container and
    // the rig are held only by pointer or reference and must outlive the wait.
    static QCoro::Task<void> await(QWidget* context, ProviderContainer& container, std::optional<SmsTemplate> t,
                                   DialogRig* rig) {
        auto showing = showCreateSmsMailingDialog(context, container, std::move(t));
        rig->result = co_await std::move(showing);
    }
    // Starts the awaited opening, settles, and returns the content of the topmost dialog, or null
    // when there is none or it is of another kind. The pointer is borrowed: once the dialog has
    // closed, go by result and not by the pointer.
    CreateSmsMailingDialog* open(std::optional<SmsTemplate> t = std::nullopt) {
        spawn(await(window.get(), container(), std::move(t), this), window.get());
        settle();
        OverlayDialog* top = host->topDialog();
        return top ? dynamic_cast<CreateSmsMailingDialog*>(top->content()) : nullptr;
    }
};

}  // namespace

// The first two tables check free functions without any window. The remaining tests open the
// dialog over a new DialogRig, so replies, choices and toasts do not carry over from one to the
// next.
class CreateSmsMailingDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The first row is the blocked case: 10 credits for 12 SMS and an empty wallet. The own phone,
    // the unknown gateway and a mailing of nothing pass with 0 credits and an empty wallet, which
    // shows that each opens the gate by itself.
    void creditGate_data() {
        QTest::addColumn<bool>("withQuota");
        QTest::addColumn<qint64>("remaining");
        QTest::addColumn<double>("wallet");
        QTest::addColumn<QString>("gateway");  // empty: none known
        QTest::addColumn<qint64>("needed");
        QTest::addColumn<bool>("passes");
        QTest::newRow("short of credits, empty wallet")
            << true << qint64(10) << 0.0 << u"eskiz"_s << qint64(12) << false;
        QTest::newRow("a wallet above nought") << true << qint64(10) << 0.01 << u"eskiz"_s << qint64(12) << true;
        // Credits equal to the need are enough, 12 for 12, so the comparison has to include
        // equality.
        QTest::newRow("just enough credits") << true << qint64(12) << 0.0 << u"eskiz"_s << qint64(12) << true;
        // A shop that used more than its quota has a negative remainder. It must stay signed: read
        // as unsigned, -5 would become a huge number and let the mailing through.
        QTest::newRow("overspent") << true << qint64(-5) << 0.0 << u"eskiz"_s << qint64(1) << false;
        QTest::newRow("own phone") << true << qint64(0) << 0.0 << u"mobsms"_s << qint64(12) << true;
        QTest::newRow("no gateway known") << true << qint64(0) << 0.0 << QString() << qint64(12) << true;
        QTest::newRow("no quota") << false << qint64(0) << 0.0 << u"eskiz"_s << qint64(12) << true;
        QTest::newRow("nothing to send") << true << qint64(0) << 0.0 << u"eskiz"_s << qint64(0) << true;
    }
    void creditGate() {
        QFETCH(bool, withQuota);
        QFETCH(qint64, remaining);
        QFETCH(double, wallet);
        QFETCH(QString, gateway);
        QFETCH(qint64, needed);
        QFETCH(bool, passes);
        std::optional<MailingQuota> quota;
        // With nothing used, the whole smsCount is what is left, so the column can state the
        // remainder directly, even a negative one.
        if (withQuota) quota = MailingQuota{.smsCount = remaining, .usedSms = 0, .walletBalance = wallet};
        std::optional<ShopGatewayInfo> info;
        if (!gateway.isEmpty()) info = ShopGatewayInfo{gateway, std::optional(u"+998901234567"_s)};
        QCOMPARE(smsCreditGatePasses(quota, info, needed), passes);
    }

    // The service knows UZS, USD and RUB. Clients with UZS and EUR share just one code with it, so
    // nothing is offered; adding USD makes two, giving ids 1 and 2. The rouble occurs in no
    // client's balances and EUR is unknown to the service, so neither appears.
    void balanceCurrencies_data() {
        QTest::addColumn<QList<QStringList>>("clientCodes");
        QTest::addColumn<QList<qint64>>("offered");
        QTest::newRow("one currency among the clients")
            << QList<QStringList>{{u"UZS"_s}, {u"UZS"_s}} << QList<qint64>{};
        QTest::newRow("only one known to the service") << QList<QStringList>{{u"UZS"_s}, {u"EUR"_s}} << QList<qint64>{};
        QTest::newRow("two known") << QList<QStringList>{{u"UZS"_s}, {u"USD"_s, u"EUR"_s}} << QList<qint64>{1, 2};
    }
    void balanceCurrencies() {
        QFETCH(QList<QStringList>, clientCodes);
        QFETCH(QList<qint64>, offered);
        QList<MailingClient> clients;
        // The first client of a row gets in-balances and the second out-balances. In the row "two
        // known" the dollar therefore occurs only in an out-balance; if those were ignored, one
        // match would remain and the offer would be empty.
        for (const QStringList& codes : clientCodes) {
            MailingClient c;
            c.id = clients.size() + 1;
            // Out-balances count as much as in-balances.
            for (const QString& code : codes)
                (clients.size() % 2 ? c.outBalances : c.inBalances) << std::pair(code, 1.0);
            clients << c;
        }
        const QList<Currency> service{{1, u"So'm"_s, u"UZS"_s}, {2, u"Dollar"_s, u"USD"_s}, {3, u"Rubl"_s, u"RUB"_s}};
        QList<qint64> ids;
        for (const Currency& c : smsBalanceCurrencies(clients, service)) ids << c.id;
        QCOMPARE(ids, offered);
    }

    // Without a template it starts at the templates; one not ready cannot be chosen; a ready one
    // leads to the recipients, from where the back button returns keeping it.
    void theStepsFollowTheTemplate() {
        DialogRig rig;
        CreateSmsMailingDialog* dialog = rig.open();
        QVERIFY(dialog);
        QCOMPARE(dialog->step(), CreateSmsMailingDialog::Step::Template);
        QCOMPARE(dialog->titleLabel()->text(), u"Shablon tanlash"_s);
        QVERIFY(dialog->backButton()->isHidden());
        // isVisible() is also false when a parent is hidden, so this holds whether the step hides
        // the button itself or the whole footer around it.
        QVERIFY(!dialog->sendButton()->isVisible());
        const QList<SmsTemplateCard*> cards = dialog->templateStep()->cards();
        QCOMPARE(cards.size(), 2);
        // The second card is template 8, still queued. The click below goes to a disabled widget,
        // so the dialog has to stay on the first step.
        QVERIFY(!cards.at(1)->isEnabled());
        QTest::mouseClick(cards.at(1), Qt::LeftButton);
        QCOMPARE(dialog->step(), CreateSmsMailingDialog::Step::Template);
        QTest::mouseClick(cards.at(0), Qt::LeftButton);
        QCOMPARE(dialog->step(), CreateSmsMailingDialog::Step::Recipients);
        QCOMPARE(dialog->titleLabel()->text(), u"Mijozlarni tanlash"_s);
        QVERIFY(dialog->backButton()->isVisible());
        QTest::mouseClick(dialog->backButton(), Qt::LeftButton);
        QCOMPARE(dialog->step(), CreateSmsMailingDialog::Step::Template);
        QCOMPARE(dialog->chosenTemplate()->id, 7);
        // The cards are asked for again and not taken from the list above, so the check does not
        // depend on the step keeping the same widgets after going back.
        QVERIFY(dialog->templateStep()->cards().at(0)->isChosen());
    }

    // Opened with a template: the recipients at once, no way back; each opening fetches the
    // templates again.
    void openedWithATemplate() {
        DialogRig rig;
        CreateSmsMailingDialog* dialog = rig.open(readyTemplate());
        QVERIFY(dialog);
        QCOMPARE(dialog->step(), CreateSmsMailingDialog::Step::Recipients);
        QVERIFY(dialog->backButton()->isHidden());
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.result, closedWithoutResult);
        // The templates kept loaded elsewhere are fetched again by the next opening.
        Subscriptions keep;
        // This listener keeps the templates loaded between the two openings. Without it a fresh
        // fetch could simply come from the provider having been dropped on closing, and would not
        // show that opening the dialog forces one.
        keep += rig.container().listen(smsTemplatesProvider(3), [] {});
        rig.settle();
        const int fetched = rig.service.count("GET", smsmailingstest::serviceTemplatesRoute);
        rig.result.reset();
        QVERIFY(rig.open(readyTemplate()));
        rig.settle();
        // The count was taken after the listener's own load had settled, so any increase comes
        // from the second opening. More than before is enough; the number of fetches is left open.
        QVERIFY(rig.service.count("GET", smsmailingstest::serviceTemplatesRoute) > fetched);
    }

    // Three clients and a text of two SMS: six; the folder change keeps them counted.
    void theFooterCountsWhatGoesOut() {
        l10n::setLanguage(u"ru");
        DialogRig rig;
        CreateSmsMailingDialog* dialog = rig.open(readyTemplate());
        QVERIFY(!dialog->estimateLabel()->isVisible());
        QVERIFY(!dialog->sendButton()->isEnabled());
        dialog->setSelectedIds({1, 2, 3});
        QCOMPARE(dialog->selectedLabel()->text(), u"Выбрано: 3"_s);
        QVERIFY(dialog->estimateLabel()->isVisible());
        // Three clients times the one-SMS Russian text.
        QCOMPARE(dialog->estimateLabel()->text(), u"Будет отправлено ≈3 SMS"_s);
        // The Uzbek text is two SMS long.
        l10n::setLanguage(u"uz");
        // Three clients times the two-SMS Uzbek text. There is no settle() in between: the
        // estimate has to follow the language as soon as it changes.
        QCOMPARE(dialog->estimateLabel()->text(), u"≈6 ta SMS yuboriladi"_s);
        l10n::setLanguage(u"ru");
        dialog->setSelectedIds({1, 2, 3});
        QVERIFY(dialog->sendButton()->isEnabled());

        // The new folder holds only client 9, so none of the chosen clients is in the list any
        // more.
        rig.service.reply("GET", clientsRoute, Reply::json(200, Json{{"data", {clientJson(9)}}}));
        dialog->chooseFolder(5);
        rig.settle();
        QCOMPARE(rig.queryOf("GET", clientsRoute), QStringList{u"folder_id=5"_s});
        QCOMPARE(dialog->picker()->findChild<RecipientListView*>()->model()->rowCount(), 1);
        // The dialog holds the choice as ids, apart from the rows the picker shows. Clients picked
        // in one folder therefore still count, and would be sent to, while another folder is on
        // screen.
        QCOMPARE(dialog->selectedIds(), (QList<qint64>{1, 2, 3}));
        QCOMPARE(dialog->selectedLabel()->text(), u"Выбрано: 3"_s);
    }

    void theCreditGateBlocksTheSend_data() {
        QTest::addColumn<double>("wallet");
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("empty wallet") << 0.0 << u"eskiz"_s << true;
        QTest::newRow("a tiyin in the wallet") << 0.01 << u"eskiz"_s << false;
        QTest::newRow("own phone") << 0.0 << u"mobsms"_s << false;
    }
    void theCreditGateBlocksTheSend() {
        QFETCH(double, wallet);
        QFETCH(QString, gateway);
        QFETCH(bool, blocked);
        // The quota leaves 10 credits for the 12 SMS needed, so the credits alone never suffice
        // here and the wallet or the gateway decides each row. The wallet is read from the nested
        // owner object.
        DialogRig rig(Json{{"sms_count", 10}, {"used_sms", 0}, {"owner", {{"wallet_balance", wallet}}}});
        rig.service.reply(
            "GET", gatewayRoute,
            Reply::json(
                200,
                Json{{"data", {{"reminder_provider", gateway.toStdString()}, {"sender_number", "+998901112233"}}}}));
        CreateSmsMailingDialog* dialog = rig.open(readyTemplate());
        rig.settle();
        dialog->setSelectedIds({1, 2, 3, 4, 5, 6});
        QCOMPARE(dialog->neededSms(), 12);
        QCOMPARE(dialog->creditBanner()->isVisible(), blocked);
        QCOMPARE(dialog->sendButton()->isEnabled(), !blocked);
        if (blocked)
            QCOMPARE(dialog->creditBanner()->text(),
                     u"SMS limiti tugagan, hamyonda esa yuborish uchun mablag' yetarli emas."_s);
    }

    // An unconfirmed phone and an unavailable service each show their banner and stop the send;
    // failures to check them stop nothing.
    void theChecksBeforeTheSend() {
        {
            DialogRig rig;
            rig.service.reply("GET", phoneRoute, Reply::json(200, Json{{"has_valid_phone", false}}));
            rig.service.reply("GET", statusRoute, Reply::json(200, Json{{"service_available", false}}));
            CreateSmsMailingDialog* dialog = rig.open(readyTemplate());
            rig.settle();
            dialog->setSelectedIds({1});
            QVERIFY(dialog->phoneBanner()->isVisible());
            QVERIFY(dialog->serviceBanner()->isVisible());
            QVERIFY(!dialog->sendButton()->isEnabled());
            // Calls submit() directly, past the disabled button, to show that it makes the checks
            // itself. Both phone and service are bad here, and the phone is the one reported,
            // which fixes the order of the two.
            dialog->submit();
            QCOMPARE(dialog->errorText(), std::optional(u"Biznes telefon raqami tasdiqlanmagan"_s));
            QVERIFY(!rig.service.lastRequest("POST", smsmailingstest::sendRoute));
        }
        {
            DialogRig rig;
            rig.service.reply("GET", phoneRoute, Reply::json(404, Json{{"message", "Xato"}}));
            rig.service.reply("GET", statusRoute, Reply::json(404, Json{{"message", "Xato"}}));
            CreateSmsMailingDialog* dialog = rig.open(readyTemplate());
            rig.settle();
            dialog->setSelectedIds({1});
            QVERIFY(!dialog->phoneBanner()->isVisible());
            QVERIFY(!dialog->serviceBanner()->isVisible());
            QVERIFY(dialog->sendButton()->isEnabled());
        }
    }

    // The checks in their order, each cleared by the next change of the choice.
    void theSubmitChecks() {
        DialogRig rig;
        CreateSmsMailingDialog* dialog = rig.open();
        // Called directly because the send button does not show on this step. Template and clients
        // are both lacking, and the template is named first.
        dialog->submit();
        QCOMPARE(dialog->errorText(), std::optional(u"Shablon tanlanmagan"_s));
        dialog->chooseTemplate(readyTemplate());
        QCOMPARE(dialog->errorText(), std::nullopt);
        dialog->submit();
        QCOMPARE(dialog->errorText(), std::optional(u"Mijozlar tanlanmagan"_s));
        QVERIFY(dialog->errorLabel()->isVisible());
        dialog->setSelectedIds({2});
        QCOMPARE(dialog->errorText(), std::nullopt);
        QVERIFY(!rig.service.lastRequest("POST", smsmailingstest::sendRoute));
    }

    // A failure keeps every choice and the send usable; the success posts the batch with the
    // balance currency, reloads the lists, toasts and gives the mailing's id.
    void theSend() {
        DialogRig rig;
        rig.service.reply(
            "GET", currenciesRoute,
            Reply::json(200, Json{{"data", {{{"id", 1}, {"code", "UZS"}}, {{"id", 2}, {"code", "USD"}}}}}));
        // Between them the two clients have balances in two currencies the service knows, the
        // least for which currency chips are offered.
        rig.service.reply(
            "GET", clientsRoute,
            Reply::json(200, Json{{"data", {clientJson(4, {{"UZS", -100}}), clientJson(2, {{"USD", -5}})}}}));
        CreateSmsMailingDialog* dialog = rig.open(readyTemplate());
        rig.settle();
        QCOMPARE(dialog->currencyChips().size(), 2);
        QTest::mouseClick(dialog->currencyChips().at(1), Qt::LeftButton);
        QCOMPARE(dialog->currencyId(), std::optional<qint64>(2));
        // Deliberately not in ascending order: the posted client_ids further down must keep the
        // order [4,2] of the choice.
        dialog->setSelectedIds({4, 2});

        rig.service.reply("POST", smsmailingstest::sendRoute, Reply::json(422, Json{{"message", "Limit tugadi"}}));
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
        // Read before settling, while the request is still under way; the flag has to be up as
        // soon as the button is pressed, so that a second press cannot start another send.
        QVERIFY(dialog->isSending());
        rig.settle();
        QVERIFY(!dialog->isSending());
        // The text comes from the service's answer, so its reason for refusing reaches the user as
        // it was given.
        QCOMPARE(dialog->errorLabel()->text(), u"Limit tugadi"_s);
        QVERIFY(dialog->errorLabel()->isVisible());
        QVERIFY(dialog->sendButton()->isEnabled());
        QCOMPARE(dialog->selectedIds(), (QList<qint64>{4, 2}));
        QVERIFY(!rig.result);

        int statistics = 0;
        rig.service.reply("GET", smsmailingstest::statisticsRoute, Reply::json(200, Json{{"total", 1}}));
        Subscriptions keep;
        // Listening keeps the statistics alive, so reloading them after the send can be noticed.
        // The first load also calls the listener, which is why the counter goes back to nought
        // once that has settled.
        keep += rig.container().listen(smsStatisticsProvider, [&statistics] { ++statistics; });
        rig.settle();
        statistics = 0;
        rig.service.reply("POST", smsmailingstest::sendRoute, Reply::json(201, Json{{"sms_mailing", {{"id", 55}}}}));
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.pathOf("POST", smsmailingstest::sendRoute), u"api/mobile/shops/3/sms-mailings/send-batch"_s);
        // Compared as a whole string, so the test also fixes what is left out: with no planned
        // time chosen, the body has no field for one. The 2 is the currency picked on the second
        // chip.
        QCOMPARE(rig.bodyOf("POST", smsmailingstest::sendRoute),
                 std::string(R"({"template_id":7,"client_ids":[4,2],"variables":{"currency_id":2}})"));
        QCOMPARE(rig.result, std::optional<std::optional<qint64>>(55));
        QCOMPARE(overlaytest::toastTexts(*rig.host), QStringList{u"SMS jo'natma yaratildi"_s});
        QVERIFY(statistics > 0);
    }

    // A send whose answer was lost is looked for among the shop's mailings while the dialog says
    // so and offers nothing to press; whatever the screen offers afterwards, the service holds
    // the mailing once. The same mailing an hour old and another of the same template to other
    // clients just now are not it.
    void aLostAnswerIsNeverSentTwice_data() {
        QTest::addColumn<MailingBook::Fault>("fault");
        QTest::addColumn<bool>("listFails");
        QTest::addColumn<WriteState>("state");
        // In the rows drop, cut and hang the service did record the mailing and only its answer
        // fails to arrive, so the check finds it. In "not made" nothing was recorded, and in the
        // last row the list cannot be read, so the outcome stays open.
        QTest::newRow("drop") << MailingBook::Fault::drop << false << WriteState::found;
        QTest::newRow("cut") << MailingBook::Fault::cut << false << WriteState::found;
        QTest::newRow("hang") << MailingBook::Fault::hang << false << WriteState::found;
        QTest::newRow("not made") << MailingBook::Fault::notMade << false << WriteState::notMade;
        QTest::newRow("the check fails") << MailingBook::Fault::drop << true << WriteState::unsettled;
    }
    void aLostAnswerIsNeverSentTwice() {
        QFETCH(MailingBook::Fault, fault);
        QFETCH(bool, listFails);
        QFETCH(WriteState, state);
        DialogRig rig;
        MailingBook book(rig.service, rig.serviceClock, smsmailingstest::smsChannel);
        book.seed(7, {2, 4}, rig.serviceClock.nowMs() - 3'600'000);
        book.seed(7, {1}, rig.serviceClock.nowMs());
        // The list answers only after a second on the service's clock. That holds the dialog in
        // its checking state long enough to be examined, until the test advances that clock
        // itself.
        book.book().listDelayMs = 1000;
        book.book().listFails = listFails;
        // The two seeded mailings take ids 1 and 2, so the one sent gets 3. That is also true when
        // the first attempt was not made, since it used up no id.
        const qint64 sentId = 3;
        CreateSmsMailingDialog* dialog = rig.open(readyTemplate());
        dialog->setSelectedIds({2, 4});
        // Armed once the dialog is open and spent on the first send: in the row "not made" the
        // second press goes through normally.
        book.arm(fault);
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
        rig.settle();
        if (fault == MailingBook::Fault::hang) {
            QVERIFY(dialog->isSending() && !dialog->isSettling());
            // A hanging request gives no sign until its time limit runs out, so the dialog is
            // still plainly sending. Advancing 61 seconds passes the limit, and only then does the
            // check begin.
            rig.tc->advance(61'000);
            rig.settle();
        }

        // Checking: said so, and neither the send nor what went into it can be touched.
        QVERIFY(dialog->isSettling());
        QCOMPARE(dialog->errorLabel()->text(), settlingWriteMessage());
        QCOMPARE(dialog->errorLabel()->property("tone").toString(), u"secondary"_s);
        QVERIFY(dialog->errorLabel()->isVisible());
        QVERIFY(!dialog->sendButton()->isEnabled());
        QVERIFY(!dialog->picker()->isEnabled());
        QVERIFY(!dialog->scheduleField()->isEnabled());
        // Not just the widgets are locked: a choice set from code is ignored as well, so the
        // clients being looked for stay those that were sent.
        dialog->setSelectedIds({1});
        QCOMPARE(dialog->selectedIds(), (QList<qint64>{2, 4}));
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
        rig.serviceClock.advance(1000);
        rig.settle();
        // A failed read is tried twice more, as every GET.
        for (const qint64 retryMs : RequestClient::retryDelaysMs) {
            if (!listFails) break;
            QVERIFY(dialog->isSettling());
            // Two clocks take turns: the test clock runs out the wait before the next try, then
            // the service's clock lets the list's one-second answer arrive. Advancing only one of
            // them would leave the dialog checking.
            rig.tc->advance(retryMs);
            rig.settle();
            rig.serviceClock.advance(1000);
            rig.settle();
        }

        // Whatever the screen offers now is pressed.
        const bool open = rig.host->topDialog() != nullptr;
        QCOMPARE(open, state == WriteState::notMade);
        if (open) {
            QVERIFY(!dialog->isSettling());
            QCOMPARE(dialog->errorLabel()->text(), settledWriteMessage(WriteState::notMade));
            QVERIFY(dialog->errorLabel()->property("tone").toString().isEmpty());
            QVERIFY(dialog->sendButton()->isEnabled());
            QVERIFY(dialog->picker()->isEnabled());
            QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
            rig.settle();
        }
        // The two seeded mailings plus exactly one new one, in each row. Where the first attempt
        // was not made, the second press supplies it, hence two posts there and one elsewhere.
        QCOMPARE(book.recorded(), 3);
        QCOMPARE(rig.service.count("POST", smsmailingstest::sendRoute), open ? 2 : 1);
        const QStringList toasts = overlaytest::toastTexts(*rig.host);
        const QList<UnsettledWrite> kept = readUnsettledWrites(rig.store(), u"sms_mailing"_s, 3);
        switch (state) {
        case WriteState::found:
            QCOMPARE(rig.result, std::optional<std::optional<qint64>>(sentId));
            QCOMPARE(toasts, QStringList{settledWriteMessage(WriteState::found)});
            QVERIFY(kept.isEmpty());
            break;
        case WriteState::notMade:
            QCOMPARE(rig.result, std::optional<std::optional<qint64>>(sentId));
            QCOMPARE(toasts, QStringList{u"SMS jo'natma yaratildi"_s});
            QVERIFY(kept.isEmpty());
            break;
        default:
            // The outcome is unknown, so no id is returned, but one record stays in the store for
            // shop 3. Its title names the channel, the template and the number of clients, enough
            // to tell the mailing by later.
            QCOMPARE(rig.result, closedWithoutResult);
            QCOMPARE(toasts, QStringList{settledWriteMessage(WriteState::unsettled)});
            QCOMPARE(kept.size(), 1);
            QCOMPARE(kept.first().title, u"SMS · Eslatma 7 · 2 ta mijoz"_s);
            break;
        }
    }

    // Another shop chosen while the dialog is open: it closes without a result and the first
    // shop's template and clients are never posted to the new shop.
    void aShopChangeClosesTheDialog() {
        DialogRig rig;
        CreateSmsMailingDialog* dialog = rig.open(readyTemplate());
        dialog->setSelectedIds({1, 2});
        rig.selectShop(4);
        rig.settle();
        QCOMPARE(rig.result, closedWithoutResult);
        QVERIFY(!rig.host->topDialog());
        QVERIFY(!rig.service.lastRequest("POST", smsmailingstest::sendRoute));
    }

    // Closed while the send runs: the answer toasts nothing and lands nowhere.
    void closedWhileSending() {
        DialogRig rig;
        CreateSmsMailingDialog* dialog = rig.open(readyTemplate());
        dialog->setSelectedIds({1});
        // The answer is held back for two seconds, so the send is still running when the cancel
        // button is pressed.
        rig.service.reply("POST", smsmailingstest::sendRoute,
                          Reply::json(201, Json{{"sms_mailing", {{"id", 55}}}}).after(2000));
        dialog->submit();
        rig.settle();
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        rig.settle();
        // Three seconds go past the two-second delay, so the answer has had its chance to arrive.
        // The empty toast list then means it was ignored and not that it was still on its way.
        rig.tc->advance(3000);
        rig.settle();
        QCOMPARE(rig.result, closedWithoutResult);
        QVERIFY(overlaytest::toastTexts(*rig.host).isEmpty());
    }

    // A time picked plans the send; a later cancelled pick leaves none; the clear button too.
    void thePlannedTime() {
        DialogRig rig;
        const QDateTime now(QDate(2026, 12, 20), QTime(14, 20, 30));
        // Set before the dialog opens, so the times proposed by the pickers are counted from this
        // fixed moment and not from the real clock.
        rig.tc->clock().setNowMs(now.toMSecsSinceEpoch());
        CreateSmsMailingDialog* dialog = rig.open(readyTemplate());
        // Asks for the topmost dialog anew on each call, because it changes along the way: first
        // the date picker, then the time picker, then the mailing dialog again.
        const auto pickedHost = [&rig] { return rig.host->topDialog(); };
        dialog->pickScheduleTime();
        QTRY_VERIFY(pickedHost()->findChild<QWidget*>(u"datePickerOk"_s));
        QTest::mouseClick(pickedHost()->findChild<QWidget*>(u"datePickerOk"_s), Qt::LeftButton);
        QTRY_VERIFY(pickedHost()->findChild<QWidget*>(u"pickerOk"_s));
        QTest::mouseClick(pickedHost()->findChild<QWidget*>(u"pickerOk"_s), Qt::LeftButton);
        QTRY_VERIFY(dialog->scheduledAt().has_value());
        // Accepting both pickers as they open plans the mailing half an hour ahead with the
        // seconds dropped: 14:20:30 becomes 14:50 on the same day.
        QCOMPARE(*dialog->scheduledAt(), QDateTime(now.date(), QTime(14, 50)));
        QCOMPARE(dialog->scheduleField()->scheduledAt(), dialog->scheduledAt());

        dialog->pickScheduleTime();
        QTRY_VERIFY(pickedHost()->findChild<QWidget*>(u"datePickerOk"_s));
        pickedHost()->dismiss();
        rig.settle();
        QCOMPARE(dialog->scheduledAt(), std::nullopt);
        QCOMPARE(dialog->scheduleField()->scheduledAt(), std::nullopt);
        // Dismissing took away only the picker; the mailing dialog beneath it is on top again.
        QVERIFY(rig.host->topDialog()->content() == dialog);
    }

    // Tab reaches the cards, Space chooses one; on the recipients Tab reaches the folder chips,
    // the list and the buttons, and Space ticks the current client.
    void theKeyboard() {
        DialogRig rig;
        // One folder is needed for the chips to show at all; chips().at(1) below is its chip,
        // after the one for no folder.
        rig.service.reply("GET", u"api/mobile/shops/{shop}/client-folders"_s,
                          Reply::json(200, Json{{"data", {{{"id", 4}, {"name", "VIP"}}}}}));
        CreateSmsMailingDialog* dialog = rig.open();
        SmsTemplateCard* card = dialog->templateStep()->cards().at(0);
        QVERIFY(!dialog->templateStep()->cards().at(1)->isEnabled());
        QWidget* reached = nullptr;
        for (int i = 0; i < 6 && !reached; ++i) {
            // The key goes to whichever widget has the focus at that moment, so the loop walks the
            // focus chain as a user would. It stops at the card, which leaves the focus there for
            // Space.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == card) reached = card;
        }
        QVERIFY(reached);
        QTest::keyClick(card, Qt::Key_Space);
        QCOMPARE(dialog->step(), CreateSmsMailingDialog::Step::Recipients);
        // The folders and clients of the second step have to be loaded first, or there would be no
        // chips or rows to reach.
        rig.settle();

        QSet<QWidget*> seen;
        // Collects what the focus passes in 30 presses, so the test asks only whether a widget can
        // be reached and not in which order. The send button is left out of the checks: with
        // nobody selected it is disabled and takes no focus.
        for (int i = 0; i < 30; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen.insert(QApplication::focusWidget());
        }
        auto* list = dialog->picker()->findChild<RecipientListView*>();
        QVERIFY(seen.contains(dialog->folderChips()->chips().at(1)));
        QVERIFY(seen.contains(list));
        QVERIFY(seen.contains(dialog->scheduleField()));
        QVERIFY(seen.contains(dialog->cancelButton()));
        list->setFocus();
        // Makes client 1, the first in the reply, the current row, so that Space has a definite
        // row to tick.
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(dialog->selectedIds(), QList<qint64>{1});
        QVERIFY(dialog->sendButton()->isEnabled());
    }

    // The preview opens on its header and shows the text; a template without text has no arrow.
    void thePreview() {
        DialogRig rig;
        CreateSmsMailingDialog* dialog = rig.open(readyTemplate());
        QVERIFY(dialog->previewHeader()->isVisible());
        QVERIFY(!dialog->previewText()->isVisible());
        QTest::mouseClick(dialog->previewHeader(), Qt::LeftButton);
        QVERIFY(dialog->previewText()->isVisible());
        QCOMPARE(dialog->previewText()->toPlainText(), QString::fromStdString(twoSmsText));
        // Both languages have to be emptied, since with only the Uzbek text gone the Russian one
        // would be shown in its place.
        SmsTemplate empty = readyTemplate();
        empty.contentUz.reset();
        empty.contentRu.reset();
        // The preview is still expanded at this point. Choosing a template without text has to
        // close it as well as disable its header, or an empty box would stay open with no way to
        // fold it.
        dialog->chooseTemplate(empty);
        QVERIFY(!dialog->previewText()->isVisible());
        QVERIFY(!dialog->previewHeader()->isEnabled());
    }
};

BEXLORA_TEST(CreateSmsMailingDialogTest)

}  // namespace smsdialogtest
#include "create_sms_mailing_dialog_test.moc"

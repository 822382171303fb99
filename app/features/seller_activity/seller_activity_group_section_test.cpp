/*
 * Runs the section in a host window and checks what the user sees and what the service was asked.
 * SectionUi scripts the answers, opens the section and finds its widgets by object name; an answer
 * has to be scripted before the step that requests it. Replies with a delay stay out until
 * serviceClock is advanced, which lets a test look at the state in between. The tests cover
 * reading the status, connecting, unlinking, and a section destroyed during its load.
 */
#include "features/seller_activity/seller_activity_group_section.h"

#include "core/network/request_client.h"
#include "features/seller_activity/presentation/seller_activity_pages_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/spinner.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace seller_activitytest;
using namespace seller_activity;

namespace {

struct SectionUi : UiRig {
    SectionUi() = default;
    // Shop 3 is the one the rig selects, and open() returns with the first load settled.
    SellerActivityGroupSection* open(qint64 shopId = 3) {
        section = host.setContent(new SellerActivityGroupSection(container(), shopId));
        settle();
        return section;
    }
    // False for a hidden widget and equally for a name that is not found, so a negated check
    // relies on the name being spelt exactly.
    bool shows(const char* name) const {
        auto* w = section->findChild<QWidget*>(QString::fromLatin1(name));
        return w && w->isVisibleTo(section);
    }
    QAbstractButton* button(const char* name) const {
        return section->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    // Presses only what a user could press. QVERIFY leaves just this helper when it fails: nothing
    // is clicked, the failure is recorded, and the calling test carries on.
    void click(const char* name) {
        QAbstractButton* b = button(name);
        QVERIFY(b && b->isVisible() && b->isEnabled());
        b->click();
    }
    void answerGroup(Json data) { rig.service.reply("GET", groupRoute, Reply::json(200, dataOf(std::move(data)))); }
    void answerCode(const char* deeplink, const char* web) {
        rig.service.reply("POST", linkCodeRoute,
                          Reply::json(200, dataOf({{"deeplink", deeplink}, {"web_deeplink", web}})));
    }
    int statusReads() const { return rig.service.count("GET", groupRoute); }

    SellerActivityGroupSection* section = nullptr;
};

}  // namespace

class SellerActivityGroupSectionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The language is shared by the whole program and one test switches it to Russian; the Uzbek
    // texts expected elsewhere need it put back.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void cardReadings_data() {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QStringList>("texts");  // shown in the status box and the note, in order
        QTest::addColumn<bool>("linkedActions");
        QTest::newRow("nothing") << QByteArray("{}") << QStringList{u"Guruh ulanmagan"_s} << false;
        // An unlinked group keeps its old title on screen, unlike the "pending" row below, where
        // the same title is left out.
        QTest::newRow("unlinked") << QByteArray(R"({"status":"unlinked","linked":false,"chat_title":"Eski guruh"})")
                                  << QStringList{u"Guruh uzilgan"_s, u"Eski guruh"_s} << false;
        QTest::newRow("another status hides the title")
            << QByteArray(R"({"status":"pending","chat_title":"Eski guruh"})") << QStringList{u"Guruh ulanmagan"_s}
            << false;
        // The group still counts as linked, so the linked title, the chat title and the note
        // appear together, and the actions remain those of a linked group.
        QTest::newRow("bot removed")
            << QByteArray(R"({"status":"bot_removed","linked":true,"chat_title":"Savdo"})")
            << QStringList{u"Ulangan guruh"_s, u"Savdo"_s,
                           u"Bot guruhdan chiqarilgan yoki yozish huquqi yo'q. Guruhni qayta ulang."_s}
            << true;
        // No chat title is given, so the date comes second. The time 10:15 has no zone and is
        // shown with the same hour.
        QTest::newRow("linked at") << QByteArray(
                                          R"({"status":"linked","linked":true,"linked_at":"2024-04-02T10:15:00"})")
                                   << QStringList{u"Ulangan guruh"_s, u"02.04.2024 10:15"_s} << true;
    }
    void cardReadings() {
        QFETCH(QByteArray, status);
        QFETCH(QStringList, texts);
        QFETCH(bool, linkedActions);
        SectionUi ui;
        // The rows hold raw JSON that is wrapped here by hand: {} is sent as {"data":{}}.
        ui.rig.service.reply("GET", groupRoute, Reply::text(200, "{\"data\":" + status + "}", "application/json"));
        ui.open();
        QVERIFY(ui.shows("sellerActivityGroupCard"));
        // The note lies outside the status box, so its text is added separately when visible. That
        // makes three entries for the "bot removed" row and one for "nothing".
        QStringList boxed = shownTexts(ui.section->findChild<QWidget*>(u"sellerActivityStatusBox"_s));
        if (ui.shows("sellerActivityBotRemoved"))
            boxed << shownTexts(ui.section->findChild<QWidget*>(u"sellerActivityBotRemoved"_s));
        QCOMPARE(boxed, texts);
        QCOMPARE(ui.shows("sellerActivityConnect"), !linkedActions);
        QCOMPARE(ui.shows("sellerActivityConnectOther"), linkedActions);
        QCOMPARE(ui.shows("sellerActivityUnlink"), linkedActions);
        QCOMPARE(ui.button(linkedActions ? "sellerActivityConnectOther" : "sellerActivityConnect")->text(),
                 linkedActions ? u"Boshqa guruhga ulash"_s : u"Telegram guruhni ulash"_s);
        // The text is set even while the button is hidden, so this holds for the rows that are not
        // linked too.
        QCOMPARE(ui.button("sellerActivityUnlink")->text(), u"Guruhni uzish"_s);
    }

    void descriptionNamesTheBot() {
        SectionUi ui;
        ui.answerGroup(Json::object());
        ui.open();
        const QString bot = ui.container().read(sellerActivityBotProvider);
        // With an empty name the comparison below could be met by a sentence that names no bot.
        QVERIFY(!bot.isEmpty());
        const QString text = ui.section->findChild<QLabel*>(u"sellerActivityDescription"_s)->text();
        QVERIFY2(text.contains(u'@' + bot + u" shu guruhga xabar yuboradi."_s), qPrintable(text));
        // Switched while the section is open: the texts have to change in place, without building
        // it again.
        l10n::setLanguage(u"ru");
        QCOMPARE(ui.button("sellerActivityConnect")->text(), u"Подключить Telegram-группу"_s);
        QVERIFY(ui.section->findChild<QLabel*>(u"sellerActivityDescription"_s)
                    ->text()
                    .startsWith(u"Когда продавцы записывают долг"_s));
    }

    void comingSoonAndFailures() {
        SectionUi ui;
        // A 405 is read as a feature not yet available and not as a failure. Only that card is
        // then visible, so its one sentence is all the text found.
        ui.rig.service.reply("GET", groupRoute, Reply::empty(405));
        ui.open();
        QVERIFY(ui.shows("sellerActivityComingSoon"));
        QCOMPARE(shownTexts(ui.section), QStringList{u"Bu imkoniyat tez orada ishga tushadi."_s});

        // A first load that fails offers a retry; the retry's answer shows the card.
        SectionUi failing;
        failing.rig.service.reply("GET", groupRoute, Reply::json(500, Json{{"message", "Boom"}}));
        failing.open();
        // A GET is tried again after a server error before it fails.
        QVERIFY(failing.runUntil([&] { return failing.shows("sellerActivityGroupError"); }));
        // shownTexts() gathers labels only, so the caption of the retry button is not in this list
        // and is checked on its own.
        QCOMPARE(shownTexts(failing.section), QStringList{u"Ma'lumotni yuklab bo'lmadi"_s});
        QCOMPARE(failing.button("sellerActivityRetry")->text(), u"Qayta urinish"_s);
        failing.answerGroup({{"linked", true}, {"chat_title", "G"}});
        failing.click("sellerActivityRetry");
        failing.settle();
        QVERIFY(failing.shows("sellerActivityGroupCard"));
        QVERIFY(!failing.shows("sellerActivityGroupError"));

        // Once loaded, a failed refresh keeps the card as it was, without a word.
        failing.rig.service.reply("GET", groupRoute, Reply::json(500, Json{{"message", "Boom"}}));
        const int reads = failing.statusReads();
        failing.click("sellerActivityRefresh");
        // The refresh sends one request and then up to maxRetries more, hence the added 1. Waiting
        // for the last of them makes sure that the checks below see the final failure and not a
        // pause between attempts.
        QVERIFY(failing.runUntil([&] { return failing.statusReads() == reads + 1 + RequestClient::maxRetries; }));
        failing.settle();
        QVERIFY(failing.shows("sellerActivityGroupCard"));
        // The status from before the failed refresh is still held.
        QVERIFY(failing.section->status()->linked);
        QVERIFY(failing.toasts().isEmpty());
    }

    void connectOpensTelegramLinksOnly_data() {
        QTest::addColumn<QString>("deeplink");
        QTest::addColumn<QString>("web");
        QTest::addColumn<bool>("appTakesTg");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QString>("toast");  // empty: none
        const QString app = u"tg://resolve?domain=bot&startgroup=c1"_s;
        const QString site = u"https://t.me/bot?startgroup=c1"_s;
        QTest::newRow("app") << app << site << true << QStringList{app} << QString();
        // The opener records a link before it refuses it, so both are listed, in the order they
        // were tried.
        QTest::newRow("app refused") << app << site << false << QStringList{app, site} << QString();
        QTest::newRow("no app link") << QString() << site << true << QStringList{site} << QString();
        QTest::newRow("none") << QString() << QString() << true << QStringList{}
                              << u"Telegram ochilmadi. Qayta urinib ko'ring."_s;
        // Neither link gets as far as the opener: file is not tg, and http is not https. The list
        // stays empty and the user is told.
        QTest::newRow("not telegram links") << u"file:///etc/passwd"_s << u"http://t.me/bot?startgroup=c1"_s << true
                                            << QStringList{} << u"Telegram ochilmadi. Qayta urinib ko'ring."_s;
        // The same https link that works as a web link is turned down here, because the app link
        // must have the scheme tg.
        QTest::newRow("web link as app link")
            << site << QString() << true << QStringList{} << u"Telegram ochilmadi. Qayta urinib ko'ring."_s;
    }
    void connectOpensTelegramLinksOnly() {
        QFETCH(QString, deeplink);
        QFETCH(QString, web);
        QFETCH(bool, appTakesTg);
        SectionUi ui;
        // With appTakesTg false only tg links are refused, so the web link can still succeed.
        ui.accepts = [appTakesTg](const QUrl& url) { return appTakesTg || url.scheme() != u"tg"; };
        ui.answerGroup(Json::object());
        // The temporary byte arrays live until the end of this statement, which covers the call
        // that reads their pointers.
        ui.answerCode(deeplink.toUtf8().constData(), web.toUtf8().constData());
        ui.open();
        ui.click("sellerActivityConnect");
        ui.settle();
        QTEST(ui.opened, "opened");
        QFETCH(QString, toast);
        QCOMPARE(ui.toasts(), toast.isEmpty() ? QStringList{} : QStringList{toast});
        // Checked for rows that opened nothing as well: a failed attempt must not leave the
        // section locked.
        QVERIFY(!ui.section->isBusy());
        QVERIFY(ui.button("sellerActivityConnect")->isEnabled());
        // The status waits for the return from Telegram.
        QCOMPARE(ui.statusReads(), 1);
    }

    void connectFailuresToast_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("toast");
        // The empty 404 brings no message, so the general sentence about Telegram appears; the 500
        // below brings its own, which is shown as it is.
        QTest::newRow("coming soon") << Reply::empty(404) << u"Telegram ochilmadi. Qayta urinib ko'ring."_s;
        QTest::newRow("failure") << Reply::json(500, Json{{"message", "Kod berilmadi"}}) << u"Kod berilmadi"_s;
    }
    void connectFailuresToast() {
        QFETCH(Reply, reply);
        SectionUi ui;
        ui.answerGroup(Json::object());
        ui.rig.service.reply("POST", linkCodeRoute, reply);
        ui.open();
        ui.click("sellerActivityConnect");
        ui.settle();
        QTEST(ui.toasts().value(0), "toast");
        QVERIFY(ui.opened.isEmpty());
        // A failed connect request shows a toast only; the card is not replaced by the error card.
        QVERIFY(ui.shows("sellerActivityGroupCard"));
    }

    void twoQuickClicksAskOneCode() {
        SectionUi ui;
        ui.answerGroup(Json::object());
        // Held back by 1000, so the second click falls while the first request is still waiting.
        ui.rig.service.reply("POST", linkCodeRoute,
                             Reply::json(200, dataOf({{"deeplink", "tg://resolve?domain=bot"}})).after(1000));
        ui.open();
        ui.click("sellerActivityConnect");
        ui.rig.tc->settle();
        QVERIFY(ui.runUntil([&] { return ui.rig.service.count("POST", linkCodeRoute) == 1; }));
        QVERIFY(ui.section->isBusy());
        QVERIFY(!ui.button("sellerActivityConnect")->isEnabled());
        // Refresh is locked along with the connect button, although only the latter shows
        // progress.
        QVERIFY(!ui.button("sellerActivityRefresh")->isEnabled());
        // Pressed directly, because the helper insists on an enabled button and would record a
        // failure.
        ui.button("sellerActivityConnect")->click();  // ignored while the first asks
        ui.rig.serviceClock.advance(1000);
        ui.settle();
        QCOMPARE(ui.rig.service.count("POST", linkCodeRoute), 1);
        QCOMPARE(ui.opened, QStringList{u"tg://resolve?domain=bot"_s});
    }

    void unlinkAsksFirst() {
        SectionUi ui;
        ui.answerGroup({{"status", "linked"}, {"linked", true}, {"chat_title", "G"}});
        // The answer has no "linked" field, so its absence has to read as false for the unlinked
        // state to appear.
        ui.rig.service.reply("DELETE", groupRoute,
                             Reply::json(200, dataOf({{"status", "unlinked"}, {"chat_title", "G"}})));
        ui.open();

        ui.click("sellerActivityUnlink");
        ui.settle();
        QVERIFY(ui.dialog());
        QVERIFY(overlaytest::labelTexts(ui.dialog())
                    .contains(u"Guruh uzilsinmi? Sotuvchilar amallari endi u yerga yuborilmaydi."_s));
        // Cancelling must end the matter before any request. The second round below answers the
        // same question with the confirm button.
        overlaytest::button(ui.dialog(), u"cancelButton"_s)->click();
        ui.settle();
        QCOMPARE(ui.rig.service.count("DELETE", groupRoute), 0);
        QVERIFY(ui.section->status()->linked);

        ui.click("sellerActivityUnlink");
        ui.settle();
        QCOMPARE(overlaytest::button(ui.dialog(), u"confirmButton"_s)->text(), u"Guruhni uzish"_s);
        overlaytest::button(ui.dialog(), u"confirmButton"_s)->click();
        ui.settle();
        QCOMPARE(ui.rig.service.count("DELETE", groupRoute), 1);
        // The new texts come from the answer to the DELETE. The group's GET is still scripted as
        // linked, so a status read from there would show the opposite.
        QCOMPARE(shownTexts(ui.section->findChild<QWidget*>(u"sellerActivityStatusBox"_s)),
                 (QStringList{u"Guruh uzilgan"_s, u"G"_s}));
        QVERIFY(ui.shows("sellerActivityConnect"));
        QVERIFY(ui.toasts().isEmpty());
    }

    void unlinkFailuresToast_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("toast");
        QTest::newRow("failure") << Reply::json(500, Json{{"message", "Uzib bo'lmadi"}}) << u"Uzib bo'lmadi"_s;
        // An empty 405 has no message to pass on, so the general sentence is expected, unlike the
        // row above.
        QTest::newRow("coming soon") << Reply::empty(405) << u"Nimadir xato ketdi"_s;
    }
    void unlinkFailuresToast() {
        QFETCH(Reply, reply);
        SectionUi ui;
        ui.answerGroup({{"status", "linked"}, {"linked", true}});
        ui.rig.service.reply("DELETE", groupRoute, reply);
        ui.open();
        ui.click("sellerActivityUnlink");
        ui.settle();
        overlaytest::button(ui.dialog(), u"confirmButton"_s)->click();
        ui.settle();
        QTEST(ui.toasts().value(0), "toast");
        // A refused unlink leaves the status as it was, with the button ready for another try.
        QVERIFY(ui.section->status()->linked);
        QVERIFY(ui.shows("sellerActivityUnlink"));
        QVERIFY(ui.button("sellerActivityUnlink")->isEnabled());
    }

    // Back from Telegram: the status is read again with the card kept on screen.
    void activationReloadsSilently() {
        SectionUi ui;
        ui.answerGroup(Json::object());
        ui.open();
        QCOMPARE(ui.statusReads(), 1);
        // Delayed by 500, so the card can be checked after the second request has gone out and
        // before its answer arrives.
        ui.rig.service.reply("GET", groupRoute,
                             Reply::json(200, dataOf({{"linked", true}, {"chat_title", "Yangi"}})).after(500));
        ui.activate();
        ui.rig.tc->settle();
        QVERIFY(ui.runUntil([&] { return ui.statusReads() == 2; }));
        // The first load left a status behind, even though no group is linked in it, and that is
        // enough to keep the spinner away.
        QVERIFY(!ui.shows("sellerActivityGroupSpinner"));
        QVERIFY(ui.shows("sellerActivityGroupCard"));
        ui.rig.serviceClock.advance(500);
        ui.settle();
        QVERIFY(ui.section->status()->linked);
        QVERIFY(shownTexts(ui.section).contains(u"Yangi"_s));
    }

    void closedWhileLoadingStaysQuiet() {
        SectionUi ui;
        ui.rig.service.reply("GET", groupRoute, Reply::json(200, dataOf({{"linked", true}})).after(500));
        // Built without open(), which would go on to settle; the section has to be caught with its
        // first answer still held back.
        ui.section = ui.host.setContent(new SellerActivityGroupSection(ui.container(), 3));
        ui.rig.tc->settle();
        QVERIFY(ui.runUntil([&] { return ui.statusReads() == 1; }));
        QVERIFY(ui.shows("sellerActivityGroupSpinner"));
        // load() is waiting at this point, and its answer falls due only after the section is
        // gone. From here ui.section dangles, so the helpers that go through it must not be used.
        delete ui.section;
        ui.rig.serviceClock.advance(500);
        ui.settle();
        // An answer that comes too late must not reach the user as a message.
        QVERIFY(ui.toasts().isEmpty());
    }
};

BEXLORA_TEST(SellerActivityGroupSectionTest)
#include "seller_activity_group_section_test.moc"

/*
 * Checks the chip as a user meets it: the fake service is given a chat state for one record, the
 * chip is shown and pressed, and the label, navigation, requests and toasts are compared. The
 * states live in world->entries under "kind:id" and can be changed in the middle of a test, which
 * is how a reload after an invitation is seen. Since the chip asks for its state when it is built,
 * the entry has to be set before that.
 */
#include "features/shop_chat/presentation/shop_chat_chip.h"

#include "features/shop_chat/presentation/shop_chat_pages_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using chatpagestest::Rig;
using testkit::Reply;

namespace {

// The chip has its state by the time this returns, so callers check the label at once. A test of
// the loading phase has to build the chip itself.
ShopChatChip* chipOn(Rig& rig, const char* kind = "client", qint64 id = 5) {
    return rig.show(new ShopChatChip(rig.container(), QString::fromLatin1(kind), id, u"Sardor"_s, u"998901234567"_s));
}

}  // namespace

// Each slot has its own rig, so requests and toasts never carry over; the language is shared by
// the whole process and is put back by the one test that changes it.
class ShopChatChipTest : public QObject {
    Q_OBJECT
private slots:
    void labelFollowsTheState_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("uz");
        QTest::addColumn<QString>("ru");
        // An empty label in the table also means that the chip has to be hidden.
        QTest::newRow("ineligible") << u"ineligible"_s << QString() << QString();
        // A state the chip does not know is treated like "ineligible": hidden, with no error.
        QTest::newRow("unknown") << u"later"_s << QString() << QString();
        QTest::newRow("active") << u"active"_s << u"Chat"_s << u"Чат"_s;
        QTest::newRow("available") << u"available"_s << u"Chatga ulash"_s << u"Добавить в чат"_s;
        QTest::newRow("invited") << u"invited"_s << u"Taklif yuborildi"_s << u"Приглашение отправлено"_s;
        QTest::newRow("incoming") << u"incoming"_s << u"Taklifni ko'rish"_s << u"Посмотреть приглашение"_s;
        QTest::newRow("ended") << u"ended"_s << u"Chat tarixi"_s << u"История чата"_s;
    }
    void labelFollowsTheState() {
        QFETCH(QString, state);
        QFETCH(QString, uz);
        QFETCH(QString, ru);
        Rig rig;
        rig.world->entries[u"client:5"_s] = Json{{"state", state.toStdString()}, {"chat_id", 12}};
        // Built by hand and not with chipOn(), so that it can be looked at before settle()
        // delivers the state.
        ShopChatChip* chip = new ShopChatChip(rig.container(), u"client"_s, 5, u"Sardor"_s, QString());
        rig.window->layout()->addWidget(chip);
        // Nothing while the state loads.
        QVERIFY(chip->isHidden());
        QCOMPARE(chip->label(), QString());
        rig.settle();
        QCOMPARE(chip->label(), uz);
        QCOMPARE(chip->isHidden(), uz.isEmpty());
        // Set up before the switch, because a failed QCOMPARE leaves the function at once and
        // would otherwise leave the later tests in Russian.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        l10n::setLanguage(u"ru");
        // Lets the language change reach the chip, which then takes its label anew; the state
        // itself has not changed.
        rig.settle();
        QCOMPARE(chip->label(), ru);
        // The request named the record.
        const auto asked = rig.service.lastRequest("GET", chatpagestest::entryRoute);
        QVERIFY(asked);
        QCOMPARE(asked->queryValue(u"type"_s), u"client"_s);
        QCOMPARE(asked->queryValue(u"id"_s), u"5"_s);
    }

    void tapOpensTheChatOrTheInvitations_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("moves");
        // The path joins the chat id of the entry with the record of the chip: chat 12 and
        // supplier 8 give /chats/12?type=supplier&cp=8.
        QTest::newRow("active") << u"active"_s << QStringList{u"push /chats/12?type=supplier&cp=8"_s};
        QTest::newRow("ended") << u"ended"_s << QStringList{u"push /chats/12?type=supplier&cp=8"_s};
        QTest::newRow("incoming") << u"incoming"_s << QStringList{u"push /chats/invitations"_s};
        // The button is shown but disabled while the invitation waits, so the click leads nowhere.
        QTest::newRow("invited") << u"invited"_s << QStringList{};
    }
    void tapOpensTheChatOrTheInvitations() {
        QFETCH(QString, state);
        QFETCH(QStringList, moves);
        Rig rig;
        rig.world->entries[u"supplier:8"_s] = Json{{"state", state.toStdString()}, {"chat_id", 12}};
        ShopChatChip* chip = chipOn(rig, "supplier", 8);
        QVERIFY(chip->isVisible());
        QTest::mouseClick(chip->button(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.nav.moves(), moves);
        // None of these states asks a question or sends an invitation; only "available" does.
        QVERIFY(!rig.host->topDialog());
        QCOMPARE(rig.service.count("POST", chatpagestest::inviteRoute), 0);
    }

    void invitesAfterAConfirmation() {
        Rig rig;
        rig.world->entries[u"client:5"_s] = Json{{"state", "available"}};
        ShopChatChip* chip = chipOn(rig);
        QCOMPARE(chip->label(), u"Chatga ulash"_s);
        // Cancelled: nothing is sent.
        QTest::mouseClick(chip->button(), Qt::LeftButton);
        rig.settle();
        QVERIFY(rig.host->topDialog());
        // The question names the shop to be invited, with the name given to the chip.
        QVERIFY(overlaytest::labelTexts(rig.host->topDialog()).join(u' ').contains(u"Sardor"_s));
        QTest::mouseClick(overlaytest::button(rig.host->topDialog(), u"cancelButton"_s), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.service.count("POST", chatpagestest::inviteRoute), 0);

        QTest::mouseClick(chip->button(), Qt::LeftButton);
        rig.settle();
        // Changed after the chip has loaded "available" and before the confirmation. Only a fresh
        // request after the invitation can bring "invited" to the chip.
        rig.world->entries[u"client:5"_s] = Json{{"state", "invited"}};
        QTest::mouseClick(overlaytest::button(rig.host->topDialog(), u"confirmButton"_s), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.service.count("POST", chatpagestest::inviteRoute), 1);
        QCOMPARE(rig.bodyOf("POST", chatpagestest::inviteRoute),
                 R"({"counterparty_type":"client","counterparty_id":5})");
        // The invitation is sent for the selected shop, which is 3 in the rig.
        QCOMPARE(rig.service.lastRequest("POST", chatpagestest::inviteRoute)->params.value(u"shop"_s), u"3"_s);
        QCOMPARE(rig.toasts(), QStringList{u"Taklif yuborildi"_s});
        // The state is asked again and the chip follows it.
        QCOMPARE(chip->label(), u"Taklif yuborildi"_s);
        QVERIFY(!chip->button()->isEnabled());
        QVERIFY(rig.nav.calls.empty());
    }

    void aRefusedInvitationShowsTheServicesMessage() {
        Rig rig;
        rig.world->entries[u"client:5"_s] = Json{{"state", "available"}};
        // The status is 200 but success is false: a refusal is recognised by the body, not by the
        // HTTP status alone.
        rig.service.reply("POST", chatpagestest::inviteRoute,
                          Reply::json(200, Json{{"success", false}, {"message", "Bu do'kon chatga ulanmagan"}}));
        ShopChatChip* chip = chipOn(rig);
        QTest::mouseClick(chip->button(), Qt::LeftButton);
        rig.settle();
        QTest::mouseClick(overlaytest::button(rig.host->topDialog(), u"confirmButton"_s), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.toasts(), QStringList{u"Bu do'kon chatga ulanmagan"_s});
        // The chip is back where it was and enabled, so the invitation can be tried again.
        QCOMPARE(chip->label(), u"Chatga ulash"_s);
        QVERIFY(chip->button()->isEnabled());
    }

    void aChipGoneWhileInvitingStaysQuiet() {
        Rig rig;
        rig.world->entries[u"client:5"_s] = Json{{"state", "available"}};
        // Held back by 1000 ms of the test clock, to keep the chip in its inviting phase.
        rig.service.reply("POST", chatpagestest::inviteRoute,
                          Reply::json(200, Json{{"success", true}, {"data", {{"state", "invited"}}}}).after(1000));
        // A QPointer, as the chip is deleted further down.
        QPointer<ShopChatChip> chip = chipOn(rig);
        QTest::mouseClick(chip->button(), Qt::LeftButton);
        rig.settle();
        QTest::mouseClick(overlaytest::button(rig.host->topDialog(), u"confirmButton"_s), Qt::LeftButton);
        rig.settle();
        QVERIFY(chip->isInviting());
        QVERIFY(chip->button()->isBusy());
        // Deleted while the coroutine waits for the answer. The coroutine outlives the chip and
        // has to notice that when it resumes.
        delete chip.data();
        rig.tc->advance(1000);
        rig.settle();
        QCOMPARE(rig.service.count("POST", chatpagestest::inviteRoute), 1);
        // The answer is a success, which would bring a toast if the chip were still there.
        QVERIFY(rig.toasts().isEmpty());
    }

    void suppressedShowsNothing() {
        Rig rig;
        rig.world->entries[u"client:5"_s] = Json{{"state", "active"}, {"chat_id", 12}};
        ShopChatChip* chip = chipOn(rig);
        QCOMPARE(chip->label(), u"Chat"_s);
        chip->setSuppressed(true);
        // No settle() in between: suppressing takes effect within the call.
        QVERIFY(chip->isHidden());
        // Calls tap() directly, since a hidden button cannot be pressed; this tests the check
        // inside tap() itself.
        chip->tap();
        rig.settle();
        QVERIFY(rig.nav.calls.empty());
        // The state was kept while suppressed, so the label is back at once without another wait.
        chip->setSuppressed(false);
        QCOMPARE(chip->label(), u"Chat"_s);
    }
};

// Adds the class to the test runner; the moc include has to follow the class definition because
// Q_OBJECT is used in a .cpp.
BEXLORA_TEST(ShopChatChipTest)
#include "shop_chat_chip_test.moc"

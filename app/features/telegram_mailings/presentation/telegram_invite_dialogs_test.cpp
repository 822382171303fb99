/*
 * Checks the link builder on its own and the invitation dialog from opening to closing. The dialog
 * runs against scripted service replies and an opener that records links and answers yes or no on
 * order. A taken link must lead to a second request that marks the invitation sent; a refused or
 * missing link must leave the text in the clipboard and a toast instead. A failed first request
 * must leave the dialog open and usable. The expected toasts are Russian, so the language has to
 * be "ru" when those tests run.
 */
#include "features/telegram_mailings/presentation/telegram_invite_dialogs.h"

#include "core/desktop/url_opener.h"
#include "features/client_profile/client_profile_feature.h"
#include "features/telegram_mailings/presentation/telegram_pages_test_support.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include <QtWidgets/QLabel>
#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace telegrampagestest;

namespace mailings {
using telegrammailingstest::inviteRoute;
using telegrammailingstest::inviteSentRoute;

namespace {
// The list is shared because the opener lives inside the container while the test reads what it
// recorded. With opens false the opener still records the link but reports that nothing took it.
std::vector<Override> inviteOverrides(std::shared_ptr<QStringList> opened, bool opens) {
    std::vector<Override> o;
    // The opener records what it was given and answers as told.
    o.push_back(urlOpenerProvider.overrideWithValue(UrlOpener([opened, opens](const QUrl& url) {
        *opened << QString::fromLatin1(url.toEncoded());
        return opens;
    })));
    o.push_back(clientBotHandleProvider.overrideWithValue(u"@test_bot"_s));
    return o;
}

struct InviteRig : PageRig {
    // The base is built before openedList, so seen is first copied into the overrides and only
    // then moved into the member. Both end up pointing at one list.
    explicit InviteRig(bool opens = true, std::shared_ptr<QStringList> seen = std::make_shared<QStringList>())
        : PageRig(inviteOverrides(seen, opens)), openedList(std::move(seen)) {}
    ClientBotInviteIntroDialog* open() {
        // Client 9 and shop 3 differ so that swapped ids would show in the request path, which
        // must read shops/3/clients/9.
        auto* dialog = openClientBotInviteIntroDialog(window.get(), container(), 9, 3);
        settle();
        return dialog;
    }
    const QStringList& opened() const { return *openedList; }
    std::shared_ptr<QStringList> openedList;
};
}  // namespace

class TelegramInviteDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void smsLinks_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("link");  // empty: none
        QTest::newRow("the example") << u"+998901234567"_s << u"Salom dunyo\nок"_s
                                     << u"sms:+998901234567?body=Salom%20dunyo%0A%D0%BE%D0%BA"_s;
        QTest::newRow("marks kept") << u"+998901234567"_s << u"-_.!~*'()"_s << u"sms:+998901234567?body=-_.!~*'()"_s;
        // Left bare, & or # would end the body early and + could be read as a blank, so they
        // become %26, %23 and %2B.
        QTest::newRow("reserved ones encoded")
            << u"+998901234567"_s << u"a&b=c?d#e+f/g"_s << u"sms:+998901234567?body=a%26b%3Dc%3Fd%23e%2Bf%2Fg"_s;
        // The blanks, hyphens, ? and x all drop out of the number, so the only ? left in the link
        // is the one before body.
        QTest::newRow("phone with blanks and a query")
            << u"+998 90 123-45-67?x"_s << u"Hi"_s << u"sms:+998901234567?body=Hi"_s;
        QTest::newRow("no digits") << u"abc"_s << u"Hi"_s << QString();
        QTest::newRow("a plus alone") << u"+"_s << u"Hi"_s << QString();
    }
    void smsLinks() {
        QFETCH(QString, phone);
        QFETCH(QString, body);
        QFETCH(QString, link);
        const std::optional<QUrl> url = telegramInviteSmsLink(TelegramInvite{body, phone});
        // Compared in encoded form, since QUrl's default text form may show %20 as a blank and
        // hide an encoding mistake. No link counts as the empty string.
        QCOMPARE(url ? QString::fromLatin1(url->toEncoded()) : QString(), link);
    }

    void layout() {
        InviteRig rig;
        ClientBotInviteIntroDialog* dialog = rig.open();
        QCOMPARE(dialog->titleLabel()->text(), u"Пригласить клиента в @test_bot"_s);
        QCOMPARE(dialog->sampleLines().value(2), u"Сумма: -50 000 UZS"_s);
        // The dialog is already open here, so the new texts must come from its retranslation and
        // not from its construction.
        l10n::setLanguage(u"uz");
        QCOMPARE(dialog->titleLabel()->text(), u"Mijozni @test_bot ga taklif qilish"_s);
        QCOMPARE(dialog->inviteButton()->text(), u"Taklif qilish"_s);
        // The language outlives the dialog, and later tests look for Russian toasts.
        l10n::setLanguage(u"ru");
    }

    // Opened: the service hears of it and the dialog closes without a toast.
    void anOpenedLinkIsMarkedSent() {
        InviteRig rig;
        rig.service.reply(
            "POST", inviteRoute,
            Reply::json(200, Json{{"sms_body", "Salom dunyo\nок"}, {"recipient_phone", "+998901234567"}}));
        rig.service.reply("POST", inviteSentRoute, Reply::json(200, Json{{"success", true}}));
        ClientBotInviteIntroDialog* dialog = rig.open();
        // Closing may delete the frame. The QPointer then turns null, so the last check accepts
        // either a deleted or a finished frame.
        QPointer<OverlayDialog> frame = dialog->dialog();
        dialog->inviteButton()->click();
        rig.settle();
        QCOMPARE(rig.opened(), QStringList{u"sms:+998901234567?body=Salom%20dunyo%0A%D0%BE%D0%BA"_s});
        QCOMPARE(rig.pathOf("POST", inviteSentRoute), u"api/mobile/shops/3/clients/9/telegram-invite/sent"_s);
        QVERIFY(rig.toasts().isEmpty());
        QVERIFY(!frame || frame->isFinished());
    }

    // Two ways to the clipboard. In the first row the opener gets the link and refuses it, so one
    // is handed over; in the second no link can be built, so the opener is not asked although it
    // would agree.
    void withoutAnSmsApplication_data() {
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<int>("handed");
        QTest::newRow("nothing takes the link") << false << u"+998901234567"_s << 1;
        QTest::newRow("a phone without digits") << true << u"abc"_s << 0;
    }
    void withoutAnSmsApplication() {
        QFETCH(bool, opens);
        QFETCH(QString, phone);
        QFETCH(int, handed);
        InviteRig rig(opens);
        // Both rows copy the same text, so without clearing, the second could pass on what the
        // first left behind.
        QGuiApplication::clipboard()->clear();
        rig.service.reply(
            "POST", inviteRoute,
            Reply::json(200, Json{{"sms_body", "Botga kiring"}, {"recipient_phone", phone.toStdString()}}));
        ClientBotInviteIntroDialog* dialog = rig.open();
        QPointer<OverlayDialog> frame = dialog->dialog();
        dialog->invite();
        rig.settle();
        QCOMPARE(rig.opened().size(), handed);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Botga kiring"_s);
        QVERIFY(rig.toasts().contains(u"SMS-приложение не найдено — текст приглашения скопирован"_s));
        QCOMPARE(rig.requests("POST", inviteSentRoute), 0);
        QVERIFY(!frame || frame->isFinished());
    }

    void aFailedInvitationCanBeTriedAgain() {
        InviteRig rig;
        rig.service.reply("POST", inviteRoute, Reply::json(500, Json{{"message", "Server xatosi"}}));
        ClientBotInviteIntroDialog* dialog = rig.open();
        dialog->invite();
        // Checked before the rig settles, while the request is still under way.
        QVERIFY(dialog->isBusy());
        QVERIFY(!dialog->inviteButton()->isEnabled());
        // A second call while busy must do nothing: the count below stays at one request.
        dialog->invite();
        rig.settle();
        QCOMPARE(rig.requests("POST", inviteRoute), 1);
        QVERIFY(rig.toasts().contains(u"Не удалось подготовить приглашение. Повторите попытку."_s));
        // The server's own message must not reach the user; the dialog shows its own wording.
        QVERIFY(!rig.toasts().contains(u"Server xatosi"_s));
        QVERIFY(!dialog->isBusy());
        QVERIFY(dialog->inviteButton()->isEnabled());
        QVERIFY(!dialog->dialog()->isFinished());
        QVERIFY(rig.opened().isEmpty());
    }
};

BEXLORA_TEST(TelegramInviteDialogsTest)
}  // namespace mailings

#include "telegram_invite_dialogs_test.moc"

// The road a new user walks over the demo service, with the real page and dialogs: a planned
// mailing from a template to connected clients, its details, another one cancelled; one message
// from a connected client's page, seen in the client's history; an unconnected client invited.
// Screenshots of each screen land in build/screenshots/telegram_*.png.
#include "core/desktop/url_opener.h"
#include "core/state/spawn.h"
#include "features/client_profile/client_profile_controller.h"
#include "features/client_profile/presentation/telegram_tab.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/telegram_mailings/presentation/compose_telegram_mailing_dialog.h"
#include "features/telegram_mailings/presentation/send_telegram_to_client_dialog.h"
#include "features/telegram_mailings/presentation/telegram_invite_dialogs.h"
#include "features/telegram_mailings/presentation/telegram_mailing_row_delegate.h"
#include "features/telegram_mailings/presentation/telegram_mailings_list_model.h"
#include "features/telegram_mailings/presentation/telegram_mailings_page.h"
#include "features/telegram_mailings/telegram_mailings_feature.h"
#include "features/telegram_mailings/telegram_mailings_test_support.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace mailings {

// One screen of 1920 by 1080 at the origin leaves room for the rig's 1280 by 800 window.
BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {
// Joins the service rig to a real window with an overlay host, so a test can press buttons and
// read back what the page, the dialogs and the service made of it. Pages are added to the window's
// layout by the test itself.
struct DemoRig : telegrammailingstest::Rig {
    DemoRig() : telegrammailingstest::Rig(true) {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
        // The three overrides are collected before start() is called, and sign-in and the choice
        // of shop 1 come after it. An override pushed later would miss the start.
        extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav));
        extraOverrides.push_back(telegramDialogsOverride());
        // The opener records the link instead of handing it to the desktop, and answers true as if
        // an application had taken it. The lambda holds its own share of the list, so the list
        // stays alive as long as the opener does. The encoded form of a URL is plain ASCII, so
        // reading it as Latin-1 loses nothing.
        extraOverrides.push_back(urlOpenerProvider.overrideWithValue(UrlOpener([o = opened](const QUrl& url) {
            *o << QString::fromLatin1(url.toEncoded());
            return true;
        })));
        start();
        signIn();
        selectShop(1);
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
    }
    ~DemoRig() {
        // The window and its widgets go first, while the container and the clock of the base rig
        // still exist. The language is put back afterwards, since it is shared by the whole
        // process and would carry over into the next test.
        window.reset();
        l10n::setLanguage(u"uz");
    }
    // Lets pending work finish, gives the test clock a step of zero for what is due right now,
    // then settles again for the work that step started. Checks made after a click rely on this
    // having run.
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }
    void later(qint64 ms) {
        serviceClock.advance(ms);
        settle();
    }
    // Gives the content of the topmost dialog, or null when none is open. A qobject_cast of null
    // is null too, so a dialog that did not open fails the QVERIFY after the cast and is never
    // dereferenced.
    QWidget* top() const { return overlaytest::topDialog(*host) ? overlaytest::topDialog(*host)->content() : nullptr; }
    // Finds a button of the topmost dialog by its key, here the Russian caption, and settles after
    // the click so the result can be checked at once. A missing button gives false, which callers
    // wrap in QVERIFY.
    bool press(const QString& key) {
        QAbstractButton* b = overlaytest::button(overlaytest::topDialog(*host), key);
        if (!b) return false;
        b->click();
        settle();
        return true;
    }
    void shoot(const QString& name) {
        settle();
        // QVERIFY returns from this helper only: a failed screenshot marks the test as failed, but
        // the caller goes on with its next line.
        QVERIFY(!testkit::saveScreenshot(window.get(), u"telegram_"_s + name).isEmpty());
    }
    // The first client of the shop that is (or is not) linked to the bot.
    std::optional<ClientInfo> client(bool linked) {
        // Tries the ids 1 to 79 in order and waits for each one's info. Ids without a value, or
        // whose info carries another id, are passed over; if no client fits, the result is empty
        // and the caller has to check it before use.
        for (qint64 id = 1; id < 80; ++id) {
            const AsyncValue<ClientInfo> info = tc->waitForSettled(clientInfoProvider(id));
            if (!info.hasValue() || info.value().id != id) continue;
            if (info.value().isTelegramLinked() == linked) return info.value();
        }
        return std::nullopt;
    }

    testkit::RecordingNavigator nav;
    std::unique_ptr<QWidget> window;
    // A plain pointer to the host built on the window; it must not be used after window is reset.
    OverlayHost* host = nullptr;
    std::shared_ptr<QStringList> opened = std::make_shared<QStringList>();
};
}  // namespace

class TelegramPagesDemoTest : public QObject {
    Q_OBJECT
private slots:
    void theRoad() {
        DemoRig rig;
        auto* page = new TelegramMailingsPage(rig.container());
        // The page is created without a parent; adding it to the installed layout makes the window
        // its parent.
        rig.window->layout()->addWidget(page);
        rig.settle();
        // The demo data starts with two mailings; the row numbers further down count from here.
        QCOMPARE(page->model()->rowCount(), 2);
        rig.shoot(u"page_seeded"_s);

        // A planned mailing from a template to three connected clients.
        page->composeButton()->click();
        rig.settle();
        auto* compose = qobject_cast<ComposeTelegramMailingDialog*>(rig.top());
        QVERIFY(compose);
        // The list is a copy taken before the first toggle, so the three indexes keep naming the
        // same clients whatever the dialog does with its own list.
        const QList<EligibleClient> listed = compose->listedClients();
        QVERIFY(listed.size() >= 3);
        for (int i = 0; i < 3; ++i) compose->toggleClient(listed[i].id);
        compose->templateChips().at(0)->click();
        compose->pickScheduleTime();
        // Looked up anew at each use, because the date step and the time step each have their own
        // OK button and the dialog on top may change between them.
        const auto pickerDialog = [&rig] { return rig.host->topDialog(); };
        // The pickers are waited for with QTRY_VERIFY, which keeps the event loop running until
        // the button turns up. The date has to be confirmed first, then the time; only after both
        // does the compose dialog hold a scheduled time.
        QTRY_VERIFY(pickerDialog()->findChild<QWidget*>(u"datePickerOk"_s));
        QTest::mouseClick(pickerDialog()->findChild<QWidget*>(u"datePickerOk"_s), Qt::LeftButton);
        QTRY_VERIFY(pickerDialog()->findChild<QWidget*>(u"pickerOk"_s));
        QTest::mouseClick(pickerDialog()->findChild<QWidget*>(u"pickerOk"_s), Qt::LeftButton);
        QTRY_VERIFY(compose->scheduledAt().has_value());
        rig.settle();
        // With a time chosen the button offers to schedule rather than to send.
        QCOMPARE(compose->submitButton()->text(), u"Запланировать"_s);
        QCOMPARE(compose->footerLabel()->text(), u"3 клиентов"_s);
        rig.shoot(u"compose"_s);
        compose->submitButton()->click();
        rig.settle();
        QVERIFY(overlaytest::toastTexts(*rig.host).contains(u"Рассылка запланирована"_s));
        QCOMPARE(page->model()->rowCount(), 3);
        // The new mailing takes row 0 and pushes the seeded ones down, so the one seeded as
        // scheduled is now in row 1.
        QCOMPARE(page->model()->at(0).status, u"scheduled"_s);

        // Its details.
        page->openRow(0);
        rig.settle();
        auto* detail = qobject_cast<TelegramMailingDetailDialog*>(rig.top());
        QVERIFY(detail);
        QCOMPARE(detail->pill()->label(), u"Запланировано"_s);
        rig.shoot(u"detail"_s);
        // Closed before the next step, because press() acts on whichever dialog is on top.
        QVERIFY(rig.press(u"Закрыть"_s));

        // Another one cancelled: the one seeded for tomorrow.
        QCOMPARE(page->model()->at(1).status, u"scheduled"_s);
        // Only asks for confirmation; the cancelling happens after the press below. The mailing
        // keeps its place, so row 1 is read again for the new status.
        page->cancelRow(1);
        rig.settle();
        QVERIFY(rig.press(u"Да, отменить"_s));
        QVERIFY(overlaytest::toastTexts(*rig.host).contains(u"Рассылка отменена"_s));
        QCOMPARE(page->model()->at(1).status, u"cancelled"_s);
        rig.shoot(u"page"_s);
        // Deleting the page also takes it out of the layout. The dialogs that follow are opened on
        // the window and do not need it.
        delete page;

        // One message from a connected client's page, then seen in its history.
        const std::optional<ClientInfo> linked = rig.client(true);
        QVERIFY(linked);
        (void)rig.tc->waitForSettled(telegramHistoryProvider(linked->id));
        // The client's page keeps its data loaded while it is shown.
        Subscriptions page1;
        page1 += rig.container().listen(clientInfoProvider(linked->id), [] {});
        rig.tc->waitForSettled(clientInfoProvider(linked->id));
        // Spawned rather than awaited, so the test can go on and work with the dialog this opens.
        // The same call leads to the send dialog for a linked client and to the invite for an
        // unlinked one.
        spawn(openClientTelegram(rig.window.get(), rig.container(), linked->id), rig.window.get());
        rig.settle();
        auto* send = qobject_cast<SendTelegramToClientDialog*>(rig.top());
        QVERIFY(send);
        QVERIFY(!send->templateChips().isEmpty());
        send->templateChips().at(0)->click();
        rig.settle();
        // The chip puts the template into the field with the client's name already filled in.
        QVERIFY(send->messageField()->toPlainText().contains(linked->name.value_or(QString())));
        rig.shoot(u"send"_s);
        // Read before the click, while the dialog is certainly still there; the history is
        // compared with it below.
        const QString text = send->messageField()->toPlainText();
        send->sendButton()->click();
        rig.settle();
        QVERIFY(overlaytest::toastTexts(*rig.host).contains(u"Сообщение поставлено в очередь"_s));
        const QList<TelegramHistoryItem> history = rig.tc->waitForSettled(telegramHistoryProvider(linked->id)).value();
        QVERIFY(!history.isEmpty());
        QCOMPARE(history.first().content(), text);

        // An unconnected client invited: the SMS application gets the link, the service hears of it.
        const std::optional<ClientInfo> unlinked = rig.client(false);
        QVERIFY(unlinked);
        Subscriptions page2;
        page2 += rig.container().listen(clientInfoProvider(unlinked->id), [] {});
        rig.tc->waitForSettled(clientInfoProvider(unlinked->id));
        spawn(openClientTelegram(rig.window.get(), rig.container(), unlinked->id), rig.window.get());
        rig.settle();
        auto* invite = qobject_cast<ClientBotInviteIntroDialog*>(rig.top());
        QVERIFY(invite);
        rig.shoot(u"invite"_s);
        invite->inviteButton()->click();
        rig.settle();
        // Exactly one link was opened and the service was told exactly once, so a single click
        // neither repeats nor skips a step. The dialog has closed by then as well.
        QCOMPARE(rig.opened->size(), 1);
        QVERIFY(rig.opened->first().startsWith(u"sms:+998"_s));
        QVERIFY(rig.opened->first().contains(u"?body="_s));
        QCOMPARE(rig.service.count("POST", telegrammailingstest::inviteSentRoute), 1);
        QVERIFY(!rig.top());
    }
};

BEXLORA_TEST(TelegramPagesDemoTest)
}  // namespace mailings

#include "telegram_pages_demo_test.moc"

// The conversation's header: what its second line, chip and menu show for a one-way, two-way,
// muted and ended chat, the mode toggle's taps and its shrinking, and the sheets it leads to.
#include "features/shop_chat/presentation/widgets/chat_header.h"

#include "core/shop/shop_test_support.h"
#include "core/state/spawn.h"
#include "core/state/subscription.h"
#include "devserver/demo/shop_chat.h"
#include "devserver/demo/world.h"
#include "features/shop_chat/presentation/widgets/chat_mode_toggle.h"
#include "features/shop_chat/presentation/widgets/mode_ledger_sheet.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// My own person is "Men", owner of "Bir"; the partner's is "Aziz", seller at "Baraka Savdo".
// People made for the same side differ only in id and the Telegram flag.
ChatPerson headerPerson(qint64 id, bool mine, bool telegram = false) {
    ChatPerson p;
    p.userId = id;
    p.name = mine ? u"Men"_s : u"Aziz"_s;
    p.shopName = mine ? u"Bir"_s : u"Baraka Savdo"_s;
    p.isMyShop = mine;
    p.role = mine ? u"owner"_s : u"seller"_s;
    p.telegramConnected = telegram;
    return p;
}

// Reads the entries without opening the menu, so nothing waits for a user. buildMenu() makes a
// menu that the caller must delete, and the texts are copied out before that.
QStringList headerMenuTexts(ChatHeader& header) {
    QMenu* menu = header.buildMenu();
    QStringList texts;
    for (QAction* a : menu->actions()) texts << a->text();
    delete menu;
    return texts;
}

// The demo service behind a window with its in-window layer.
struct HeaderDemoRig : shoptest::Rig {
    // The base is told not to start itself, because the application has to be prepared first. Then
    // the order is start, sign in, select the shop, and only after that the window with its
    // overlay layer.
    HeaderDemoRig() : shoptest::Rig(shoptest::RigOptions{.demo = true, .realtime = false, .start = false}) {
        widgettest::prepareApplication();
        start();
        signIn(devserver::demoUserId);
        selectShop(devserver::demoOwnedShopId);
        window.resize(1024, 640);
        new QVBoxLayout(&window);
        host = new OverlayHost(&window, tc->clock());
        window.show();
    }
    // The subscriptions are dropped first and tc after them, while the window still exists. Left
    // to the default order, tc would go last, since it belongs to the base, whose members are
    // destroyed after this struct's own.
    ~HeaderDemoRig() {
        subscriptions.clear();
        tc.reset();
    }
    QWidget window;
    OverlayHost* host = nullptr;
    Subscriptions subscriptions;
};

// A header alone in a 1024 by 640 host, in Russian, which is why the expected texts below are
// Russian. The language is set before the header is built, and the destructor returns to Uzbek for
// the tests that follow.
struct HeaderFixture {
    HeaderFixture() : screen(QSize(1024, 640)) {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
        header = new ChatHeader(screen.clock);
        screen.setContent(header);
    }
    ~HeaderFixture() { l10n::setLanguage(u"uz"); }
    widgettest::HostFixture screen;
    ChatHeader* header = nullptr;
};

}  // namespace

// The tests work at three levels: the header alone through its arguments, the sheets in a bare
// host, and muting against the demo service, where the request sent and the resulting summary are
// both checked.
class ChatHeaderTest : public QObject {
    Q_OBJECT
private slots:
    // The ended row is also muted, which shows that the active flag is decisive: an ended chat
    // offers neither mute nor unmute, whatever its mute state.
    void theMenuOffersMuteOnlyWhileActive_data() {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("ended") << false << true << QStringList{u"Обычный режим"_s, u"Участники"_s};
        QTest::newRow("active, muted") << true << true
                                       << QStringList{u"Обычный режим"_s, u"Участники"_s, u"Включить звук"_s};
        QTest::newRow("active") << true << false << QStringList{u"Обычный режим"_s, u"Участники"_s, u"Без звука"_s};
    }
    void theMenuOffersMuteOnlyWhileActive() {
        QFETCH(bool, active);
        QFETCH(bool, muted);
        QFETCH(QStringList, items);
        HeaderFixture f;
        QList<ChatHeaderMenu> chosen;
        f.header->setArgs(
            {.isMuted = muted, .isActive = active, .onMenu = [&chosen](ChatHeaderMenu m) { chosen << m; }});
        QCOMPARE(headerMenuTexts(*f.header), items);
        // A second menu is needed, as the helper above deleted the one it read.
        QMenu* menu = f.header->buildMenu();
        // trigger() runs the connected handlers before it returns, so the choices have arrived, in
        // menu order, by the time the menu is deleted.
        for (QAction* a : menu->actions()) a->trigger();
        delete menu;
        QList<ChatHeaderMenu> expected{ChatHeaderMenu::normalMode, ChatHeaderMenu::people};
        // Muting and unmuting report the same value. Only the entry's text differs, so whoever
        // handles onMenu has to know the current mute state.
        if (active) expected << ChatHeaderMenu::mute;
        QCOMPARE(chosen, expected);
    }

    void aOneWayChatShowsItsRoleAndPeople() {
        HeaderFixture f;
        int back = 0;
        int info = 0;
        f.header->setArgs({.partnerName = u"Baraka Savdo"_s,
                           .people = {headerPerson(1, true), headerPerson(2, false), headerPerson(3, false)},
                           .isMuted = true,
                           .isClient = false,
                           .onBack = [&back] { ++back; },
                           .onInfo = [&info] { ++info; }});
        // isVisibleTo() asks whether the widget would show if the header did, so the answer
        // doesn't depend on the state of the window around it.
        QVERIFY(f.header->roleChip()->isVisibleTo(f.header));
        QCOMPARE(f.header->roleChip()->accessibleName(), u"Поставщик"_s);
        QVERIFY(!f.header->modeToggle()->isVisibleTo(f.header));
        QVERIFY(f.header->peopleLabel()->isVisibleTo(f.header));
        // The count covers both sides: one person of mine and two of the partner's give 3.
        QCOMPARE(f.header->peopleLabel()->text(), u"3 чел."_s);
        QVERIFY(f.header->mutedMark()->isVisibleTo(f.header));
        QCOMPARE(f.header->infoArea()->accessibleName(), u"Baraka Savdo"_s);
        QTest::mouseClick(f.header->backButton(), Qt::LeftButton);
        // The click is aimed at the name, inside the area that opens the information. Both
        // counters ending at 1 shows that neither click also set off the other action.
        QTest::mouseClick(f.header->infoArea(), Qt::LeftButton, {}, f.header->nameLabel()->geometry().center());
        QCOMPARE(back, 1);
        QCOMPARE(info, 1);

        // Only my shop's people: no count, and no mark when not muted.
        f.header->setArgs({.partnerName = u"Baraka Savdo"_s, .people = {headerPerson(1, true, true)}});
        QVERIFY(!f.header->peopleLine()->isVisibleTo(f.header));
        // isClient is left out this time and the chip reads as client. Each setArgs() call
        // replaces the whole set, so the false given earlier isn't carried over.
        QCOMPARE(f.header->roleChip()->accessibleName(), u"Клиент"_s);
        // The Telegram badge is the partner's only.
        QVERIFY(!chatHeaderTelegram(f.header->args().people));
        QVERIFY(chatHeaderTelegram({headerPerson(1, true), headerPerson(2, false, true)}));
    }

    // A person of the partner's and the muted flag are passed on purpose: the people line would
    // have something to show, yet it gives way to the toggle.
    void aTwoWayChatShowsTheToggleInstead() {
        HeaderFixture f;
        QStringList changes;
        f.header->setArgs({.partnerName = u"Baraka Savdo"_s,
                           .people = {headerPerson(2, false)},
                           .isMuted = true,
                           .mode = u"client"_s,
                           .onModeChanged = [&changes](const QString& m) { changes << m; }});
        QVERIFY(f.header->modeToggle()->isVisibleTo(f.header));
        QVERIFY(!f.header->roleChip()->isVisibleTo(f.header));
        QVERIFY(!f.header->peopleLine()->isVisibleTo(f.header));
        ChatModeOption* client = f.header->modeToggle()->option(u"client"_s);
        ChatModeOption* supplier = f.header->modeToggle()->option(u"supplier"_s);
        QCOMPARE(client->accessibleName(), u"Режим: Клиент"_s);
        QCOMPARE(supplier->accessibleName(), u"Режим: Поставщик"_s);
        QVERIFY(client->isChecked());
        QVERIFY(!supplier->isChecked());
        QVERIFY(client->height() >= ChatModeToggle::minOptionHeight);

        // Tapping the mode already selected reports nothing and must not uncheck it either, as a
        // plain checkable button would.
        QTest::mouseClick(client, Qt::LeftButton);
        QVERIFY(changes.isEmpty());
        QVERIFY(client->isChecked());
        QTest::mouseClick(supplier, Qt::LeftButton);
        QCOMPARE(changes, QStringList{u"supplier"_s});
        // The page decides; until it passes the new mode the old one stays selected.
        QVERIFY(!supplier->isChecked());

        // A mode without a callback is no toggle: the chip shows neither.
        f.header->setArgs({.partnerName = u"Baraka Savdo"_s, .mode = u"client"_s});
        QVERIFY(!f.header->modeToggle()->isVisibleTo(f.header));
        QVERIFY(!f.header->roleChip()->isVisibleTo(f.header));
    }

    // The window goes from 320 to 260 wide and then to 1200, so that the same toggle has to shrink
    // and grow back rather than being sized just once.
    void aNarrowHeaderCutsTheNameAndShrinksTheToggle() {
        widgettest::HostFixture screen(QSize(320, 200));
        auto* header = new ChatHeader(screen.clock);
        screen.setContent(header);
        header->setArgs({.partnerName = u"Toshkent Ulgurji Oziq-ovqat Bozori Yunusobod filiali"_s,
                         .mode = u"supplier"_s,
                         .onModeChanged = [](const QString&) {}});
        screen.window->resize(260, 200);
        // Gives the event loop a turn after the resize, so that the new widths and the toggle's
        // scale are in place before they are checked.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QVERIFY(header->nameLabel()->isElided());
        ChatModeToggle* toggle = header->modeToggle();
        QVERIFY(toggle->scale() < 1);
        // The toggle's rectangle in the info area's coordinates: its origin is mapped there and
        // its size kept. Containment then means that no part of the toggle is cut at the area's
        // edge.
        const QRect inArea(toggle->mapTo(header->infoArea(), QPoint()), toggle->size());
        QVERIFY(header->infoArea()->rect().contains(inArea));
        ChatModeOption* supplier = toggle->option(u"supplier"_s);
        QVERIFY(toggle->rect().contains(supplier->geometry()));
        // Shrinking may not cost tap height: the option keeps its minimum height even while the
        // scale is below 1.
        QVERIFY(supplier->height() >= ChatModeToggle::minOptionHeight);
        // Wide again: never above its own size.
        screen.window->resize(1200, 200);
        QCoreApplication::processEvents();
        QCOMPARE(toggle->scale(), 1.0);
    }

    // The mute sheet goes through the host because its result is awaited. The other two sheets
    // only have their texts read, so they are made and shown directly.
    void thePeopleAndMuteSheetsCloseWithWhatWasChosen() {
        widgettest::HostFixture screen(QSize(1024, 640));
        l10n::setLanguage(u"ru");
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        // Two layers with different meanings: the outer one is filled when the sheet's task has
        // finished, the inner one holds the choice and stays empty when the sheet was dismissed.
        std::optional<std::optional<QString>> got;
        spawnCollect(showChatMuteSheet(screen.page), got);
        QCoreApplication::processEvents();
        OverlayDialog* sheet = screen.host->topDialog();
        QVERIFY(sheet);
        QCOMPARE(sheet->frame()->width(), 360);
        QList<ChatChoiceRow*> rows = sheet->findChildren<ChatChoiceRow*>();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0]->title(), u"На 8 часов"_s);
        QTest::mouseClick(rows[1], Qt::LeftButton);
        // The result comes from a task that resumes after the tap, so it is waited for rather than
        // read at once.
        QVERIFY(QTest::qWaitFor([&got] { return got.has_value(); }));
        QCOMPARE(**got, u"1w"_s);

        // Without the reset the wait below would be satisfied at once by the first sheet's answer.
        got.reset();
        spawnCollect(showChatMuteSheet(screen.page), got);
        QCoreApplication::processEvents();
        screen.host->topDialog()->dismiss();
        QVERIFY(QTest::qWaitFor([&got] { return got.has_value(); }));
        QVERIFY(!got->has_value());

        ChatPeopleSheet people(screen.clock, {headerPerson(1, true), headerPerson(2, false)});
        people.show();
        const QStringList names = overlaytest::labelTexts(&people);
        // My own person is passed first, yet the partner's is listed first: the sheet orders by
        // side, not by input.
        QVERIFY(names.indexOf(u"Aziz"_s) < names.indexOf(u"Men"_s));
        QVERIFY(names.contains(u"Baraka Savdo · Продавец"_s));
        QVERIFY(names.contains(u"Bir · Владелец"_s));

        ChatInfoSheet info(screen.clock, u"Baraka Savdo"_s, 7, {headerPerson(1, true), headerPerson(2, false)});
        info.show();
        QVERIFY(overlaytest::labelTexts(&info).contains(u"2 чел."_s));
    }

    // Muting asks how long and sends that; unmuting sends at once. The summary then says so.
    void theMuteChoiceIsSentAsTheChatsSetting() {
        HeaderDemoRig rig;
        const qint64 chatId = devserver::demoClientChatId;
        // The listener does nothing itself; it holds a subscription to the thread for the whole
        // test, while the values are taken by reading the provider.
        rig.subscriptions += rig.container().listen(shopChatThreadProvider(chatId), [] {});
        auto summary = [&rig, chatId] { return rig.container().read(shopChatThreadProvider(chatId)).summary; };
        // Must come before the later checks, which reach through summary() without testing that it
        // holds a value.
        QVERIFY(rig.tc->runUntil([&] { return summary().has_value(); }, 10'000));
        // The shop stays a placeholder in the path while the chat id is filled in, so requests are
        // counted for this chat's settings.
        const QString settings = u"api/mobile/shops/{shopId}/chats/"_s + QString::number(chatId) + u"/settings"_s;
        // Reads the newest PATCH, so it may be called only once a count below has shown that the
        // expected request arrived.
        auto lastMute = [&] { return rig.service.lastRequest("PATCH", settings)->json()["muted_until"]; };

        // The last argument says whether the chat is muted now: false opens the sheet with the
        // durations, true unmutes without asking.
        spawn(changeChatMute(&rig.window, rig.container(), chatId, false));
        rig.tc->settle();
        QVERIFY(rig.host->topDialog());
        QTest::mouseClick(overlaytest::button(rig.host->topDialog(), u"mute_8h"_s), Qt::LeftButton);
        // The counts run on through the test, 1, 2 and then 3, so each step also proves that no
        // additional request was sent before it.
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("PATCH", settings) == 1; }, 5'000));
        // Eight hours from the program's now, in UTC.
        const QDateTime until = rig.tc->clock().now().addSecs(8 * 3600).toUTC();
        // ISODate has whole seconds only. The expected time is worked out after the request from
        // the same clock, 28800 seconds ahead, so the two texts agree as long as that clock has
        // not passed into another second in between.
        QCOMPARE(QString::fromStdString(lastMute().get<std::string>()), until.toString(Qt::ISODate));
        QVERIFY(rig.tc->runUntil([&] { return summary()->mutedUntil.has_value(); }, 5'000));

        spawn(changeChatMute(&rig.window, rig.container(), chatId, true));
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("PATCH", settings) == 2; }, 5'000));
        // No dialog is open although a request went out: unmuting has nothing to ask.
        QVERIFY(rig.host->dialogs().isEmpty());
        QVERIFY(lastMute().is_null());
        // Asks whether the chat is muted at the present moment, which is what counts, rather than
        // whether a time is stored.
        QVERIFY(rig.tc->runUntil([&] { return !summary()->mutedAt(rig.tc->clock().now()); }, 5'000));

        // Until unmuted: the latest time there is.
        spawn(changeChatMute(&rig.window, rig.container(), chatId, false));
        rig.tc->settle();
        QTest::mouseClick(overlaytest::button(rig.host->topDialog(), u"mute_forever"_s), Qt::LeftButton);
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("PATCH", settings) == 3; }, 5'000));
        QCOMPARE(lastMute().get<std::string>(), "9999-12-31T23:59:59Z");
        // Fifty years ahead is far past any of the timed choices, so this tells "until unmuted"
        // from eight hours or a week.
        QVERIFY(rig.tc->runUntil([&] { return summary()->mutedAt(rig.tc->clock().now().addYears(50)); }, 5'000));

        // Dismissed: nothing is sent.
        spawn(changeChatMute(&rig.window, rig.container(), chatId, false));
        rig.tc->settle();
        rig.host->topDialog()->dismiss();
        rig.tc->settle();
        // Still 3 after everything has settled, so the dismissed sheet caused no fourth request.
        QCOMPARE(rig.service.count("PATCH", settings), 3);
    }

private:
    // Starts a task without waiting and stores its result in out when it finishes. The caller's
    // optional must therefore outlive the task. For the mute sheet T is itself an optional, which
    // gives the double layer used above.
    template <class T>
    static void spawnCollect(QCoro::Task<T> task, std::optional<T>& out) {
        // Task and pointer are passed as parameters, not captured: parameters are kept in the
        // coroutine's frame, while captures would live in the local lambda, which is gone once
        // this function returns.
        auto run = [](QCoro::Task<T> t, std::optional<T>* o) -> QCoro::Task<void> { *o = co_await std::move(t); };
        spawn(run(std::move(task), &out));
    }
};

BEXLORA_TEST(ChatHeaderTest)
#include "chat_header_test.moc"

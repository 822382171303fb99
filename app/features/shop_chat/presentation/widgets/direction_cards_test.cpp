/*
 * Runs direction cards against a scripted service and checks what they show, what they send and
 * when they reload. DirectionRig signs a user in, selects shop 3 and shows a window with an
 * overlay host; its open() builds a card from a message, puts it in that window and settles.
 * Replies are scripted before the step that requests them. A delayed reply arrives only when
 * serviceClock is advanced and the rig settled again, which lets a test look at a card in the
 * middle of a request. Reloads are counted through a shared integer, and expected texts are mostly
 * Russian because the rig switches the language.
 */
#include "features/shop_chat/presentation/widgets/direction_cards.h"

#include "core/permissions/capabilities.h"
#include "core/shop/shop_test_support.h"
#include "features/shop_chat/presentation/widgets/chat_shop_names.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {

// The scripted service is set up and counted by this pattern with its placeholders, while a
// recorded request's path holds the real ids.
const QString directionDeclineRoute = u"api/mobile/shops/{shop}/chats/{chat}/links/{link}/decline"_s;

// Builds a message as the service would send it. An empty optional leaves its key out rather than
// writing null, so tests can cover absent data. The side and the author both follow the mine flag,
// so they cannot contradict each other.
Json directionJson(const char* kind, bool mine, std::optional<const char*> agreement, std::optional<qint64> linkId,
                   std::optional<const char*> partnerRole) {
    Json o{{"id", 40},
           {"kind", kind},
           {"side", mine ? "mine" : "theirs"},
           {"is_service", true},
           {"author", {{"id", mine ? 1 : 50}, {"name", mine ? "Men" : "Aziz"}, {"is_me", mine}}},
           {"created_at", "2025-03-07T09:30:00"}};
    if (agreement) o["agreement"] = *agreement;
    if (linkId) o["preview"] = Json{{"link_id", *linkId}};
    if (partnerRole) o["direction"] = Json{{"partner_role", *partnerRole}};
    return o;
}

// With mine false, the defaults give a partner's proposal that can be answered: one-sided, link
// 12, partner as supplier. A fixed time on the day of created_at is passed to the parser in place
// of the real clock.
ChatMessage directionMessage(const char* kind, bool mine, std::optional<const char*> agreement = "one_sided",
                             std::optional<qint64> linkId = 12, std::optional<const char*> partnerRole = "supplier") {
    return ChatMessage::fromJson(directionJson(kind, mine, agreement, linkId, partnerRole),
                                 QDateTime(QDate(2025, 3, 7), QTime(12, 0)));
}

// The pointer is taken by value, so the coroutine's frame keeps the counter alive even when the
// lambda that called it is gone.
QCoro::Task<void> directionCountReload(std::shared_ptr<int> count) {
    ++*count;
    co_return;
}

// The answer is a parameter and so is copied into the coroutine's frame. In a coroutine lambda a
// capture would live only as long as the lambda object.
QCoro::Task<bool> directionAnswer(bool value) { co_return value; }

// Shop 3 selected by its owner, or by a seller with the given rights.
struct DirectionRig : shoptest::Rig {
    // The base is told not to start, so that the application can be prepared first; start()
    // follows by hand. The replies for the shop, the shop list and the permissions are all
    // scripted before selectShop(3).
    explicit DirectionRig(bool owner = true, Json permissions = Json::object())
        : shoptest::Rig(shoptest::RigOptions{.realtime = false, .start = false}) {
        widgettest::prepareApplication();
        start();
        // One string feeds the sign-in and both shop replies, so the three sources of the role
        // agree.
        const char* role = owner ? "OWNER" : "SELLER";
        signIn(1, QString::fromLatin1(role));
        service.reply("GET", u"api/mobile/shops/{shop}"_s,
                      Reply::json(200, Json{{"data", {{"id", 3}, {"user_type", role}}}}));
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}, {"user_type", role}}}}}));
        grant(std::move(permissions));
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window is the host's parent and deletes it; the raw pointer kept here must not be
        // used after the window is reset.
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
        selectShop(3);
        l10n::setLanguage(u"ru");
    }
    // The order matters: the cards hold a reference to the container and the host was given tc's
    // clock, so the window that owns them goes before tc. The language is put back because it is
    // global and would reach later tests.
    ~DirectionRig() {
        l10n::setLanguage(u"uz");
        window.reset();
        tc.reset();
    }

    // Only changes what the service answers from now on. A card already open sees the new rights
    // after capabilitiesProvider is invalidated and the rig settled.
    void grant(Json permissions) {
        service.reply("GET", u"api/mobile/shops/{shop}/permissions"_s,
                      Reply::json(200, Json{{"data", {{"permissions", std::move(permissions)}}}}));
    }
    // The window owns the returned card. It is shown explicitly because the window is already
    // visible, and settled so that the user's rights are in before a test looks at the buttons.
    DirectionCard* open(const ChatMessage& message) {
        // A local copy lets the lambda capture the counter itself instead of the rig.
        auto reloads = this->reloads;
        auto* card = new DirectionCard(container(), message, LinkChatKey{.chatId = 7, .shopId = 3},
                                       [reloads] { return directionCountReload(reloads); });
        window->layout()->addWidget(card);
        card->show();
        settle();
        return card;
    }
    // Advancing by 0 lets what is due now run without moving time, and the second settle finishes
    // what that started. serviceClock is left alone, so a delayed reply stays pending through it.
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }

    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    // Shared because each card's callback, and a reload that it starts, hold the counter too.
    std::shared_ptr<int> reloads = std::make_shared<int>(0);
};

}  // namespace

// Each test function builds its own rig, so request counts, toasts and reloads start from zero.
class DirectionCardTest : public QObject {
    Q_OBJECT
private slots:
    // The decline goes at once, without a body, to the proposal's link; a second press while it
    // runs sends nothing; the directions reload once it succeeded.
    void declinePostsOnceWithoutBodyThenReloads() {
        DirectionRig rig;
        // The reply is held for 1000 ms of serviceClock, which keeps the request running during
        // the checks below.
        rig.service.reply("POST", directionDeclineRoute, Reply::json(200, Json{{"success", true}}).after(1000));
        DirectionCard* card = rig.open(directionMessage("direction_proposed", false));
        QVERIFY(card->declineButton()->isVisible());
        QTest::mouseClick(card->declineButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(card->isBusy());
        QVERIFY(!card->declineButton()->isEnabled());
        QVERIFY(!card->reviewButton()->isEnabled());
        // A click on a disabled button would never arrive, so the methods are called directly to
        // show that they refuse a second run themselves.
        card->decline();
        card->review();
        rig.settle();
        QCOMPARE(rig.service.count("POST", directionDeclineRoute), 1);
        // The reload has to wait for the service's answer; sending the request is not enough.
        QCOMPARE(*rig.reloads, 0);

        // Moving the service's clock releases the reply; the settle then carries it through the
        // card's coroutine to the reload.
        rig.serviceClock.advance(1000);
        rig.settle();
        QCOMPARE(rig.service.count("POST", directionDeclineRoute), 1);
        const auto request = rig.service.lastRequest("POST", directionDeclineRoute);
        QVERIFY(request);
        // Shop 3 and chat 7 come from the card's chat key, link 12 from the message's preview.
        QCOMPARE(request->path, u"api/mobile/shops/3/chats/7/links/12/decline"_s);
        QVERIFY(request->body.isEmpty());
        QCOMPARE(*rig.reloads, 1);
        QVERIFY(!card->isBusy());
        QVERIFY(rig.toasts().isEmpty());
    }

    // Two kinds of failure: a 422 whose message is shown as it came, and a 200 that claims success
    // but carries an error code. The second must also count as failed, and with no text of its own
    // it gets the general one.
    void declineFailure_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        QTest::newRow("service's message")
            << 422 << QByteArray(R"({"message": "Предложение устарело"})") << u"Предложение устарело"_s;
        QTest::newRow("a code without a text")
            << 200 << QByteArray(R"({"success": true, "error": "link_gone"})") << u"Не удалось загрузить."_s;
    }
    // A failed decline leaves the card as it was and says why; nothing reloads.
    void declineFailure() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        DirectionRig rig;
        rig.service.reply("POST", directionDeclineRoute, Reply::json(status, Json::parse(body.toStdString())));
        DirectionCard* card = rig.open(directionMessage("direction_proposed", false));
        card->decline();
        rig.settle();
        // The whole list is compared, so a second toast for the same failure would fail the test
        // too.
        QCOMPARE(rig.toasts(), QStringList{toast});
        QCOMPARE(*rig.reloads, 0);
        // Busy has to be cleared on the failure path as well, or the user could not try again.
        QVERIFY(!card->isBusy());
        QVERIFY(card->declineButton()->isEnabled());
        QVERIFY(card->reviewButton()->isEnabled());
    }

    // The review hands the chat, the link and the proposed role to the sheet; only an accept
    // reloads the directions.
    void reviewReloadsOnlyAfterAnAccept() {
        DirectionRig rig;
        DirectionCard* card = rig.open(directionMessage("direction_proposed", false));
        // Records what the card passes to the opener, one entry a call, so that the checks can run
        // after the coroutine is done.
        struct Opened {
            LinkChatKey key;
            qint64 linkId = 0;
            std::optional<ChatMessageDirection> direction;
            QWidget* context = nullptr;
        };
        auto opened = std::make_shared<QList<Opened>>();
        // Shared with the opener, so the same opener can answer false for the first review and
        // true for the second.
        auto answer = std::make_shared<bool>(false);
        card->setReviewOpener([opened, answer](QWidget* context, LinkChatKey key, qint64 linkId,
                                               std::optional<ChatMessageDirection> direction) {
            opened->append({key, linkId, direction, context});
            return directionAnswer(*answer);
        });
        QTest::mouseClick(card->reviewButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(opened->size(), 1);
        QCOMPARE(opened->first().key.chatId, 7);
        QCOMPARE(opened->first().key.shopId, 3);
        QCOMPARE(opened->first().linkId, 12);
        // The message names the partner as "supplier", so the direction must be present and not
        // the client one.
        QVERIFY(opened->first().direction && !opened->first().direction->isClient());
        QCOMPARE(opened->first().context, card);
        // The first opener answered false, as for a sheet closed without accepting, so nothing may
        // reload yet.
        QCOMPARE(*rig.reloads, 0);
        *answer = true;
        card->review();
        rig.settle();
        QCOMPARE(opened->size(), 2);
        QCOMPARE(*rig.reloads, 1);
        QCOMPARE(rig.service.count("POST", directionDeclineRoute), 0);
    }

    // By default the review opens the link accept sheet for the proposal's link.
    void reviewOpensTheLinkAcceptSheet() {
        DirectionRig rig;
        DirectionCard* card = rig.open(directionMessage("direction_proposed", false));
        // No opener is set here, so the click goes through the card's own default.
        QTest::mouseClick(card->reviewButton(), Qt::LeftButton);
        rig.settle();
        OverlayDialog* dialog = rig.host->topDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->findChild<LinkAcceptSheet*>());
        // The sheet asks for the preview of its link once when it opens; the path below shows that
        // it got the card's shop, chat and link ids.
        QCOMPARE(rig.service.count("GET", u"api/mobile/shops/{shop}/chats/{chat}/links/{link}/preview"_s), 1);
        QVERIFY(rig.service.lastRequest("GET", u"api/mobile/shops/{shop}/chats/{chat}/links/{link}/preview"_s)
                    ->path.contains(u"shops/3/chats/7/links/12/preview"_s));
    }

    // A card gone while its decline runs neither crashes nor toasts late.
    void closedWhileDecliningStaysQuiet() {
        DirectionRig rig;
        // A failure is chosen on purpose: with the card alive its message would appear as a toast,
        // so an empty list shows that the late answer was dropped.
        rig.service.reply("POST", directionDeclineRoute, Reply::json(422, Json{{"message", "Kech"}}).after(1000));
        DirectionCard* card = rig.open(directionMessage("direction_proposed", false));
        card->decline();
        rig.settle();
        // The decline runs with a QPointer to the card, which turns null here. Code that resumes
        // after the wait must check it before it touches the card.
        delete card;
        rig.serviceClock.advance(1000);
        rig.settle();
        QCOMPARE(rig.service.count("POST", directionDeclineRoute), 1);
        QVERIFY(rig.toasts().isEmpty());
        QCOMPARE(*rig.reloads, 0);
    }

    // Without a link id the buttons show but do nothing.
    void noLinkIdDoesNothing() {
        DirectionRig rig;
        // With no link id the preview is left out of the JSON, so the card has no link to act on.
        DirectionCard* card = rig.open(directionMessage("direction_proposed", false, "one_sided", std::nullopt));
        auto opened = std::make_shared<int>(0);
        // This opener would accept, so if it were reached by mistake both its own count and the
        // reload count would show it.
        card->setReviewOpener([opened](QWidget*, LinkChatKey, qint64, std::optional<ChatMessageDirection>) {
            ++*opened;
            return directionAnswer(true);
        });
        // Whether the buttons show depends on the side, the agreement and the user's right, not on
        // the link.
        QVERIFY(card->declineButton()->isVisible());
        QTest::mouseClick(card->declineButton(), Qt::LeftButton);
        QTest::mouseClick(card->reviewButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(*opened, 0);
        QCOMPARE(rig.service.count("POST", directionDeclineRoute), 0);
        QVERIFY(!card->isBusy());
        QCOMPARE(*rig.reloads, 0);
    }

    // A seller without "manage-chats" reads who may accept; the buttons replace the note once
    // the right arrives, while the card is shown.
    void sellerGetsTheButtonsWithTheRight() {
        // "use-chats" alone lets a seller read the conversation but not answer the proposal.
        DirectionRig rig(false, Json{{"use-chats", true}});
        DirectionCard* card = rig.open(directionMessage("direction_proposed", false));
        QVERIFY(!card->mayAnswer());
        QVERIFY(card->noteLabel()->isVisible());
        QCOMPARE(card->noteLabel()->text(), u"Принять может владелец магазина или продавец с разрешением"_s);
        QVERIFY(!card->declineButton()->isVisible());
        QVERIFY(!card->reviewButton()->isVisible());

        // The new reply has to be in place before the invalidation, or the fresh request would get
        // the old rights again. The same card is checked afterwards, so it must follow the change
        // without being rebuilt.
        rig.grant(Json{{"use-chats", true}, {"manage-chats", true}});
        rig.container().invalidate(capabilitiesProvider);
        rig.settle();
        QVERIFY(card->mayAnswer());
        QVERIFY(!card->noteLabel()->isVisible());
        QVERIFY(card->declineButton()->isVisible());
        QVERIFY(card->reviewButton()->isVisible());
        QCOMPARE(card->declineButton()->text(), u"Отклонить"_s);
        QCOMPARE(card->reviewButton()->text(), u"Посмотреть"_s);
    }

    // An empty agreement means the key is absent, and an empty state means the line is hidden.
    // "one_sided" depends on the side: the proposer reads that it waits, the partner gets the
    // buttons instead. A partner's proposal without an agreement gets neither.
    void stateLine_data() {
        QTest::addColumn<bool>("mine");
        QTest::addColumn<QString>("agreement");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("red");
        QTest::addColumn<bool>("buttons");
        QTest::newRow("mine waiting") << true << u"one_sided"_s << u"Ожидает"_s << false << false;
        QTest::newRow("mine, no agreement") << true << QString() << u"Ожидает"_s << false << false;
        QTest::newRow("mine joined") << true << u"agreed"_s << u"Подключено"_s << false << false;
        QTest::newRow("mine refused") << true << u"disputed"_s << u"Отклонено"_s << true << false;
        QTest::newRow("theirs joined") << false << u"agreed"_s << u"Подключено"_s << false << false;
        QTest::newRow("theirs refused") << false << u"disputed"_s << u"Отклонено"_s << true << false;
        QTest::newRow("theirs waiting") << false << u"one_sided"_s << QString() << false << true;
        QTest::newRow("theirs, no agreement") << false << QString() << QString() << false << false;
    }
    // The state line by agreement and side; only a partner's waiting proposal can be answered,
    // and the owner sees no note.
    void stateLine() {
        QFETCH(bool, mine);
        QFETCH(QString, agreement);
        QFETCH(QString, state);
        QFETCH(bool, red);
        QFETCH(bool, buttons);
        DirectionRig rig;
        // The message builder is given a pointer into this string, so the string has to live until
        // the call is over.
        const std::string agreementText = agreement.toStdString();
        DirectionCard* card = rig.open(
            directionMessage("direction_proposed", mine,
                             agreement.isEmpty() ? std::nullopt : std::optional<const char*>(agreementText.c_str())));
        QCOMPARE(card->stateLabel()->isVisible(), !state.isEmpty());
        if (!state.isEmpty()) QCOMPARE(card->stateLabel()->text(), state);
        // The colour is read in rows with a hidden line too, where it must not be red. Comparing
        // two booleans checks both ways: red for a refusal and not red otherwise.
        const QColor colour = card->stateLabel()->palette().color(QPalette::WindowText);
        QCOMPARE(colour == AppColors::errorColor(), red);
        QCOMPARE(card->declineButton()->isVisible(), buttons);
        QCOMPARE(card->reviewButton()->isVisible(), buttons);
        QVERIFY(!card->noteLabel()->isVisible());
    }

    // The headline names the proposer and the role (the partner's name from the conversation);
    // a proposal without direction data names the client role.
    void headlineNamesTheRole() {
        DirectionRig rig;
        // The names are installed on the window, above the cards, and the cards find them from
        // there.
        ChatShopNames::install(rig.window.get(), u"Bir"_s, u"Baraka Savdo"_s);
        DirectionCard* theirs = rig.open(directionMessage("direction_proposed", false));
        QCOMPARE(theirs->headlineLabel()->text(), u"Baraka Savdo предлагает второе направление: Поставщик"_s);
        DirectionCard* mine = rig.open(directionMessage("direction_proposed", true, "one_sided", 12, std::nullopt));
        QCOMPARE(mine->headlineLabel()->text(), u"Вы предложили второе направление: Клиент"_s);
        // There is no settle before the check, so the open card must take the new name within this
        // call.
        ChatShopNames::maybeOf(rig.window.get())->setNames(u"Bir"_s, u"Nur Oila"_s);
        QCOMPARE(theirs->headlineLabel()->text(), u"Nur Oila предлагает второе направление: Поставщик"_s);
        // The language change, unlike the names, is followed by a settle before the text is read.
        l10n::setLanguage(u"uz");
        rig.settle();
        QCOMPARE(theirs->headlineLabel()->text(), u"Nur Oila ikkinchi yo'nalishni taklif qildi: Ta'minotchi"_s);
    }

    // A refusal is only the pill, whatever its agreement or side.
    void refusalIsOnlyThePill() {
        DirectionRig rig;
        // One-sided and from the partner: as a proposal this would offer the buttons, so the pill
        // shows that the kind decides first.
        DirectionCard* card = rig.open(directionMessage("direction_declined", false, "one_sided", 12, "client"));
        QVERIFY(card->pill());
        QCOMPARE(card->pill()->text(), u"Второе направление отклонено: Клиент"_s);
        // The proposal's widgets are never built for a refusal, so their accessors return null and
        // callers have to check.
        QVERIFY(!card->headlineLabel());
        QVERIFY(!card->declineButton());
        DirectionCard* supplier = rig.open(directionMessage("direction_declined", true, "agreed", 12, "supplier"));
        QCOMPARE(supplier->pill()->text(), u"Второе направление отклонено: Поставщик"_s);
    }
};

// As with other Q_OBJECT classes defined in a .cpp, the moc output is included after the class.
BEXLORA_TEST(DirectionCardTest)
#include "direction_cards_test.moc"

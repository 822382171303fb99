// The direction and opening balance cards in a conversation column of the narrow and the wide
// window, in both themes and languages, for review (build/screenshots/chat_cards_*.png).
#include "features/shop_chat/presentation/shop_chat_pages_test_support.h"
#include "features/shop_chat/presentation/widgets/bubble_test_support.h"
#include "features/shop_chat/presentation/widgets/chat_shop_names.h"
#include "features/shop_chat/presentation/widgets/direction_cards.h"
#include "features/shop_chat/presentation/widgets/opening_balance_card.h"
#include "shared/l10n/l10n.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "theme/app_theme.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Finishes without suspending, which is enough for the cards' reload callback here, since this
// test presses no button.
QCoro::Task<void> chatCardsNoReload() { co_return; }

// Starts from a text message, drops its body and turns it into a service message of the given
// kind. The extra keys are copied last, so they win over a default of the same name.
Json chatCardsMessage(qint64 id, const char* kind, bool mine, Json extra) {
    Json o = bubbletest::textJson(id, mine, "");
    o.erase("body");
    o["kind"] = kind;
    o["is_service"] = true;
    for (auto& [key, value] : extra.items()) o[key] = value;
    return o;
}

}  // namespace

// Each data row draws the same eight cards in one column and saves one picture. The test only
// checks that a picture was saved; nothing compares pixels, so the look has to be judged by eye.
class ChatCardsScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    // Two widths times four pairs of theme and language give eight rows. The row's tag becomes
    // part of the picture's name, so it has to be unique: "light_uz_1024" is saved as
    // chat_cards_light_uz_1024.
    void cards_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        // These are window widths; the sheet below is 340 narrower, so the cards are laid out in
        // 684 and 1260 pixels.
        for (const int width : {1024, 1600}) {
            const QByteArray w = QByteArray::number(width);
            QTest::newRow("light_uz_" + w) << false << u"uz"_s << width;
            QTest::newRow("dark_ru_" + w) << true << u"ru"_s << width;
            QTest::newRow("dark_uz_" + w) << true << u"uz"_s << width;
            QTest::newRow("light_ru_" + w) << false << u"ru"_s << width;
        }
    }
    void cards() {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(int, width);
        chatpagestest::Rig rig;
        // Language and theme are global settings, so they are set before the sheet and its cards
        // are built.
        l10n::setLanguage(language);
        AppTheme::apply(dark ? Brightness::Dark : Brightness::Light);
        // The guard also runs when the QVERIFY at the end returns early, so a failed row does not
        // leave its language or dark theme to the tests after it.
        const auto restore = qScopeGuard([] {
            l10n::setLanguage(u"uz");
            AppTheme::apply(Brightness::Light);
        });
        auto* sheet = new QWidget;
        // A plain QWidget fills its background from the palette only with this flag on; without it
        // the Window colour set below would not be painted for the sheet.
        sheet->setAutoFillBackground(true);
        QPalette palette = sheet->palette();
        palette.setColor(QPalette::Window, dark ? QColor(0xFF0E1621) : QColor(0xFFE7EBF0));
        sheet->setPalette(palette);
        // Installed before the cards are added under the sheet, so that the partner's name is
        // there for their headlines.
        ChatShopNames::install(sheet, u"Bir"_s, u"Baraka Savdo"_s);
        // The conversation column: the window less the chat list beside it.
        sheet->setFixedWidth(width - 340);
        auto* column = new QVBoxLayout(sheet);

        const LinkChatKey key{.chatId = 7, .shopId = 3};
        // Adds one direction card to the column. The link is 12 throughout; what varies is the
        // kind, the side, the agreement and the role.
        const auto direction = [&](qint64 id, const char* kind, bool mine, const char* agreement, const char* role) {
            Json extra{{"preview", {{"link_id", 12}}}, {"direction", {{"partner_role", role}}}};
            // A null agreement leaves the key out of the JSON altogether, which stands for a
            // proposal that carries no agreement.
            if (agreement) extra["agreement"] = agreement;
            column->addWidget(new DirectionCard(rig.container(),
                                                bubbletest::chatMessage(chatCardsMessage(id, kind, mine, extra)), key,
                                                [] { return chatCardsNoReload(); }));
        };
        // A partner's proposal that still waits: the one card here that can offer an answer, if
        // the rig's user has the right to.
        direction(1, "direction_proposed", false, "one_sided", "supplier");
        // An own proposal without an agreement, which still reads as waiting.
        direction(2, "direction_proposed", true, nullptr, "client");
        direction(3, "direction_proposed", false, "agreed", "supplier");
        direction(4, "direction_proposed", true, "disputed", "client");
        // The kind alone turns this one into the pill instead of a card.
        direction(5, "direction_declined", false, nullptr, "supplier");

        // An agreed balance in two currencies. In UZS the adjustment is the agreed sum less the
        // own one, 250000 - 220000 = 30000. USD covers a negative sum and leaves out the own
        // figure and the adjustment.
        Json agreed = chatCardsMessage(6, "opening_balance", false,
                                       Json{{"agreement", "agreed"},
                                            {"preview",
                                             {{"currencies", Json::array({Json{{"currency_code", "UZS"},
                                                                               {"host_buyer_owes", "250000"},
                                                                               {"guest_buyer_owes", "250000"},
                                                                               {"gap", "0"},
                                                                               {"mine_buyer_owes", "220000"},
                                                                               {"agreed_buyer_owes", "250000"},
                                                                               {"adjustment", "30000"}},
                                                                          Json{{"currency_code", "USD"},
                                                                               {"host_buyer_owes", "-120"},
                                                                               {"guest_buyer_owes", "-120"},
                                                                               {"gap", "0"},
                                                                               {"agreed_buyer_owes", "-120"}}})}}}});
        // A one-sided balance where the shops differ: the gap is the guest's figure less the
        // host's, 150000 - 180000 = -30000. It carries a confirm and a dispute action, so buttons
        // of both styles can be seen.
        Json legacy = chatCardsMessage(
            7, "opening_balance", false,
            Json{{"agreement", "one_sided"},
                 {"preview",
                  {{"currencies", Json::array({Json{{"currency_code", "UZS"},
                                                    {"host_buyer_owes", "180000"},
                                                    {"guest_buyer_owes", "150000"},
                                                    {"gap", "-30000"},
                                                    {"mine_buyer_owes", "150000"},
                                                    {"theirs_buyer_owes", "180000"}}})}}},
                 {"actions",
                  Json::array({bubbletest::actionJson("confirm_opening", "mutate", "Tasdiqlash", 0, "primary"),
                               bubbletest::actionJson("dispute_opening", "mutate", "Rad etish", 0, "danger")})}});
        // A disputed balance with a reason and only the host's figure, so the card has to cope
        // with the other amounts being absent.
        Json disputed = chatCardsMessage(
            8, "opening_balance", true,
            Json{{"agreement", "disputed"},
                 {"dispute_reason", "Summa noto'g'ri"},
                 {"preview",
                  {{"currencies", Json::array({Json{{"currency_code", "UZS"}, {"host_buyer_owes", "5000"}}})}}}});
        column->addWidget(new OpeningBalanceCard(bubbletest::chatMessage(agreed), true, {}, [](const ChatAction&) {}));
        column->addWidget(new OpeningBalanceCard(bubbletest::chatMessage(legacy), true, {}, [](const ChatAction&) {}));
        column->addWidget(
            new OpeningBalanceCard(bubbletest::chatMessage(disputed), false, {}, [](const ChatAction&) {}));
        // The stretch takes the spare height, so the cards stay together at the top.
        column->addStretch(1);

        rig.show(sheet);
        // The height is fitted to the cards once they are shown; the settle after it lets pending
        // work finish before the picture is taken.
        sheet->adjustSize();
        rig.settle();
        QVERIFY(
            !testkit::saveScreenshot(sheet, u"chat_cards_"_s + QString::fromLatin1(QTest::currentDataTag())).isEmpty());
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included below it.
BEXLORA_TEST(ChatCardsScreenshotTest)
#include "direction_cards_screenshot_test.moc"

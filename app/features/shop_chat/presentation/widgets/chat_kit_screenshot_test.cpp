// The chat kit's cards, pills and avatars side by side, light and dark, in both languages, for a
// look (build/screenshots/chat_kit_*.png); and none of their texts is cut off.
#include "features/shop_chat/presentation/widgets/bubble_contents.h"
#include "features/shop_chat/presentation/widgets/chat_avatar.h"
#include "features/shop_chat/presentation/widgets/chat_kit_test_support.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "features/shop_chat/presentation/widgets/chat_shop_names.h"
#include "features/shop_chat/presentation/widgets/items_quote.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QGridLayout>

using namespace Qt::StringLiterals;
using chatkittest::card;

namespace {

// Rows cycle through the five names, so n may go past five. Quantities alternate: even rows get
// the whole number "3" and odd rows the fraction "2.5", so both forms show up in the pictures.
// Numbers are written as text, like the amounts that card() takes.
Json chatKitShotItems(int n) {
    Json items = Json::array();
    const char* names[] = {"Un oliy nav 50 kg", "Yog' 5 l", "Shakar", "Guruch lazer", "Makaron"};
    for (int i = 0; i < n; ++i)
        items.push_back(Json{{"name", names[i % 5]},
                             {"quantity", i % 2 ? "2.5" : "3"},
                             {"unit", "dona"},
                             {"price", "185000"},
                             {"total", "462500"}});
    return items;
}

// The order of these ten cards is part of the contract with gallery(), which picks constructor
// flags by index (5, 8 and everything from 8 on). Put a new card at the end, or adjust those
// indexes too. Each entry overrides card()'s defaults with just the fields that make its state
// differ.
QList<ChatMessage> chatKitShotCards() {
    const Json confirm = Json::array({Json{{"key", "confirm"}, {"type", "mutate"}, {"style", "primary"}}});
    QList<ChatMessage> cards;
    // The preview carries three items while items_count says 7, so this card stands for a sale
    // with more items than were sent along.
    cards << card("sale", true, "1250000",
                  Json{{"agreement", "agreed"},
                       {"my_profit", "184000"},
                       {"balance_after", {{"amount", "-3400000"}}},
                       {"preview", {{"items", chatKitShotItems(3)}, {"items_count", 7}, {"items_total", "1250000"}}}});
    cards << card("sale", false, "840000",
                  Json{{"their_record_state", "pending"},
                       {"actions", confirm},
                       {"body", "Ertaga olib ketaman"},
                       {"balance_after", {{"amount", "-840000"}}}});
    cards << card("debt", true, "1000",
                  Json{{"their_record_state", "pending"}, {"balance_after", {{"amount", "-1000"}}}});
    // occurred_at lies in February while card() sets created_at to 5 March 2026, so the event and
    // its record fall on different days. The balance after it is exactly zero.
    cards << card(
        "repayment", false, "500",
        Json{{"agreement", "agreed"}, {"occurred_at", "2026-02-20T18:00:00"}, {"balance_after", {{"amount", "0"}}}});
    cards << card("debt", true, "75000",
                  Json{{"status", "cancelled"},
                       {"cancelled_by", {{"side", "mine"}, {"is_me", true}}},
                       {"balance_after", {{"amount", "-75000"}}}});
    // Both books are active but hold different amounts, 2300000 against 2200000.
    cards << card("supplier_income", false, "2300000",
                  Json{{"books",
                        {{"mine", {{"status", "active"}, {"amount", "2300000"}}},
                         {"theirs", {{"status", "active"}, {"amount", "2200000"}}}}}});
    cards << card("debt", true, "150000",
                  Json{{"agreement", "disputed"},
                       {"dispute_reason", "Bu summa noto'g'ri"},
                       {"rejected_by", {{"side", "theirs"}, {"name", "Aziz"}}}});
    // The members need their own ids, since card() gives each card id 10 unless told otherwise.
    // group() takes the last member as the visible card, so the 50 USD sale is on top and the 1200
    // UZS one is carried inside it.
    cards << chatkittest::group({card("sale", true, "1200",
                                      Json{{"id", 1},
                                           {"agreement", "agreed"},
                                           {"balance_after", {{"amount", "-1200"}}},
                                           {"preview", {{"items", chatKitShotItems(2)}, {"items_count", 2}}}}),
                                 card("sale", true, "50",
                                      Json{{"id", 2},
                                           {"their_record_state", "pending"},
                                           {"balance_after", {{"amount", "-50"}}},
                                           {"preview", {{"items", chatKitShotItems(1)}, {"items_count", 1}}}},
                                      "USD")});
    cards << card("return", true, "40000",
                  Json{{"their_record_state", "none"},
                       {"preview", {{"signed_amount", "40000"}}},
                       {"direction", {{"partner_role", "supplier"}}}});
    cards << card("supplier_expense", true, "600000",
                  Json{{"agreement", "agreed"},
                       {"direction", {{"partner_role", "client"}}},
                       {"balance_after", {{"amount", "120000"}}}});
    return cards;
}

// A card on a bubble's fill, as the bubble will hold it.
class ChatKitShotFrame : public QWidget {
public:
    // The layout takes ownership of the content. With 12 px margins on both sides of the fixed 320
    // px, each card gets 296 px, so a long text has to wrap or shorten just there.
    explicit ChatKitShotFrame(QWidget* content) {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(12, 10, 12, 10);
        box->addWidget(content);
        setFixedWidth(320);
    }

protected:
    // The fill is picked at paint time from the current palette, so the frame follows the theme
    // gallery() applied. The one pixel inset keeps the smoothed corners inside the widget.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ChatPalette::current().dark() ? QColor(0xFF1F2C38u) : QColor(Qt::white));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    }
};

}  // namespace

class ChatKitScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // One row for each pair of language and theme. The column names must match the variable names
    // in QFETCH, which looks them up by name.
    void gallery_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::newRow("uz light") << u"uz"_s << false;
        QTest::newRow("ru light") << u"ru"_s << false;
        QTest::newRow("uz dark") << u"uz"_s << true;
        QTest::newRow("ru dark") << u"ru"_s << true;
    }
    void gallery() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        // A failing QVERIFY returns from the function early, so the language and theme are put
        // back by a guard instead of by closing lines. Declared before the fixture, it is
        // destroyed after it, and the widgets are gone by the time the settings change back.
        const auto restore = qScopeGuard([] {
            l10n::setLanguage(u"uz");
            AppTheme::apply(Brightness::Light);
        });
        // Language and theme are set before a single widget is built, so texts and colours read in
        // constructors already match the row.
        l10n::setLanguage(language);
        AppTheme::apply(dark ? Brightness::Dark : Brightness::Light);
        // Four frames of 320 px and three gaps of 12 px take 1316 px, which leaves room for the
        // grid's margins within 1400.
        widgettest::HostFixture fx({1400, 900});
        auto* gallery = new QWidget;
        ChatShopNames::install(gallery, u"Mening do'konim"_s, u"Baraka Savdo"_s);
        auto* grid = new QGridLayout(gallery);
        grid->setSpacing(12);
        const QList<ChatMessage> cards = chatKitShotCards();
        for (int i = 0; i < cards.size(); ++i) {
            // The flags go by card index: card 5 gets false and false, card 8 false and true, card
            // 9 true and true, and the others true and false. Reordering chatKitShotCards() would
            // hand them to the wrong cards.
            auto* content = new MoneyContent(fx.clock, cards[i], !(i == 5 || i == 8), true, i >= 8);
            grid->addWidget(new ChatKitShotFrame(content), i / 4, i % 4, Qt::AlignTop);
        }
        auto* extras = new QWidget;
        auto* row = new QHBoxLayout(extras);
        row->addWidget(new ChatAvatar(fx.clock, u"Baraka Savdo"_s, 4, std::nullopt, 28, false));
        row->addWidget(new ChatAvatar(fx.clock, u"aziz"_s, 7, std::nullopt, 36, true));
        row->addWidget(new ChatAvatar(fx.clock, u"Шахзод Юсупов"_s, 13, std::nullopt, 72, true));
        // A service message, not a money card; the amount is there because card() asks for one.
        ChatMessage started = card("chat_started", false, "0");
        row->addWidget(new ServicePill(started), 1);
        // Ten cards in rows of four fill rows 0 to 2, so the extras take row 3 across all four
        // columns. A thirteenth card would land in the same row.
        grid->addWidget(extras, 3, 0, 1, 4);
        fx.setContent(gallery);
        testkit::settle();
        // Open the items of the first card, as a tap would.
        if (auto* quote = gallery->findChild<ItemsQuote*>()) quote->setExpanded(true);
        // Expanding the quote changes the card's height, so the layout has to settle again before
        // texts are checked and the picture is taken.
        testkit::settle();
        // Problems are gathered here but judged after the picture is saved, so a run that fails on
        // a cut text still leaves its screenshot to look at.
        const QStringList problems = testkit::textFitProblems(gallery);
        QVERIFY(
            !testkit::saveScreenshot(fx.window.get(), u"chat_kit_%1_%2"_s.arg(language, dark ? u"dark"_s : u"light"_s))
                 .isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(ChatKitScreenshotTest)
#include "chat_kit_screenshot_test.moc"

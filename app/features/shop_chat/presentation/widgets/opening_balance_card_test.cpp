/*
 * Checks the opening-balance card at two levels: the free functions and rolesLine() through data
 * tables, and whole cards shown in a test window. JSON in the service's shape is built by small
 * helpers, parsed into models and rendered, and the resulting texts and colour names are compared
 * with literal Russian or Uzbek lines. Language is global state, so it is set before a test and
 * put back afterwards.
 */
#include "features/shop_chat/presentation/widgets/opening_balance_card.h"

#include "features/shop_chat/presentation/widgets/bubble_test_support.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "features/shop_chat/presentation/widgets/chat_shop_names.h"
#include "features/shop_chat/presentation/widgets/inline_action_buttons.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Starts from a text message and turns it into a service one by taking the body out and setting
// the kind, the service flag and the agreement.
Json openingJson(bool mine, Json currencies, const char* agreement = "agreed") {
    Json o = bubbletest::textJson(30, mine, "");
    o.erase("body");
    o["kind"] = "opening_balance";
    o["is_service"] = true;
    o["agreement"] = agreement;
    // Null currencies mean no "preview" key at all, which is how the tables express an absent
    // list.
    if (!currencies.is_null()) o["preview"] = Json{{"currencies", std::move(currencies)}};
    return o;
}

ChatMessage openingMessage(bool mine, Json currencies, const char* agreement = "agreed") {
    return bubbletest::chatMessage(openingJson(mine, std::move(currencies), agreement));
}

// Lays the given fields over a row of zeros in UZS. A test that names only the agreed figure
// therefore has a zero gap, and a host figure of zero unless it sets one. Amounts are strings, as
// in the defaults.
Json openingRow(Json fields) {
    Json row{{"currency_code", "UZS"}, {"host_buyer_owes", "0"}, {"guest_buyer_owes", "0"}, {"gap", "0"}};
    for (auto& [key, value] : fields.items()) row[key] = value;
    return row;
}

// "figure|colour" for the figure lines, the text alone for the others.
QStringList openingDescribe(const QList<OpeningCardLine>& lines) {
    const ChatPalette palette = ChatPalette::current();
    QStringList out;
    for (const OpeningCardLine& line : lines) {
        QString tone;
        // The error colour is tried first and the first match names the tone. A colour outside
        // these four leaves the tone empty, so the comparison with the expected line fails
        // visibly.
        if (line.color == AppColors::errorColor())
            tone = u"red"_s;
        else if (line.color == palette.mainText())
            tone = u"title"_s;
        else if (line.color == palette.mutedText())
            tone = u"muted"_s;
        else if (line.color == palette.accentText())
            tone = u"accent"_s;
        // The tone is put on each line whatever its role, giving for example "−250 UZS|red".
        out << line.text + u'|' + tone;
    }
    return out;
}

}  // namespace

// Qt Test runs the private slots in turn; a slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row.
class OpeningBalanceCardTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and table row, because the expected texts are written in
    // Russian.
    void init() { l10n::setLanguage(u"ru"); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    void rowLines_data() {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QStringList>("lines");
        const QString same = u"одинаково у обеих сторон|muted"_s;
        QTest::newRow("agreed, owed to me")
            << QByteArray(R"({"agreed_buyer_owes": "250"})") << QStringList{u"−250 UZS|red"_s, same};
        QTest::newRow("agreed, I owe") << QByteArray(R"({"agreed_buyer_owes": "-40"})")
                                       << QStringList{u"+40 UZS|title"_s, same};
        // The difference of exactly 0.005 counts as moved, so the record is placed in my book. The
        // record's amount is negated like the other figures: −10 reads "+10 UZS".
        QTest::newRow("agreed, adjusted in my book")
            << QByteArray(R"({"agreed_buyer_owes": "100", "mine_buyer_owes": "100.005", "adjustment": "-10"})")
            << QStringList{u"−100 UZS|red"_s, same, u"В вашу книгу добавлена запись-выравнивание: +10 UZS|muted"_s};
        // A difference of 0.004 is under the step, so the same kind of record is placed in their
        // book instead.
        QTest::newRow("agreed, mine just below the step")
            << QByteArray(R"({"agreed_buyer_owes": "100", "mine_buyer_owes": "100.004", "adjustment": "30"})")
            << QStringList{u"−100 UZS|red"_s, same, u"В их книгу добавлена запись-выравнивание: −30 UZS|muted"_s};
        // Without a figure of mine nothing shows that my book moved, and the record goes to
        // theirs.
        QTest::newRow("agreed, no figure of mine")
            << QByteArray(R"({"agreed_buyer_owes": "100", "adjustment": "30"})")
            << QStringList{u"−100 UZS|red"_s, same, u"В их книгу добавлена запись-выравнивание: −30 UZS|muted"_s};
        // The host's figure stands in for mine but without the red, though it is positive.
        QTest::newRow("legacy, host figure only")
            << QByteArray(R"({"host_buyer_owes": "500"})") << QStringList{u"−500 UZS|title"_s, same};
        // My 500 wins over the host's 9, and being my own positive figure it is red.
        QTest::newRow("legacy, mine owed")
            << QByteArray(R"({"host_buyer_owes": "9", "mine_buyer_owes": "500", "theirs_buyer_owes": "500"})")
            << QStringList{u"−500 UZS|red"_s, same};
        // The gap comes in as −250 and is shown without its sign.
        QTest::newRow("legacy, the books differ")
            << QByteArray(R"({"mine_buyer_owes": "100", "theirs_buyer_owes": "350", "gap": "-250"})")
            << QStringList{u"−100 UZS|red"_s, u"В вашем учёте: −100 UZS|muted"_s, u"В их учёте: −350 UZS|muted"_s,
                           u"Разница: 250 UZS|red"_s};
        // A gap of 0.0049 is below the step, so the row still reads as the same on both sides,
        // although the two figures are not equal.
        QTest::newRow("legacy, gap below the step")
            << QByteArray(R"({"mine_buyer_owes": "100", "theirs_buyer_owes": "100.0049", "gap": "0.0049"})")
            << QStringList{u"−100 UZS|red"_s, same};
        // A gap of exactly 0.005 counts and is printed as 0.01. As their figure is unknown, the
        // two "book" lines stay out.
        QTest::newRow("legacy, gap without their figure")
            << QByteArray(R"({"mine_buyer_owes": "-100", "gap": "0.005"})")
            << QStringList{u"+100 UZS|title"_s, u"Разница: 0.01 UZS|red"_s};
    }
    // Each row as the viewer reads it: what the buyer owes shows negated, red only for money owed
    // to me; the equalising record names my book when my figure was moved by 0.005 or more.
    void rowLines() {
        QFETCH(QByteArray, row);
        QFETCH(QStringList, lines);
        // Parsing goes through the model's own fromJson, so string amounts and absent optional
        // fields are covered along with the wording.
        const OpeningBalanceRow parsed = OpeningBalanceRow::fromJson(openingRow(Json::parse(row.toStdString())));
        QCOMPARE(openingDescribe(openingRowLines(parsed)), lines);
    }

    void rolesLine_data() {
        QTest::addColumn<QString>("partner");  // null: no holder
        QTest::addColumn<bool>("client");
        QTest::addColumn<QString>("line");
        QTest::newRow("no holder, my client") << QString() << true << u"Поставщик: Вы · Клиент: Клиент"_s;
        QTest::newRow("no holder, my supplier") << QString() << false << u"Поставщик: Поставщик · Клиент: Вы"_s;
        QTest::newRow("named client") << u"Baraka Savdo"_s << true << u"Поставщик: Вы · Клиент: Baraka Savdo"_s;
        QTest::newRow("named supplier") << u"Baraka Savdo"_s << false << u"Поставщик: Baraka Savdo · Клиент: Вы"_s;
        // A holder exists here but its name is only spaces, which must read like no name at all.
        QTest::newRow("blank name") << u"  "_s << false << u"Поставщик: Поставщик · Клиент: Вы"_s;
    }
    void rolesLine() {
        QFETCH(QString, partner);
        QFETCH(bool, client);
        QFETCH(QString, line);
        QWidget conversation;
        // The names are installed on the outer widget while the line is asked for on the inner
        // one, so the lookup has to climb to the parent.
        QWidget inner(&conversation);
        if (!partner.isNull()) ChatShopNames::install(&conversation, u"Bir"_s, partner);
        QCOMPARE(OpeningBalanceCard::rolesLine(&inner, client), line);
    }

    // A null reason leaves the field out of the JSON, while a single space is sent as it is; both
    // must end in the bare "Отклонено".
    void status_data() {
        QTest::addColumn<bool>("mine");
        QTest::addColumn<QString>("agreement");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("status");
        QTest::newRow("mine waits") << true << u"one_sided"_s << QString() << u"Ждёт подтверждения пригласившего"_s;
        QTest::newRow("theirs proposed") << false << u"one_sided"_s << QString()
                                         << u"Они предложили свою сумму — подтвердите или отклоните"_s;
        QTest::newRow("disputed, no reason") << false << u"disputed"_s << QString() << u"Отклонено"_s;
        QTest::newRow("disputed, blank reason") << false << u"disputed"_s << u" "_s << u"Отклонено"_s;
        QTest::newRow("disputed, a reason") << true << u"disputed"_s << u"Summa xato"_s << u"Отклонено: Summa xato"_s;
        // An agreed start has no status, which keeps the line off the card.
        QTest::newRow("agreed") << true << u"agreed"_s << QString() << QString();
    }
    void status() {
        QFETCH(bool, mine);
        QFETCH(QString, agreement);
        QFETCH(QString, reason);
        QFETCH(QString, status);
        Json o = openingJson(mine, Json(), agreement.toUtf8().constData());
        if (!reason.isNull()) o["dispute_reason"] = reason.toStdString();
        QCOMPARE(openingStatusText(bubbletest::chatMessage(o)), status);
    }

    void cardLines_data() {
        QTest::addColumn<QByteArray>("currencies");  // empty: absent
        QTest::addColumn<int>("rows");
        QTest::newRow("absent") << QByteArray() << 0;
        QTest::newRow("a text") << QByteArray(R"("UZS")") << 0;
        // The object would be a valid entry inside a list; on its own it must not be taken for
        // one.
        QTest::newRow("an object") << QByteArray(R"({"currency_code": "UZS", "agreed_buyer_owes": "5"})") << 0;
        // The number, the text and the null are skipped and the USD map remains, hence one row.
        QTest::newRow("entries that are no maps")
            << QByteArray(R"([1, "x", {"currency_code": "USD", "agreed_buyer_owes": "5"}, null])") << 1;
    }
    // Title, roles, the rows, the status and the author line, top to bottom; a "currencies" that
    // is no list shows the card without rows.
    void cardLines() {
        QFETCH(QByteArray, currencies);
        QFETCH(int, rows);
        bubbletest::Rig rig;
        l10n::setLanguage(u"ru");
        ChatShopNames::install(rig.window.get(), u"Bir"_s, u"Baraka Savdo"_s);
        const Json list = currencies.isEmpty() ? Json() : Json::parse(currencies.toStdString());
        // The callback is left empty, which is fine here as the message has no actions and the
        // card makes no buttons.
        auto* card = rig.show(new OpeningBalanceCard(openingMessage(false, list, "one_sided"), true, {}, {}));
        QStringList expected{u"Начальный баланс"_s, u"Поставщик: Вы · Клиент: Baraka Savdo"_s};
        if (rows) expected << u"−5 USD"_s << u"одинаково у обеих сторон"_s;
        expected << u"Они предложили свою сумму — подтвердите или отклоните"_s << u"Baraka Savdo · 09:30"_s;
        QCOMPARE(card->lineTexts(), expected);
        QVERIFY(!card->actionButtons());
        // Compares the visible labels themselves, in creation order, because lineTexts() is
        // computed on request and would pass even if the box had not been drawn.
        const auto labels = card->findChildren<QLabel*>();
        QStringList shown;
        for (QLabel* label : labels)
            if (label->isVisible()) shown << label->text();
        QCOMPARE(shown, expected);
    }

    // The message's actions become buttons that hand the pressed action over; a running one
    // makes them all wait.
    void actionButtonsRunThroughTheCallback() {
        bubbletest::Rig rig;
        Json o = openingJson(false, Json::array({openingRow({{"agreed_buyer_owes", "100"}})}), "one_sided");
        o["actions"] = Json::array({bubbletest::actionJson("confirm_opening", "mutate", "Tasdiqlash", 0, "primary"),
                                    bubbletest::actionJson("dispute_opening", "mutate", "Rad etish", 0, "danger")});
        // Shared with the callback, which the card holds on to for as long as it lives.
        auto pressed = std::make_shared<QStringList>();
        auto* card = rig.show(new OpeningBalanceCard(bubbletest::chatMessage(o), false, {},
                                                     [pressed](const ChatAction& a) { *pressed << a.key; }));
        QVERIFY(card->actionButtons());
        QCOMPARE(card->actionButtons()->buttons().size(), 2);
        // The second button is pressed so that a card handing over the first action regardless
        // would fail.
        QTest::mouseClick(card->actionButtons()->buttons().at(1), Qt::LeftButton);
        QCOMPARE(*pressed, QStringList{u"dispute_opening"_s});

        auto* running = rig.show(new OpeningBalanceCard(bubbletest::chatMessage(o), false, {u"confirm_opening"_s},
                                                        [](const ChatAction&) {}));
        // With one key running, its own button shows the progress and the other one is disabled.
        QVERIFY(running->actionButtons()->busy());
        QVERIFY(running->actionButtons()->buttons().at(0)->running());
        QVERIFY(!running->actionButtons()->buttons().at(1)->isEnabled());
    }

    // The card follows the language and the conversation's names while shown.
    void followsLanguageAndNames() {
        bubbletest::Rig rig;
        l10n::setLanguage(u"ru");
        ChatShopNames* names = ChatShopNames::install(rig.window.get(), u"Bir"_s, u"Baraka Savdo"_s);
        auto* card = rig.show(new OpeningBalanceCard(openingMessage(true, Json(), "disputed"), false, {}, {}));
        // The holder announces the new partner name to the card already shown.
        names->setNames(u"Bir"_s, u"Nur Oila"_s);
        QCOMPARE(card->lineTexts().at(1), u"Поставщик: Nur Oila · Клиент: Вы"_s);
        l10n::setLanguage(u"uz");
        rig.settle();
        // The message is mine, so the author line names my shop, "Bir", while the roles line names
        // the partner.
        QCOMPARE(card->lineTexts(), (QStringList{u"Boshlang'ich balans"_s, u"Ta'minotchi: Nur Oila · Mijoz: Siz"_s,
                                                 u"Rad etildi"_s, u"Bir · 09:30"_s}));
        // Title, roles, status and author make four. A label left from an earlier build would
        // raise the count.
        QCOMPARE(card->findChildren<QLabel*>().size(), 4);
        // Rebuilt as often as it likes, the card keeps its height.
        const int height = card->sizeHint().height();
        l10n::setLanguage(u"ru");
        l10n::setLanguage(u"uz");
        rig.settle();
        QCOMPARE(card->sizeHint().height(), height);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp rather
// than in a header.
BEXLORA_TEST(OpeningBalanceCardTest)
#include "opening_balance_card_test.moc"

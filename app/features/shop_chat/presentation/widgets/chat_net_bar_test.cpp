// The balances under the header: which currency shows and in what order they cycle, the net
// figure's sign and colour, the two-way column, the own-book line, the strip's lines and the
// rule that picks one of the two.
#include "features/shop_chat/presentation/widgets/chat_net_bar.h"

#include "features/shop_chat/presentation/widgets/chat_info_tip.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>

using namespace Qt::StringLiterals;

namespace {

// The id is what the code under test matches on, while the code is only shown text, so tests can
// give one id two different codes to see which one wins.
ChatOwed netOwed(qint64 id, const char* code, double v) { return ChatOwed{id, QString::fromLatin1(code), v}; }

// Builds a direction from only the parts a test cares about. Status defaults to "active"; passing
// "declined" keeps the amounts but takes the direction out of currencies, the two-way check and
// the own-book line.
ChatDirection netDirection(const char* role, QList<ChatOwed> balances, QList<ChatOwed> pending = {},
                           QList<ChatOwed> book = {}, const char* status = "active") {
    ChatDirection d;
    d.status = QString::fromLatin1(status);
    d.partnerRole = QString::fromLatin1(role);
    // Both role fields get the same value, so a test's direction reads as client or supplier
    // whichever of the two is consulted.
    d.counterpartyType = d.partnerRole;
    d.balances = std::move(balances);
    d.pendingBalances = std::move(pending);
    d.bookBalances = std::move(book);
    return d;
}

// Unlike ChatOwed, a ChatBalance carries its value as text, which lets rows feed unparsable input
// such as "x" or "oops" that has to count as zero.
ChatBalance netBalance(qint64 id, const char* code, const char* value) {
    return ChatBalance{id, QString::fromLatin1(code), QString::fromLatin1(value)};
}

// Owns a parentless bar and the clock it refers to. The application has to exist before any widget
// is built, and the language is set first because the expected texts are Russian. The bar is
// deleted in the destructor body, while the clock member is still alive, and the language is
// global state, so it goes back to "uz" for whatever test runs next.
struct NetBarFixture {
    NetBarFixture() {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
        bar = new ChatNetBar(clock);
        bar->resize(900, 80);
    }
    ~NetBarFixture() {
        delete bar;
        l10n::setLanguage(u"uz");
    }
    ManualClock clock;
    ChatNetBar* bar = nullptr;
};

}  // namespace

class ChatNetBarTest : public QObject {
    Q_OBJECT
private slots:
    // Rows sit on both sides of the 0.005 threshold: ±0.004 gives the no-debt text in the muted
    // colour, with neither sign nor currency code, while ±0.01 already shows a signed amount in
    // green or red. The large row also checks digit grouping and that a half prints as ".5"
    // without a padded zero.
    void theNetFigureHasItsSignAndColour_data() {
        QTest::addColumn<double>("net");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("below a half tiyin") << 0.004 << u"Долгов нет"_s << ChatPalette(false).mutedText();
        QTest::newRow("negative below a half tiyin") << -0.004 << u"Долгов нет"_s << ChatPalette(false).mutedText();
        QTest::newRow("they owe") << 0.01 << u"+0.01 UZS"_s << ChatPalette(false).green();
        QTest::newRow("I owe") << -0.01 << u"\u22120.01 UZS"_s << ChatPalette(false).red();
        QTest::newRow("large") << -1234567.5 << u"\u22121 234 567.5 UZS"_s << ChatPalette(false).red();
    }
    // A single active direction means the plain title and no right column, and with no pending
    // amounts there is no chip. Parts that are not shown are null pointers, so the checks test the
    // getters themselves.
    void theNetFigureHasItsSignAndColour() {
        QFETCH(double, net);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        NetBarFixture f;
        f.bar->setArgs({.directions = {netDirection("client", {netOwed(1, "UZS", net)})},
                        .netBalances = {netOwed(1, "UZS", net)},
                        .partnerName = u"Baraka"_s});
        QCOMPARE(f.bar->mainLine()->text(), text);
        QCOMPARE(f.bar->mainLine()->color(), colour);
        QCOMPARE(f.bar->title()->text(), u"Баланс"_s);
        QVERIFY(!f.bar->rightColumn());
        QVERIFY(!f.bar->pendingChip());
    }

    // Net, net pending, the directions' balances, then their pending ones; the first of an id.
    void currenciesComeInTheOrderFirstMet() {
        // Id 1 is met first in the net balances as UZS, so the later "XXX" and "YYY" under the
        // same id are dropped. The balances of both directions come before the pending amounts of
        // either, which puts KZT (second direction) ahead of EUR (first direction's pending).
        const QList<ChatDirection> active{
            netDirection("client", {netOwed(3, "RUB", 1), netOwed(1, "XXX", 5)}, {netOwed(4, "EUR", 2)}),
            netDirection("supplier", {netOwed(5, "KZT", 1)}, {netOwed(6, "CNY", 1)})};
        const QList<chatnet::Currency> all =
            chatnet::currencies(active, {netOwed(1, "UZS", 1)}, {netOwed(2, "USD", 1), netOwed(1, "YYY", 1)});
        QStringList codes;
        for (const chatnet::Currency& c : all) codes << c.code;
        QCOMPARE(codes, (QStringList{u"UZS"_s, u"USD"_s, u"RUB"_s, u"KZT"_s, u"EUR"_s, u"CNY"_s}));
    }

    // Covers the whole life of the selection: cycling with wrap-around, a selected currency that
    // leaves the data, and a single currency where the pill disappears and a tap belongs to the
    // bar.
    void thePillCyclesThroughEveryCurrency() {
        NetBarFixture f;
        QList<chatnet::Currency> seen;
        bool tapped = false;
        // USD only in a direction's pending amounts is offered too; the declined one is not.
        f.bar->setArgs({.directions = {netDirection("client", {netOwed(1, "UZS", 100)}, {netOwed(2, "USD", -5)}),
                                       netDirection("supplier", {netOwed(3, "RUB", 7)}, {}, {}, "declined")},
                        .netBalances = {netOwed(1, "UZS", 100), netOwed(4, "EUR", 9)},
                        .onTap = [&tapped] { tapped = true; }});
        // Each pass records the currency before clicking, so four passes over three currencies see
        // UZS, EUR, USD and UZS again, and the fourth click leaves EUR showing. The pill is asked
        // for anew every time because the getter gives what shows now.
        for (int i = 0; i < 4; ++i) {
            seen << f.bar->shownCurrency();
            QVERIFY(f.bar->swapButton());
            QTest::mouseClick(f.bar->swapButton(), Qt::LeftButton);
        }
        QStringList codes;
        for (const chatnet::Currency& c : seen) codes << c.code;
        QCOMPARE(codes, (QStringList{u"UZS"_s, u"EUR"_s, u"USD"_s, u"UZS"_s}));
        // Now at EUR, the pill offers what follows it.
        QCOMPARE(f.bar->shownCurrency().code, u"EUR"_s);
        QCOMPARE(f.bar->swapButton()->text(), u"USD"_s);
        QCOMPARE(f.bar->swapButton()->accessibleName(), u"Показать в USD"_s);
        // Four clicks on the pill must not have reached the bar's own onTap.
        QVERIFY(!tapped);

        // Once EUR leaves the data the first shows until the next switch.
        ChatNetBarArgs args = f.bar->args();
        // No direction mentions EUR, so dropping it from the net balances removes it altogether.
        // The selected id 4 then matches nothing and the first currency, UZS, is shown; USD
        // follows it through the client direction's pending amount.
        args.netBalances = {netOwed(1, "UZS", 100)};
        f.bar->setArgs(args);
        QCOMPARE(f.bar->shownCurrency().code, u"UZS"_s);
        QCOMPARE(f.bar->swapButton()->text(), u"USD"_s);

        // One currency: no pill, and a tap on the bar is the bar's.
        f.bar->setArgs({.directions = {netDirection("client", {netOwed(1, "UZS", 100)})},
                        .netBalances = {netOwed(1, "UZS", 100)},
                        .onTap = [&tapped] { tapped = true; }});
        QVERIFY(!f.bar->swapButton());
        // Lets posted events, such as layout requests, run before a click that is aimed by
        // position.
        QCoreApplication::processEvents();
        // The click goes to the bar itself, 4 pixels in from its top right corner.
        QTest::mouseClick(f.bar, Qt::LeftButton, {}, QPoint(f.bar->width() - 4, 4));
        QVERIFY(tapped);
    }

    // Walks one bar through a two-way chat, a repeated setArgs, a change of mode and the loss of
    // one direction. Each stage starts from the arguments the previous one left.
    void aTwoWayChatShowsEachDirection() {
        NetBarFixture f;
        f.bar->resize(1000, 80);
        // The supplier direction is listed first on purpose: each line must find its figure by
        // role, not by position. The client has two UZS entries, which are summed to 450000.004
        // and print as +450 000. The net of -350000 is passed in separately and agrees with 450000
        // - 800000.
        f.bar->setArgs({.directions = {netDirection("supplier", {netOwed(1, "UZS", -800000)}),
                                       netDirection("client", {netOwed(1, "UZS", 450000), netOwed(1, "UZS", 0.004)})},
                        .netBalances = {netOwed(1, "UZS", -350000)},
                        .netPending = {netOwed(1, "UZS", -70000)},
                        .mode = u"supplier"_s,
                        .partnerName = u"Baraka"_s});
        QCOMPARE(f.bar->title()->text(), u"Итоговый баланс"_s);
        QVERIFY(f.bar->isTwoWay());
        QVERIFY(f.bar->rightColumn());
        QCOMPARE(f.bar->clientLine()->text(), u"+450 000"_s);
        QCOMPARE(f.bar->supplierLine()->text(), u"\u2212800 000"_s);
        // The line of the current mode is bold and the other one normal; here the mode is
        // supplier.
        QCOMPARE(f.bar->supplierLine()->weight(), int(QFont::Bold));
        QCOMPARE(f.bar->clientLine()->weight(), int(QFont::Normal));
        QVERIFY(f.bar->pendingChip());
        QCOMPARE(f.bar->pendingChip()->lines().size(), 1);
        // The pending figure shows without a currency code, while the main line carries one.
        QCOMPARE(f.bar->pendingText()->text(), u"\u221270 000"_s);
        QCOMPARE(f.bar->mainLine()->text(), u"\u2212350 000 UZS"_s);
        QStringList tipTexts;
        for (const ChatTipLine& line : f.bar->titleTip()->lines()) tipTexts << line.text;
        // The order of the lines matters as well as their text, and the first two must name the
        // partner.
        QCOMPARE(tipTexts,
                 (QStringList{u"Baraka должен вам"_s, u"Вы должны Baraka"_s, u"Как клиент: то, что продали вы"_s,
                              u"Как поставщик: то, что купили вы"_s, u"Ещё не подтверждено, в баланс не входит"_s}));

        // The same figures again (a refresh of the thread) leave an open tip as it is.
        f.bar->titleTip()->showPanel();
        QVERIFY(f.bar->titleTip()->panel());
        // setArgs takes its parameter by value, so handing the bar its own args() makes a copy
        // before anything changes. If equal figures rebuilt the tip, its open panel would be lost
        // and the next check would fail.
        f.bar->setArgs(f.bar->args());
        QVERIFY(f.bar->titleTip()->panel());

        // The other mode takes the highlight.
        ChatNetBarArgs args = f.bar->args();
        args.mode = u"client"_s;
        f.bar->setArgs(args);
        QCOMPARE(f.bar->clientLine()->weight(), int(QFont::Bold));
        QCOMPARE(f.bar->supplierLine()->weight(), int(QFont::Normal));

        // A declined direction does not make a chat two-way.
        args.directions[0].status = u"declined"_s;
        // Index 0 is the supplier direction, so only the client one stays active and the bar falls
        // back to the one-way title without a right column. The change is made on a copy and
        // reaches the bar only through setArgs.
        f.bar->setArgs(args);
        QCOMPARE(f.bar->title()->text(), u"Баланс"_s);
        QVERIFY(!f.bar->rightColumn());
    }

    // An empty expected text means the line is not shown. The agreed figure is 1000, so a book of
    // 1000.01 is 0.01 off and shows, while 1000.001 is 0.001 off and does not.
    void theOwnBookLineShowsWhereMyBookDiffers_data() {
        QTest::addColumn<QList<ChatDirection>>("directions");
        QTest::addColumn<QString>("book");
        const QList<ChatOwed> agreed{netOwed(1, "UZS", 1000)};
        QTest::newRow("a tiyin off") << QList<ChatDirection>{netDirection("client", agreed, {},
                                                                          {netOwed(1, "UZS", 1000.01)})}
                                     << u" +1 000.01 UZS  "_s;
        QTest::newRow("a tenth of a tiyin off")
            << QList<ChatDirection>{netDirection("client", agreed, {}, {netOwed(1, "UZS", 1000.001)})} << QString();
        // An empty book means there is no book to compare, not a book of zeros.
        QTest::newRow("no book") << QList<ChatDirection>{netDirection("client", agreed)} << QString();
        // Here a book exists but lacks UZS, so its UZS figure is 0, which is 1000 off and shows as
        // an unsigned 0.
        QTest::newRow("a book without the currency")
            << QList<ChatDirection>{netDirection("client", agreed, {}, {netOwed(2, "USD", 1000)})} << u" 0 UZS  "_s;
        // The declined direction's book of -5 is far from its agreed 1000, so the line would
        // appear if inactive directions were counted.
        QTest::newRow("an inactive direction")
            << QList<ChatDirection>{netDirection("client", agreed),
                                    netDirection("supplier", agreed, {}, {netOwed(1, "UZS", -5)}, "declined")}
            << QString();
        // Each direction is compared with its own agreed figure: 900 against 1000 and -25 against
        // -20. Both differ, so both appear on the one line, client first as in the input.
        QTest::newRow("two-way, each marked")
            << QList<ChatDirection>{netDirection("client", agreed, {}, {netOwed(1, "UZS", 900)}),
                                    netDirection("supplier", {netOwed(1, "UZS", -20)}, {}, {netOwed(1, "UZS", -25)})}
            << u" +900 UZS   \u221225 UZS  "_s;
    }
    void theOwnBookLineShowsWhereMyBookDiffers() {
        QFETCH(QList<ChatDirection>, directions);
        QFETCH(QString, book);
        NetBarFixture f;
        // The net balance makes UZS the shown currency for every row. The USD that occurs only in
        // a book is not offered, since books do not feed the currency list.
        f.bar->setArgs({.directions = directions, .netBalances = {netOwed(1, "UZS", 1000)}});
        QCOMPARE(f.bar->bookText(), book);
        // The line and its text have to come and go together.
        QCOMPARE(f.bar->bookLine() == nullptr, book.isEmpty());
        if (!book.isEmpty())
            QCOMPARE(f.bar->bookLine()->lines().first().text,
                     u"Ваша книга: с неподтверждёнными или отклонёнными записями"_s);
    }

    // Expected lines are in display order, each with its label and amounts as lineTexts joins
    // them.
    void theStripListsEachCurrencyOnItsLine_data() {
        QTest::addColumn<QList<ChatBalance>>("balances");
        QTest::addColumn<QList<ChatBalance>>("pending");
        QTest::addColumn<QList<ChatBalance>>("book");
        QTest::addColumn<bool>("isClient");
        QTest::addColumn<QStringList>("lines");
        using L = QList<ChatBalance>;
        // This row and the next are the same debt seen from each role: a client's -500 and a
        // supplier's 500 both mean the partner owes, and both print with a minus.
        QTest::newRow("a client owing") << L{netBalance(1, "UZS", "-500")} << L{} << L{} << true
                                        << QStringList{u"Их долг: \u2212500 UZS"_s};
        QTest::newRow("a supplier owed") << L{netBalance(1, "UZS", "500")} << L{} << L{} << false
                                         << QStringList{u"Их долг: \u2212500 UZS"_s};
        // The partner's debt comes first although the input lists my own debt first. The minus
        // marks a debt on either line, not the sign of the stored value, so 500 prints as -500.
        QTest::newRow("both ways") << L{netBalance(1, "UZS", "500"), netBalance(2, "USD", "-20.5")} << L{} << L{}
                                   << true << QStringList{u"Их долг: \u221220.5 USD"_s, u"Мой долг: \u2212500 UZS"_s};
        // Text that is not a number counts as zero, so "x" adds no line.
        QTest::newRow("only zeros") << L{netBalance(1, "UZS", "0"), netBalance(2, "USD", "x")} << L{} << L{} << true
                                    << QStringList{u"Долгов нет"_s};
        // Below half a tiyin is no debt: never a minus before a zero.
        QTest::newRow("a crumb") << L{netBalance(1, "UZS", "0.004")} << L{} << L{} << true
                                 << QStringList{u"Долгов нет"_s};
        // Pending amounts keep their own sign, with a plus for 15, and a zero entry stays listed
        // instead of being dropped as it is from the debt lines.
        QTest::newRow("unconfirmed, crumb unsigned")
            << L{} << L{netBalance(1, "UZS", "-300"), netBalance(2, "USD", "0.004"), netBalance(3, "RUB", "15")} << L{}
            << true << QStringList{u"Долгов нет"_s, u"Не подтверждено: \u2212300 UZS  0 USD  +15 RUB"_s};
        // The -400 entry is 100 off the shared -500 and shows. USD has no shared entry, so 7 is
        // compared with 0 and shows, without a plus. The -500.001 entry is only 0.001 off and is
        // left out.
        QTest::newRow("my book differs") << L{netBalance(1, "UZS", "-500")} << L{}
                                         << L{netBalance(1, "UZS", "-400"), netBalance(2, "USD", "7"),
                                              netBalance(1, "UZS", "-500.001")}
                                         << true
                                         << QStringList{u"Их долг: \u2212500 UZS"_s,
                                                        u"В вашем учёте: \u2212400 UZS  7 USD"_s};
    }
    void theStripListsEachCurrencyOnItsLine() {
        QFETCH(QList<ChatBalance>, balances);
        QFETCH(QList<ChatBalance>, pending);
        QFETCH(QList<ChatBalance>, book);
        QFETCH(bool, isClient);
        QFETCH(QStringList, lines);
        // The strip needs no clock, so this test does the preparation itself instead of using the
        // fixture. The application must still come before the widget, and the language before
        // setArgs builds the texts.
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
        ChatBalanceStrip strip;
        strip.setArgs({.balances = balances, .pending = pending, .bookBalances = book, .isClient = isClient});
        QCOMPARE(strip.lineTexts(), lines);
        // amountsOf is empty for a label that is not shown, so rows without one of the debts pass
        // over it. Debts in both directions use the same error colour.
        for (const QString& debt : {u"Их долг"_s, u"Мой долг"_s})
            for (ChatNetText* amount : strip.amountsOf(debt)) QCOMPARE(amount->color(), AppColors::errorColor());
        l10n::setLanguage(u"uz");
    }

    // UZS appears twice in the shared list and the last entry, 200, counts: the book's 200 matches
    // it and its 100 differs. The shared "oops" reads as 0, so 0.004 is no difference while
    // exactly 0.005 is. RUB has no shared entry and is compared with 0. The result keeps the
    // book's order.
    void theStripsBookComparesWithTheLastSharedEntry() {
        const QList<ChatBalance> shared{netBalance(1, "UZS", "100"), netBalance(1, "UZS", "200"),
                                        netBalance(2, "USD", "oops")};
        const QList<ChatBalance> book{netBalance(1, "UZS", "200"), netBalance(1, "UZS", "100"),
                                      netBalance(2, "USD", "0.004"), netBalance(2, "USD", "0.005"),
                                      netBalance(3, "RUB", "-1")};
        QCOMPARE(ChatBalanceStrip::bookDiffers(shared, book), (QList<ChatBalance>{book[1], book[3], book[4]}));
        QVERIFY(ChatBalanceStrip::partnerOwes(netBalance(1, "UZS", "-1"), true));
        QVERIFY(!ChatBalanceStrip::partnerOwes(netBalance(1, "UZS", "1"), true));
        QVERIFY(ChatBalanceStrip::partnerOwes(netBalance(1, "UZS", "1"), false));
    }

    // Loading outranks directions: with both set, the bar is held back and existing balances bring
    // up the strip. Without balances the deciding point is how loading ended: a finished load
    // still shows the strip, while a failed or running one shows nothing.
    void thePageShowsTheBarOnlyForALoadedChatWithDirections_data() {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("directions");
        QTest::addColumn<bool>("balances");
        QTest::addColumn<int>("view");
        QTest::newRow("loaded with directions") << false << false << true << false << int(ChatBalanceView::netBar);
        QTest::newRow("loading with directions") << true << false << true << true << int(ChatBalanceView::strip);
        QTest::newRow("loading, nothing yet") << true << false << false << false << int(ChatBalanceView::none);
        QTest::newRow("loaded without anything") << false << false << false << false << int(ChatBalanceView::strip);
        QTest::newRow("failed without balances") << false << true << false << false << int(ChatBalanceView::none);
        QTest::newRow("failed with balances") << false << true << false << true << int(ChatBalanceView::strip);
    }
    void thePageShowsTheBarOnlyForALoadedChatWithDirections() {
        QFETCH(bool, loading);
        QFETCH(bool, failed);
        QFETCH(bool, directions);
        QFETCH(bool, balances);
        QFETCH(int, view);
        ShopChatThreadState thread;
        thread.loading = loading;
        // Having a failure at all is what counts, so a default one is enough.
        if (failed) thread.loadError = ApiFailure{};
        ShopChatSummary summary;
        // The direction carries no amounts: being present and active is enough for the net bar.
        if (directions) summary.directions = {netDirection("client", {})};
        // Only the pending list is filled, which shows that pending amounts alone bring up the
        // strip.
        if (balances) summary.pendingBalances = {netBalance(1, "UZS", "5")};
        thread.summary = summary;
        QCOMPARE(int(chatBalanceViewFor(thread)), view);
    }
};

// The test class uses Q_OBJECT inside a .cpp, so the .moc include has to follow the class
// definition. QtTest finds the private slots through that metadata and runs a slot once per row of
// its matching _data slot.
BEXLORA_TEST(ChatNetBarTest)
#include "chat_net_bar_test.moc"

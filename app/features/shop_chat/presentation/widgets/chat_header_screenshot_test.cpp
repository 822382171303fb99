// The conversation's top (header with the toggle or the role chip, the net bar, the strip) light
// and dark, and the ledger, mute and information sheets, at the smallest and a wide window in
// both languages: nothing is cut off (build/screenshots/chat_top_*.png).
#include "core/state/spawn.h"
#include "features/shop_chat/presentation/widgets/chat_header.h"
#include "features/shop_chat/presentation/widgets/chat_net_bar.h"
#include "features/shop_chat/presentation/widgets/mode_ledger_sheet.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"
#include "theme/app_theme.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

// The screen is 1920 by 1080, so both window sizes used below, 1024 by 640 and 1600 by 900, fit on
// it whole.
BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// Each row is an id, a currency code and an amount. The amount keeps its sign, so {1, "UZS",
// -100000} becomes a negative entry, and an empty row list gives an empty result.
QList<ChatOwed> topShotOwed(std::initializer_list<std::tuple<qint64, const char*, double>> rows) {
    QList<ChatOwed> out;
    for (const auto& [id, code, v] : rows) out.append(ChatOwed{id, QString::fromLatin1(code), v});
    return out;
}

// One side of the relationship for the net bar. The role fills both partnerRole and
// counterpartyType, so the two cannot disagree in these samples. The lists are taken by value and
// moved in, which lets callers pass temporaries.
ChatDirection topShotDirection(const char* role, QList<ChatOwed> balances, QList<ChatOwed> pending,
                               QList<ChatOwed> book) {
    ChatDirection d;
    d.partnerRole = QString::fromLatin1(role);
    d.counterpartyType = d.partnerRole;
    d.balances = std::move(balances);
    d.pendingBalances = std::move(pending);
    d.bookBalances = std::move(book);
    return d;
}

// One person from each shop, so that the header and the information sheet have both sides to lay
// out. The partner's shop name is long on purpose: it puts pressure on the width. Only the partner
// has Telegram connected.
QList<ChatPerson> topShotPeople() {
    ChatPerson mine;
    mine.userId = 1;
    mine.name = u"Sardor Aliyev"_s;
    mine.shopName = u"Bir"_s;
    mine.isMyShop = true;
    mine.role = u"owner"_s;
    ChatPerson theirs;
    theirs.userId = 2;
    theirs.name = u"Bekzod Tursunov"_s;
    theirs.shopName = u"Nur Ulgurji Savdo Markazi Chilonzor filiali"_s;
    theirs.role = u"seller"_s;
    theirs.telegramConnected = true;
    return {mine, theirs};
}

}  // namespace

class ChatTopScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    // Two sizes, two languages and two themes give eight rows, tagged like "1024 uz light". The
    // width alone is enough to tell the sizes apart in the tag.
    void noTextIsCutOff_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        for (const QSize size : {QSize(1024, 640), QSize(1600, 900)})
            for (const QString& lang : {u"uz"_s, u"ru"_s})
                for (bool dark : {false, true})
                    QTest::newRow(qPrintable(u"%1 %2 %3"_s.arg(size.width()).arg(lang, dark ? u"dark"_s : u"light"_s)))
                        << size << lang << dark;
    }
    void noTextIsCutOff() {
        QFETCH(QSize, size);
        QFETCH(QString, language);
        QFETCH(bool, dark);
        widgettest::prepareApplication();
        l10n::setLanguage(language);
        // Only dark is applied here. A light row relies on the theme already being light, which
        // the guard below restores after each run.
        if (dark) AppTheme::apply(Brightness::Dark);
        // A failing QVERIFY returns from the function at once, so language and theme are put back
        // by a guard rather than by lines at the end. Otherwise one failed row would change the
        // rows and tests after it.
        const auto restore = qScopeGuard([] {
            l10n::setLanguage(u"uz");
            AppTheme::apply(Brightness::Light);
        });
        widgettest::HostFixture screen(testkit::pageSizeIn(size));
        auto* page = new QWidget;
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // Where the chat list sits beside the conversation.
        auto* list = new QWidget(page);
        // The fixed column takes its 340 px from the conversation: a page 1024 wide leaves 684 for
        // the widgets under test.
        list->setFixedWidth(340);
        row->addWidget(list);
        auto* column = new QVBoxLayout;
        column->setSpacing(12);
        row->addLayout(column, 1);
        screen.setContent(page);

        auto* twoWay = new ChatHeader(screen.clock, page);
        // The callback does nothing but must be given: a mode without a callback shows no toggle,
        // and this header is here to show one.
        twoWay->setArgs({.partnerName = u"Nur Ulgurji Savdo Markazi Chilonzor filiali"_s,
                         .avatarSeed = 903,
                         .people = topShotPeople(),
                         .mode = u"supplier"_s,
                         .onModeChanged = [](const QString&) {}});
        auto* bar = new ChatNetBar(screen.clock, page);
        // The net figures are the sums of the two directions and are kept in step by hand: for UZS
        // 450000 - 800000 = -350000, and pending -100000 + 30000 = -70000. USD and RUB each occur
        // in one direction, so they carry over unchanged.
        bar->setArgs(
            {.directions = {topShotDirection("client", topShotOwed({{1, "UZS", 450000}, {2, "USD", 120}}),
                                             topShotOwed({{1, "UZS", -100000}}), topShotOwed({{1, "UZS", 450000}})),
                            topShotDirection("supplier", topShotOwed({{1, "UZS", -800000}, {3, "RUB", -5000}}),
                                             topShotOwed({{1, "UZS", 30000}}), topShotOwed({{1, "UZS", -790000}}))},
             .netBalances = topShotOwed({{1, "UZS", -350000}, {2, "USD", 120}, {3, "RUB", -5000}}),
             .netPending = topShotOwed({{1, "UZS", -70000}}),
             .mode = u"supplier"_s,
             .partnerName = u"Nur Oila"_s});
        auto* oneWay = new ChatHeader(screen.clock, page);
        // No mode is passed, so this header takes the one-way form with the role chip, here
        // together with the muted mark.
        oneWay->setArgs({.partnerName = u"Baraka Savdo"_s,
                         .avatarSeed = 901,
                         .people = topShotPeople(),
                         .isMuted = true,
                         .isClient = true});
        auto* strip = new ChatBalanceStrip(page);
        strip->setArgs({.balances = {ChatBalance{1, u"UZS"_s, u"-1250000"_s}, ChatBalance{2, u"USD"_s, u"40"_s}},
                        .pending = {ChatBalance{1, u"UZS"_s, u"-75000"_s}},
                        .bookBalances = {ChatBalance{1, u"UZS"_s, u"-1200000"_s}},
                        .isClient = true});
        auto* oneWayBar = new ChatNetBar(screen.clock, page);
        // A tiny amount, 0.004, which would round to 0.00 at two decimals, in a bar with one
        // direction and no mode.
        oneWayBar->setArgs({.directions = {topShotDirection("client", topShotOwed({{1, "UZS", 0.004}}), {}, {})},
                            .netBalances = topShotOwed({{1, "UZS", 0.004}}),
                            .partnerName = u"Baraka Savdo"_s});
        // The element type is spelled out because the five pointers have different classes, from
        // which a common list type can't be deduced.
        for (QWidget* w : std::initializer_list<QWidget*>{twoWay, bar, oneWay, strip, oneWayBar}) column->addWidget(w);
        // The stretch takes the spare height, so the widgets stay together at the top instead of
        // being spread over the page.
        column->addStretch(1);
        // Lets pending layout work finish, since the text check and the picture both depend on
        // final sizes.
        QCoreApplication::processEvents();

        const QString name = u"%1_%2_%3"_s.arg(size.width()).arg(language, dark ? u"dark"_s : u"light"_s);
        // Problems are gathered and judged only on the last line, so cut-off text doesn't stop the
        // remaining pictures from being saved.
        QStringList problems = testkit::textFitProblems(page);
        QVERIFY(!testkit::saveScreenshot(screen.window.get(), u"chat_top_"_s + name).isEmpty());

        // The sheets, each over the conversation.
        ModeLedgerSheet::ModeChanged noSwitch = [](QString) -> QCoro::Task<void> { co_return; };
        // Any mode other than "client" gets the income and expense pair. The ledger sheet below
        // opens in "client", so it starts from the longer set of three.
        auto choicesFor = [](const QString& mode) {
            return mode == u"client"
                       ? QList<AttachChoice>{AttachChoice::sale, AttachChoice::debt, AttachChoice::repayment}
                       : QList<AttachChoice>{AttachChoice::income, AttachChoice::expense};
        };
        // Each opener spawns its sheet's task instead of waiting for it, because the loop must go
        // on to measure the sheet while it is open. Capturing by reference is fine as the openers
        // run only inside this function.
        const QList<std::pair<QString, std::function<void()>>> sheets{
            {u"ledger"_s, [&] { spawn(showModeLedgerSheet(page, u"client"_s, choicesFor, noSwitch)); }},
            {u"mute"_s, [&] { spawn(showChatMuteSheet(page)); }},
            {u"info"_s,
             [&] {
                 spawn(showChatInfoSheet(page, u"Nur Ulgurji Savdo Markazi Chilonzor filiali"_s, 903, topShotPeople()));
             }},
        };
        for (const auto& [sheetName, open] : sheets) {
            open();
            QCoreApplication::processEvents();
            OverlayDialog* top = screen.host->topDialog();
            QVERIFY(top);
            // Only the sheet is measured here; the page under it was measured before.
            problems << testkit::textFitProblems(top);
            QVERIFY(!testkit::saveScreenshot(screen.window.get(), u"chat_top_"_s + sheetName + u'_' + name).isEmpty());
            // Each sheet is closed, and the closing processed, before the next one opens, so that
            // topDialog() finds the new sheet and not the last.
            top->dismiss();
            QCoreApplication::processEvents();
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(ChatTopScreenshotTest)
#include "chat_header_screenshot_test.moc"

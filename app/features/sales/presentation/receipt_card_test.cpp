/*
 * Builds receipts by hand, shows each in a real window through CardWindow and checks what the card
 * reports: its texts in order, its column fit, its logo and its QR code. Most cases start from
 * cardSale() or cardTwoCurrencySale() and change only the fields they are about, so the expected
 * texts follow from the amounts set there. The card lays itself out through Qt events, so a test
 * has to settle the window after a change before it reads sizes. Language and theme are shared by
 * the whole process and are put back after each case.
 */
#include "features/sales/presentation/receipt_card.h"

#include "core/printer/pdf_test_support.h"
#include "core/printer/printer_texts.h"
#include "core/time/clock.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/qr_image.h"
#include "shared/widgets/remote_images.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/fake_service.h"
#include "testkit/pump.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"
#include "theme/app_theme.h"

#include <QtCore/QBuffer>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using sales::ReceiptCard;

// The result is not worked out from the expression, so a caller has to pass two that agree, such
// as "2*9000" and 18000. An empty label leaves the item's label unset.
ReceiptItem cardItem(const QString& label, const QString& expression, double result,
                     std::optional<qint64> currencyId = std::nullopt, OptText code = std::nullopt) {
    ReceiptItem item;
    if (!label.isEmpty()) item.label = label;
    item.expression = expression;
    item.result = result;
    item.currencyId = currencyId;
    item.currencyCode = std::move(code);
    return item;
}

// A sale of two lines to a known client, paid in part in cash.
ReceiptData cardSale() {
    // The amounts hang together: 2 * 9000 + 3000 = 21000, of which 15000 is paid, so the client's
    // balance goes from 0 to 6000. Being a debt, it is shown as "-6 000 UZS". Change one of these
    // and the expected rows of several tests change too.
    ReceiptData r;
    r.id = 57;
    r.baseAmount = 21000;
    r.currencyCode = u"UZS"_s;
    r.currencyId = 1;
    r.date = QDateTime(QDate(2024, 5, 2), QTime(9, 30));
    r.paidAmount = 15000;
    r.paymentType = u"cash"_s;
    r.clientBalanceBefore = 0;
    r.clientBalanceAfter = 6000;
    r.shop = ReceiptShop{1, u"Baraka savdo"_s, u"+998901112233"_s, std::nullopt};
    r.client = ReceiptClient{5, u"Aziz Karimov"_s, u"+998907654321"_s, false};
    r.createdBy = ReceiptCreator{1, u"Ali"_s};
    // Neither line names a currency, which gives a single table.
    r.items = {cardItem(u"Cola 1L"_s, u"2*9000"_s, 18000), cardItem(u"Tea"_s, u"1*3000"_s, 3000)};
    r.qrUrl = u"https://bexlora.uz/r/57?t=Zx81"_s;
    return r;
}

// A sale in sum and dollars: `uzsLines` lines at 12 000 and two at 7.50 USD, one total each.
ReceiptData cardTwoCurrencySale(int uzsLines = 12) {
    // Keeps the shop, client and seller of the simple sale, and replaces the lines and the money.
    ReceiptData r = cardSale();
    r.items.clear();
    for (int i = 0; i < uzsLines; ++i)
        r.items << cardItem(u"Kungaboqar yog'i %1"_s.arg(i + 1), u"1*12000"_s, 12000, 1, u"UZS"_s);
    r.items << cardItem(u"Choy"_s, u"1*7.5"_s, 7.5, 2, u"USD"_s) << cardItem(u"Kofe"_s, u"2*3.75"_s, 7.5, 2, u"USD"_s);
    r.baseAmount = 12000.0 * uzsLines;
    // With twelve lines the total is 144000 UZS; the dollar lines come to 7.5 + 2 * 3.75 = 15.
    r.totals = {ReceiptCurrencyTotal{1, u"UZS"_s, QString::number(12000 * uzsLines)},
                ReceiptCurrencyTotal{2, u"USD"_s, u"15"_s}};
    // The figures fit the default twelve lines: 144000 - 120000 paid leaves a debt of 24000, and
    // in dollars a credit of 20 less 15 leaves 5. Another line count changes the totals but not
    // these balances.
    r.clientBalances = {ReceiptCurrencyBalance{u"UZS"_s, 0, 24000, 120000, u"cash"_s},
                        ReceiptCurrencyBalance{u"USD"_s, -20, -5, 0, std::nullopt}};
    return r;
}

// The card alone in a window of the width given, as a page column would hold it.
struct CardWindow {
    // The window owns the card as its parent, and the unique_ptr owns the window. The 16 px
    // margins leave the card at most the window's width less 32.
    explicit CardWindow(ReceiptData receipt, int width = 800, int height = 1400) : window(new QWidget) {
        window->resize(width, height);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(16, 16, 16, 16);
        card = new ReceiptCard(std::move(receipt), window.get());
        // Aligned to the top, the card keeps the height it asks for instead of being stretched to
        // fill the window.
        layout->addWidget(card, 0, Qt::AlignTop);
        window->show();
        settle();
    }
    void resize(int width) {
        window->resize(width, window->height());
        settle();
    }
    // Delivers the posted layout requests, applies the window's layout, then handles the events
    // that this gave rise to. Sizes read before it may still be those of the former layout.
    void settle() {
        QCoreApplication::sendPostedEvents();
        window->layout()->activate();
        QCoreApplication::processEvents();
    }
    QStringList texts() const { return card->texts(); }
    // The rows of payments and balances.
    QStringList moneyRows() const {
        // Matches by the start of the text, so "To'langan" finds the row with a payment type in
        // brackets and the one without. The labels are Uzbek, so it finds nothing while another
        // language is set.
        QStringList out;
        for (const QString& t : card->texts())
            for (const QString& label : {u"To'langan"_s, u"Avvalgi balans"_s, u"Yangi balans"_s})
                if (t.startsWith(label)) out << t;
        return out;
    }

    std::unique_ptr<QWidget> window;
    ReceiptCard* card = nullptr;
};

}  // namespace

class ReceiptCardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // QtTest calls this after every test function and every data row, also after a failed one, so
    // a case that sets Russian or the dark theme can't change the next.
    void cleanup() {
        l10n::setLanguage(u"uz");
        AppTheme::apply(Brightness::Light);
    }

    void showsTheReceiptTopToBottom() {
        CardWindow w(cardSale());
        // The whole list is compared, so a text added, dropped or moved fails here. Other tests
        // count on this order: five texts stand above the table, which puts its heading at index
        // 5.
        QCOMPARE(w.texts(),
                 (QStringList{u"Baraka savdo"_s, u"+998901112233"_s, u"No | #57"_s, u"Sana | 02.05.2024 09:30"_s,
                              u"Mijoz | Aziz Karimov | +998907654321"_s, u"# | Nomi | Soni | Narx | Summa"_s,
                              u"1 | Cola 1L | 2 | 9 000 | 18 000"_s, u"2 | Tea | 1 | 3 000 | 3 000"_s,
                              u"Jami | 21 000 UZS"_s, u"To'langan (Naqd) | 15 000 UZS"_s, u"Avvalgi balans | 0 UZS"_s,
                              u"Yangi balans | -6 000 UZS"_s, u"Sotuvchi: Ali"_s, printsites::receiptFooterSite()}));
        QCOMPARE(w.card->tableCount(), 1);
        QCOMPARE(w.card->balanceGroupCount(), 1);
        QCOMPARE(w.card->dashedRuleCount(), 0);

        // The sheet's name stands for the number; no creator shows a dash; Russian words.
        l10n::setLanguage(u"ru");
        // The blanks around the name test the trimming: "  Varaq 3 " is expected as "Varaq 3" in
        // place of "#57".
        ReceiptData named = cardSale();
        named.name = u"  Varaq 3 "_s;
        named.createdBy.reset();
        named.date.reset();
        w.card->setReceipt(named);
        // Read without settling first, so the new texts have to be ready when setReceipt returns.
        const QStringList texts = w.texts();
        QCOMPARE(texts.mid(2, 4),
                 (QStringList{u"№ | Varaq 3"_s, u"Дата | —"_s, u"Клиент | Aziz Karimov | +998907654321"_s,
                              u"# | Наименование | Кол-во | Цена | Сумма"_s}));
        QVERIFY(texts.contains(u"Продавец: —"_s));
        QVERIFY(texts.contains(u"Оплачено (Наличные) | 15 000 UZS"_s));
        // A frame of the first receipt still hanging under the card would be found as well, so a
        // count of 1 shows that the rebuild took it away.
        QCOMPARE(w.card->findChildren<CardFrame*>().size(), 1);
    }

    void balancesShowTheirSignTurnedRound_data() {
        QTest::addColumn<std::optional<double>>("balance");
        QTest::addColumn<OptText>("code");
        QTest::addColumn<QString>("shown");
        // The rows also fix the decimals: sum shows none, while dollars and an amount without a
        // code show two. Zero gets no sign.
        QTest::newRow("debt") << std::optional<double>(1500) << OptText(u"UZS"_s) << u"-1 500 UZS"_s;
        QTest::newRow("credit") << std::optional<double>(-200) << OptText(u"UZS"_s) << u"+200 UZS"_s;
        QTest::newRow("zero") << std::optional<double>(0) << OptText(u"UZS"_s) << u"0 UZS"_s;
        QTest::newRow("dollars") << std::optional<double>(12.5) << OptText(u"USD"_s) << u"-12.50 USD"_s;
        QTest::newRow("no code") << std::optional<double>(-3) << OptText() << u"+3.00"_s;
    }
    void balancesShowTheirSignTurnedRound() {
        QFETCH(std::optional<double>, balance);
        QFETCH(OptText, code);
        QFETCH(QString, shown);
        QCOMPARE(sales::receiptSignedBalance(balance, code), shown);
        // The same value is then tried through the card. With the former balance and the payment
        // removed, the new balance is the only money row left.
        ReceiptData r = cardSale();
        r.currencyCode = code;
        r.clientBalanceBefore.reset();
        r.clientBalanceAfter = balance;
        r.paidAmount.reset();
        CardWindow w(r);
        QCOMPARE(w.moneyRows(), QStringList{u"Yangi balans | "_s + shown});
        QCOMPARE(sales::receiptSignedBalance(std::nullopt, code), QString());
    }

    void theLogoShowsTheShopsInitials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("blanks around and between") << u"  ali   vali "_s << u"AV"_s;
        QTest::newRow("three words") << u"baraka savdo uyi"_s << u"BS"_s;
        QTest::newRow("one word") << u"baraka"_s << u"B"_s;
        QTest::newRow("tabs and lines") << u"\tolma\n anor"_s << u"OA"_s;
        QTest::newRow("cyrillic") << u"магазин уют"_s << u"МУ"_s;
        QTest::newRow("empty") << QString() << u"?"_s;
        QTest::newRow("blank") << u"   "_s << u"?"_s;
    }
    void theLogoShowsTheShopsInitials() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        ReceiptData r = cardSale();
        r.shop->name = name;
        // The shop does have a picture address here, so it is the lack of a source, not of a
        // picture, that keeps the initials.
        r.shop->image = u"https://example.invalid/logo.png"_s;
        CardWindow w(r);
        QCOMPARE(w.card->logoInitials(), initials);
        // No picture source given: nothing is fetched and the initials stay.
        QVERIFY(!w.card->logoShowsPicture());
    }

    // Given a picture source, the logo fetches the shop's picture and shows it once it arrived;
    // one that fails keeps the initials.
    void theLogoShowsTheShopsPictureOnceItArrives() {
        ManualClock clock;
        testkit::FakeService service(clock);
        // One plain colour, so that a single pixel of the drawn logo is enough to know the picture
        // by.
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(QColor(200, 30, 30));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        service.reply("GET", u"media/logo.png"_s, testkit::Reply::text(200, png, "image/png"));
        service.reply("GET", u"media/gone.png"_s, testkit::Reply::empty(404));
        // Declared before the window, so it is destroyed after the card that uses it.
        RemoteImages images(clock, 104);

        ReceiptData r = cardSale();
        r.shop->image = service.baseUrl() + u"media/logo.png"_s;
        CardWindow w(r);
        w.card->setImageSource(&images);
        (void)w.card->grab();
        QVERIFY(testkit::waitFor([&] { return w.card->logoShowsPicture(); }));
        // Painting the card and waiting for the picture may ask for it no more than once.
        QCOMPARE(service.count("GET", u"media/logo.png"_s), 1);
        const QImage shown = w.card->grab().toImage();
        // PNG loses no colour, so the pixel at (46, 46) has to match the fill exactly; the
        // initials or the card's background there would fail.
        QCOMPARE(QColor(shown.pixel(20 + 26, 20 + 26)), QColor(200, 30, 30));

        r.shop->image = service.baseUrl() + u"media/gone.png"_s;
        // The source is not given again: it belongs to the card, not to the receipt, and stays
        // through a rebuild.
        w.card->setReceipt(r);
        w.settle();
        (void)w.card->grab();
        // The failure has to be waited for. Checked earlier, the logo would show no picture merely
        // because the answer had not come yet.
        QVERIFY(testkit::waitFor([&] { return images.hasFailed(*r.shop->image); }));
        QVERIFY(!w.card->logoShowsPicture());
        QCOMPARE(w.card->logoInitials(), u"BS"_s);
    }

    // Which payment and balance rows show, and how they group.
    void paymentsAndBalances_data() {
        QTest::addColumn<ReceiptData>("receipt");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("groups");
        QTest::addColumn<bool>("clientBlock");

        ReceiptData noClient = cardSale();
        noClient.client.reset();
        QTest::newRow("no client: the paid row only")
            << noClient << QStringList{u"To'langan (Naqd) | 15 000 UZS"_s} << 1 << false;

        ReceiptData walkIn = cardSale();
        walkIn.client->isHidden = true;
        QTest::newRow("a walk-in client counts as none")
            << walkIn << QStringList{u"To'langan (Naqd) | 15 000 UZS"_s} << 1 << false;

        // Both conditions are needed for an empty list: a payment above 0 would give a paid row,
        // and a known client would give balance rows.
        ReceiptData onDebt = cardSale();
        onDebt.paymentType = u"nasiya"_s;
        onDebt.paidAmount = 0;
        onDebt.client.reset();
        QTest::newRow("nothing paid, no client: no group") << onDebt << QStringList() << 0 << false;

        // The paid row stays, but without a payment type in brackets after its label.
        ReceiptData nasiya = cardSale();
        nasiya.paymentType = u"nasiya"_s;
        QTest::newRow("nasiya has no payment label")
            << nasiya
            << QStringList{u"To'langan | 15 000 UZS"_s, u"Avvalgi balans | 0 UZS"_s, u"Yangi balans | -6 000 UZS"_s}
            << 1 << true;

        // Hiding the client takes away the client line only; balances listed per currency are
        // still shown. In the single-currency case above, a hidden client loses its balance rows
        // too.
        ReceiptData perCurrency = cardTwoCurrencySale();
        perCurrency.client->isHidden = true;
        // The dollar group has no paid row, as its paid amount is 0. Its stored -20 and -5 turn
        // into "+20.00" and "+5.00".
        const QStringList twoGroups{u"To'langan (Naqd) | 120 000 UZS"_s, u"Avvalgi balans | 0 UZS"_s,
                                    u"Yangi balans | -24 000 UZS"_s, u"Avvalgi balans | +20.00 USD"_s,
                                    u"Yangi balans | +5.00 USD"_s};
        QTest::newRow("per currency: a walk-in's balances show") << perCurrency << twoGroups << 2 << false;

        ReceiptData withEmpty = cardTwoCurrencySale();
        // Put between the two others, where an empty group would add to the group count and to the
        // dashed rules. A payment type alone is not enough to make a group.
        withEmpty.clientBalances.insert(1, ReceiptCurrencyBalance{u"EUR"_s, std::nullopt, std::nullopt, 0, u"card"_s});
        QTest::newRow("a currency with nothing gives no group") << withEmpty << twoGroups << 2 << true;
    }
    void paymentsAndBalances() {
        QFETCH(ReceiptData, receipt);
        QFETCH(QStringList, rows);
        QFETCH(int, groups);
        QFETCH(bool, clientBlock);
        CardWindow w(receipt);
        QCOMPARE(w.moneyRows(), rows);
        QCOMPARE(w.card->balanceGroupCount(), groups);
        // Rules stand between groups, so two groups have one and one group has none. The max keeps
        // 0 groups from asking for -1.
        QCOMPARE(w.card->dashedRuleCount(), std::max(0, groups - 1));
        bool client = false;
        for (const QString& t : w.texts()) client = client || t.startsWith(u"Mijoz | "_s);
        QCOMPARE(client, clientBlock);
    }

    // Compact below a window of 520: tighter cells and 13 px text; the inherited 14 px from 520 on.
    void compactTablesInANarrowWindow_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("padding");
        QTest::addColumn<double>("size");
        // The rows 519 and 520 sit on both sides of the bound, so an off-by-one there fails.
        QTest::newRow("500") << 500 << 5 << 13.0;
        QTest::newRow("519") << 519 << 5 << 13.0;
        QTest::newRow("520") << 520 << 8 << 14.0;
        QTest::newRow("1024") << 1024 << 8 << 14.0;
    }
    void compactTablesInANarrowWindow() {
        QFETCH(int, window);
        QFETCH(int, padding);
        QFETCH(double, size);
        CardWindow w(cardTwoCurrencySale(), window);
        QCOMPARE(w.card->cellPadding(), padding);
        QCOMPARE(w.card->baseTextSize(), size);
        // The columns fill the table's width.
        double sum = 0;
        for (const double c : w.card->columnWidths()) sum += c;
        // The band leaves room for the margins of the window and the card: at 520 the columns have
        // to add up to more than 400 and less than 460.
        QVERIFY2(sum > window - 120 && sum < window - 60, qPrintable(QString::number(sum)));

        // The window crossing the bound relays the tables even where the card keeps its width.
        CardWindow fixed(cardSale(), window);
        // 440 fits into every window used here, so the card's own size never changes and the new
        // layout can only come from the window's.
        fixed.card->setFixedWidth(440);
        fixed.settle();
        // Crosses the bound from whichever side the row began on: 500 and 519 grow to 800, while
        // 520 and 1024 shrink to 510.
        fixed.resize(window < 520 ? 800 : 510);
        QCOMPARE(fixed.card->cellPadding(), window < 520 ? 8 : 5);
        QCOMPARE(fixed.card->baseTextSize(), window < 520 ? 14.0 : 13.0);
    }

    // Long prices shrink the number columns step by step, to 0.85 at most; past that the
    // quantity column narrows to its widest word.
    void longPricesShrinkTheColumnsNoFurtherThan085() {
        ReceiptData r = cardSale();
        // 1250 * 123456789012 = 154320986265000, and the second line's 135000 brings the base
        // amount to 154320986400000. Both are below 2^53, so a double holds them exactly.
        ReceiptItem unitLine = cardItem(u"Sement M400 50 kg"_s, u"1250*123456789012"_s, 154320986265000);
        unitLine.productUnitId = 4;
        unitLine.enteredQuantity = u"1250"_s;
        unitLine.unitPrice = u"123456789012"_s;
        unitLine.unitNameSnapshot = u"kilogramm"_s;
        r.items = {unitLine, cardItem(u"Armatura"_s, u"3*45000"_s, 135000)};
        r.baseAmount = 154320986400000;
        CardWindow w(r, 1200);
        // Takes a scale only when it differs from the last one, in order of falling width. A scale
        // that jumped back on the way would add an entry and fail the comparison with the three
        // steps.
        QList<double> seen;
        double quantityAtFirst085 = 0;
        // Stops at 530, above the compact bound, so that the smaller text and padding can't hide a
        // scale that shrinks too late.
        for (int width = 1200; width >= 530; width -= 10) {
            w.resize(width);
            const double scale = w.card->tableScale();
            const QStringList problems = w.card->tableFitProblems();
            QVERIFY2(problems.isEmpty(), qPrintable(u"%1: "_s.arg(width) + problems.join(u'\n')));
            if (seen.isEmpty() || seen.last() != scale) {
                seen << scale;
                // Keeps the quantity column's width from the first time 0.85 is reached. If that
                // never happened it would stay 0, and the check for a narrower column below would
                // fail.
                if (scale == 0.85) quantityAtFirst085 = w.card->columnWidths()[2];
            }
        }
        QCOMPARE(seen, (QList<double>{1.0, 0.92, 0.85}));
        // Too narrow even at 0.85: the quantity may break at its blank, its column holds "kilogramm".
        const QList<double> narrow = w.card->columnWidths();
        QVERIFY2(narrow[1] < 0.38 * (narrow[0] + narrow[1] + narrow[2] + narrow[3] + narrow[4]),
                 qPrintable(QString::number(narrow[1])));
        // The scale is the same at both widths, so a loss of more than 5 px can only come from the
        // quantity column giving way.
        QVERIFY2(narrow[2] < quantityAtFirst085 - 5, qPrintable(u"%1 %2"_s.arg(narrow[2]).arg(quantityAtFirst085)));
        QVERIFY(
            w.texts().contains(u"1 | Sement M400 50 kg | 1,250 kilogramm | 123 456 789 012 | 154 320 986 265 000"_s));
        // Narrower still, in compact mode too, the scale stays at 0.85.
        for (int width = 510; width >= 320; width -= 30) {
            w.resize(width);
            QCOMPARE(w.card->tableScale(), 0.85);
        }
    }

    void twoCurrenciesGiveTwoTablesEachWithItsTotal() {
        CardWindow w(cardTwoCurrencySale());
        QCOMPARE(w.card->tableCount(), 2);
        const QStringList texts = w.texts();
        const qsizetype second = texts.lastIndexOf(u"# | Nomi | Soni | Narx | Summa"_s);
        QCOMPARE(texts.indexOf(u"# | Nomi | Soni | Narx | Summa"_s), 5);
        // The first heading at 5, its 12 rows and its total come before the second heading, which
        // puts that at 19. Both headings read the same, so the second is found by searching from
        // the end.
        QCOMPARE(second, 5 + 1 + 12 + 1);
        QCOMPARE(texts[6], u"1 | Kungaboqar yog'i 1 | 1 | 12 000 | 12 000"_s);
        QCOMPARE(texts[17], u"12 | Kungaboqar yog'i 12 | 1 | 12 000 | 12 000"_s);
        QCOMPARE(texts[18], u"Jami | 144 000 UZS"_s);
        QCOMPARE(texts.mid(second + 1, 3), (QStringList{u"1 | Choy | 1 | 7.50 | 7.50"_s,
                                                        u"2 | Kofe | 2 | 3.75 | 7.50"_s, u"Jami | 15.00 USD"_s}));

        // The number column is as wide as the larger table's count needs, in both tables.
        CardWindow few(cardTwoCurrencySale(2));
        // Twelve lines need two digits where two lines need one, so the first column has to be
        // wider.
        QVERIFY(w.card->columnWidths()[0] > few.card->columnWidths()[0]);

        // A new receipt replaces the tables and groups.
        w.card->setReceipt(cardSale());
        w.settle();
        QCOMPARE(w.card->tableCount(), 1);
        QCOMPARE(w.card->dashedRuleCount(), 0);
        // One heading left shows that the texts were built anew and not added to the former ones.
        QCOMPARE(w.texts().count(u"# | Nomi | Soni | Narx | Summa"_s), 1);
    }

    void withoutLinesTheDescriptionOrADashShows_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << QString() << u"—"_s;
        QTest::newRow("blank") << u"  \n "_s << u"—"_s;
        // The blanks at both ends go, and the Windows line break becomes a plain one, while the
        // break between the two lines stays.
        QTest::newRow("text") << u" Un 2 qop\r\nShakar "_s << u"Un 2 qop\nShakar"_s;
    }
    void withoutLinesTheDescriptionOrADashShows() {
        QFETCH(QString, description);
        QFETCH(QString, shown);
        ReceiptData r = cardSale();
        r.items.clear();
        r.description = description;
        r.discounts = {ReceiptCurrencyTotal{1, u"UZS"_s, u"500"_s}};
        CardWindow w(r);
        QCOMPARE(w.card->tableCount(), 0);
        // The description or dash takes index 5, where the table's heading would stand. The
        // discount carries the true minus sign U+2212, while balances use the plain hyphen, so the
        // two can't be compared as the same character. The total is the base amount as given, with
        // no discount taken off it.
        QCOMPARE(w.texts().mid(5, 3), (QStringList{shown, u"Chegirma | \u2212500 UZS"_s, u"Jami | 21 000 UZS"_s}));
    }

    void theQrCodeReadsAsTheReceiptsLink() {
        // The code is read back with an outside program, so the test is skipped on a machine that
        // lacks it.
        if (QStandardPaths::findExecutable(u"zbarimg"_s).isEmpty()) QSKIP("zbarimg (zbar-tools) is not installed");
        CardWindow w(cardSale(), 520);
        QVERIFY(w.card->qrImage());
        QCOMPARE(w.card->qrImage()->size(), QSize(134, 134));  // 110 of code on its white card
        // Reads the code from a picture of the drawn card, so its size, contrast and margin have
        // to be good enough for a reader, not just its contents right.
        QCOMPARE(pdftest::qrTexts(w.card->grab().toImage()), QStringList{cardSale().qrUrl.value()});

        ReceiptData none = cardSale();
        none.qrUrl = u""_s;
        w.card->setReceipt(none);
        w.settle();
        QVERIFY(!w.card->qrImage());
        QCOMPARE(pdftest::qrTexts(w.card->grab().toImage()), QStringList());
    }

    // One and two currencies, narrow and wide, both languages: nothing cut, and a picture each.
    void nothingIsCutOff_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("twoCurrencies");
        QTest::addColumn<bool>("dark");
        // Twelve rows: three widths, two languages, one or two currencies. 400 and 500 are below
        // the compact bound and 1024 is above it; the dark theme gets one row of its own.
        for (const int width : {400, 500, 1024})
            for (const QString& language : {u"uz"_s, u"ru"_s})
                for (const bool two : {false, true})
                    QTest::addRow("%d_%s_%s", width, qPrintable(language), two ? "two" : "one")
                        << width << language << two << false;
        QTest::addRow("500_uz_two_dark") << 500 << u"uz"_s << true << true;
    }
    void nothingIsCutOff() {
        QFETCH(int, window);
        QFETCH(QString, language);
        QFETCH(bool, twoCurrencies);
        QFETCH(bool, dark);
        // Set before the card is built, so that its labels are made in this language.
        l10n::setLanguage(language);
        if (dark) AppTheme::apply(Brightness::Dark);
        // Three lines in sum rather than twelve keep the two-currency card short enough for the
        // window's height.
        ReceiptData r = twoCurrencies ? cardTwoCurrencySale(3) : cardSale();
        r.shop->name = u"Baraka savdo — oziq-ovqat va xo'jalik mollari do'koni (Chilonzor 9-kvartal)"_s;
        r.client->name = u"Abdurahmonov Abdulaziz Abdurashidovich (Chilonzor bozori)"_s;
        r.createdBy->name = u"Sobirova Dilnoza Karimovna"_s;
        r.items[0].label = u"Kungaboqar yog'i «Oltin vodiy» 5 litr, plastik idishda, 1-nav"_s;
        r.items[0].expression = u"12*1350000"_s;
        r.items[0].result = 16200000;
        r.discounts = {ReceiptCurrencyTotal{1, u"UZS"_s, u"1500"_s}};
        // Starts from the discount of 1500 and adds the lines in sum; a line without a currency
        // counts as one. One currency gives 16200000 + 3000 - 1500 = 16201500, two give 16200000 +
        // 24000 - 1500 = 16222500.
        r.baseAmount = -1500;
        for (const ReceiptItem& item : r.items)
            if (item.currencyId.value_or(1) == 1) r.baseAmount += item.result;
        // Made a whole number first, because QString::number on a double keeps six digits and
        // would give "1.62225e+07".
        if (twoCurrencies) r.totals[0].amount = QString::number(qint64(r.baseAmount));
        CardWindow w(r, window, 1800);
        // Two checks joined: one goes over the widgets of the window, the other asks the card
        // about the cells of its tables.
        const QStringList problems = testkit::textFitProblems(w.window.get()) + w.card->tableFitProblems();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        // The window is 1800 high with 16 px margins above and below. A card that needed more than
        // the remaining 1768 would not show in full.
        QVERIFY(w.card->height() <= 1800 - 32);
        const QString name = u"receipt_card_%1_%2_"_s.arg(window).arg(language) +
                             (twoCurrencies ? u"two"_s : u"one"_s) + (dark ? u"_dark"_s : QString());
        QVERIFY(!testkit::saveScreenshot(w.card, name).isEmpty());
    }
};

BEXLORA_TEST(ReceiptCardTest)
#include "receipt_card_test.moc"

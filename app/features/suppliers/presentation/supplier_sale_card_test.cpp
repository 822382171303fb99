/*
 * Checks the sale card on two levels: first the lines and labels computed from a sale, without any
 * widget, then a live card that is clicked, keyed and switched to another language. The cases
 * share one fixture sale and change only the fields they are about. The language is global state,
 * so it is put back to Uzbek after each case to keep one case from affecting the next.
 */
#include "features/suppliers/presentation/supplier_sale_card.h"

#include "shared/l10n/l10n.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace {
// A sale of 150 000 UZS of goods, 100 000 paid in cash and 5 USD by card, 50 000 left.
SupplierSaleSummary saleCardFixture() {
    SupplierSaleSummary s;
    s.reference = u"#12"_s;
    s.currencyCode = u"UZS"_s;
    s.createdAt = u"2025-03-05T09:07:00"_s;
    s.goodsAmount = 150000;
    s.paidAmount = 100000;
    s.remainingAmount = 50000;
    // The first payment has a record id and the second has none; the test of opening lines relies
    // on that difference.
    s.payments = {{100000, u"UZS"_s, u"naqd"_s, 41}, {5, u"USD"_s, u"karta"_s, std::nullopt}};
    // The second item has a quantity but no unit price, which is the case that must produce no
    // detail.
    s.items = {{u"Pepsi 1 l"_s, 100000, 10, 10000}, {u"Fanta"_s, 50000, 5, std::nullopt}};
    s.saleTotals = {{150000, u"UZS"_s}, {5, u"USD"_s}};
    return s;
}

// Joins only the label and the value, so details have to be compared separately.
QStringList labelsOf(const QList<SaleCardLine>& lines) {
    QStringList out;
    for (const SaleCardLine& l : lines) out << l.label + u" = "_s + l.value;
    return out;
}
}  // namespace

class SupplierSaleCardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The top lists the totals of both currencies and the payment in another currency; the
    // records list every payment; the goods line without a unit price has no second line.
    void theContentOfASaleInTwoCurrencies() {
        l10n::setLanguage(u"ru");
        // No open action is given, so even the payment with record id 41 must come out with
        // nothing to open.
        const SaleCardContent c = saleCardContent({.summary = saleCardFixture()});
        QCOMPARE(labelsOf(c.top),
                 (QStringList{u"Стоимость товаров = 150 000 UZS"_s, u"Вся продажа = 150 000 UZS · 5 USD"_s,
                              u"Оплачено = 100 000 UZS"_s, u"Оплата этой продажи = 5 USD"_s}));
        QCOMPARE(c.top.at(1).detail, u"Каждая валюта подтверждается отдельно"_s);
        QCOMPARE(c.remaining,
                 (SaleCardLine{
                     .label = u"Долг по этой продаже"_s, .value = u"50 000 UZS"_s, .strong = true, .alarming = true}));
        QCOMPARE(c.goods.at(0).detail, u"10 × 10 000 UZS"_s);
        QCOMPARE(c.goods.at(1).label, u"2. Fanta"_s);
        QVERIFY(c.goods.at(1).detail.isEmpty());
        QCOMPARE(labelsOf(c.records),
                 (QStringList{u"Приход = 150 000 UZS"_s, u"Расход · Оплата этой продажи = 100 000 UZS"_s,
                              u"Расход · Оплата этой продажи = 5 USD"_s}));
        QCOMPARE(c.records.at(2).detail, u"Карта"_s);
        // Without an open action nothing opens.
        for (const SaleCardLine& l : c.records) QVERIFY(!l.opens);
    }

    // Each row changes only the remaining amount: one above zero, one exactly zero and one below
    // it, the three cases that the label, the colour and the accept text tell apart.
    void theRemainderAndTheAcceptLabel_data() {
        QTest::addColumn<double>("remaining");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("alarming");
        QTest::addColumn<QString>("acceptRu");
        QTest::addColumn<QString>("acceptUz");
        QTest::newRow("owed") << 150000.0 << u"Долг по этой продаже"_s << u"150 000 UZS"_s << true
                              << u"Принять долг 150 000 UZS"_s << u"150 000 UZS qarzni qabul qilish"_s;
        QTest::newRow("settled") << 0.0 << u"Долг по этой продаже"_s << u"0 UZS"_s << false << u"Принять продажу"_s
                                 << u"Sotuvni qabul qilish"_s;
        QTest::newRow("overpaid") << -20.0 << u"Переплата"_s << u"20 UZS"_s << false << u"Принять продажу"_s
                                  << u"Sotuvni qabul qilish"_s;
    }
    void theRemainderAndTheAcceptLabel() {
        QFETCH(double, remaining);
        QFETCH(QString, label);
        QFETCH(QString, value);
        QFETCH(bool, alarming);
        QFETCH(QString, acceptRu);
        QFETCH(QString, acceptUz);
        SupplierSaleSummary s = saleCardFixture();
        s.remainingAmount = remaining;
        // The language is set before the content is computed, because the texts are chosen during
        // the call and do not change later.
        l10n::setLanguage(u"ru");
        const SaleCardLine line = saleCardContent({.summary = s}).remaining;
        QCOMPARE(line.label, label);
        QCOMPARE(line.value, value);
        QCOMPARE(line.alarming, alarming);
        QCOMPARE(saleAcceptLabel(s), acceptRu);
        l10n::setLanguage(u"uz");
        QCOMPARE(saleAcceptLabel(s), acceptUz);
    }

    // One total: no whole-sale line; the accepted mark and the confirmation date only with a
    // confirmation; the description stands in for missing goods.
    void theOptionalParts() {
        SupplierSaleSummary s = saleCardFixture();
        s.saleTotals = {{150000, u"UZS"_s}};
        s.items.clear();
        SaleCardContent c = saleCardContent({.summary = s, .description = u"Yetkazildi"_s, .showAccepted = true});
        // Left are the goods' value, the amount paid and the payment in USD; the fixture's fourth
        // line, the whole sale, needs two totals.
        QCOMPARE(c.top.size(), 3);
        QVERIFY(!c.accepted);
        // The income and the two payments, with no date line because the sale is not confirmed
        // yet.
        QCOMPARE(c.records.size(), 3);
        QCOMPARE(c.goodsNote, u"Yetkazildi"_s);
        s.confirmedAt = u"2025-03-06T10:00:00"_s;
        c = saleCardContent({.summary = s, .showAccepted = true});
        QVERIFY(c.accepted);
        QCOMPARE(c.records.last().label, u"Tasdiqlangan sana"_s);
        // A confirmation alone is not enough, since showAccepted is false by default.
        QVERIFY(!saleCardContent({.summary = s}).accepted);
    }

    // With an open action the goods record opens the sale's income and a payment its own
    // record; one without a record id does not open.
    void linesOpenTheirRecords() {
        // Declared before the card, whose action refers to it, so that it outlives the card.
        QList<qint64> opened;
        SupplierSaleCard card({.summary = saleCardFixture(),
                               .onOpenTransaction = [&opened](qint64 id) { opened << id; },
                               .incomeTransactionId = 40,
                               .initiallyExpanded = false});
        card.resize(520, 600);
        card.show();
        QVERIFY(!card.isExpanded());
        card.detailsToggle()->click();
        QVERIFY(card.isExpanded());
        QList<QWidget*> openable;
        // Rows that open a record are told apart by their focus policy, which a plain row never
        // sets.
        for (QWidget* row : card.findChildren<QWidget*>(u"saleLine"_s))
            if (row->focusPolicy() == Qt::StrongFocus) openable << row;
        // The income with id 40 and the cash payment with id 41; the card payment has no id. They
        // are found in the order they were created, which the expected ids below follow.
        QCOMPARE(openable.size(), 2);
        // One row is opened with the mouse and the other with the keyboard, so both handlers are
        // covered.
        QTest::mouseClick(openable.at(0), Qt::LeftButton);
        openable.at(1)->setFocus();
        QTest::keyClick(openable.at(1), Qt::Key_Return);
        QCOMPARE(opened, (QList<qint64>{40, 41}));
        // A widget whose layout has no height for a given width returns -1, and the size hint is
        // used then.
        card.resize(520, card.heightForWidth(520) > 0 ? card.heightForWidth(520) : card.sizeHint().height());
        testkit::saveScreenshot(&card, u"supplier_sale_card_uz"_s);
        l10n::setLanguage(u"ru");
        // Any events the language switch has posted are delivered before the title is read.
        QCoreApplication::sendPostedEvents();
        // The title is looked up afresh because the rebuild has deleted the earlier label.
        QCOMPARE(card.findChild<QLabel*>(u"saleTitle"_s)->text(), u"Продажа #12"_s);
        testkit::saveScreenshot(&card, u"supplier_sale_card_ru"_s);
    }
};

BEXLORA_TEST(SupplierSaleCardTest)
#include "supplier_sale_card_test.moc"

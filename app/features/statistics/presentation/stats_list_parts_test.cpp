/*
 * Checks the list texts against exact Uzbek strings, so a changed wording, rounding rule or item
 * order shows up here. Items are mostly compared as flattened "label | value" strings, while tone,
 * tooltip and emphasis are checked one at a time. One test switches to Russian, and cleanup()
 * switches back so that the tests after it still find Uzbek.
 */
#include "features/statistics/presentation/stats_list_parts.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace stats;

namespace {
StatsDebtorsQuery range(std::optional<QString> from, std::optional<QString> to) {
    StatsDebtorsQuery q;
    q.fromAmount = std::move(from);
    q.toAmount = std::move(to);
    return q;
}
// A missing value becomes "-", which keeps it apart from an empty one. Comparing whole lists also
// checks the order and number of items.
QStringList labelsOf(const QList<StatsSummaryItem>& items) {
    QStringList out;
    for (const StatsSummaryItem& i : items) out << i.label + u" | "_s + i.value.value_or(u"-"_s);
    return out;
}
}  // namespace

class StatsListPartsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, even after a failure, so a
    // language switch cannot leak into the next one.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Qt Test pairs this table with the test by the _data suffix, and the column names and types
    // must match the QFETCH lines there.
    void rangeChipReadsBothEnds_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");  // empty: none
        QTest::addColumn<QString>("label");
        QTest::newRow("from alone") << u"5000"_s << QString() << u"5 000 — ∞"_s;
        QTest::newRow("to alone") << QString() << u"100"_s << u"0 — 100"_s;
        // The ends are not swapped or checked: 900 and 100 are printed as they were given.
        QTest::newRow("both, unchecked order") << u"900"_s << u"100"_s << u"900 — 100"_s;
        QTest::newRow("none") << QString() << QString() << u"Summa oralig'i"_s;
    }
    void rangeChipReadsBothEnds() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, label);
        // The table holds plain strings, so an empty cell is turned into a missing bound here.
        const auto opt = [](const QString& s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); };
        QCOMPARE(rangeChipLabel(range(opt(from), opt(to))), label);
    }

    void rangeDialogKeepsDigitsAndReadsTrimmed() {
        QCOMPARE(digitsOnly(u"-12a3 4.5"), u"12345"_s);
        QCOMPARE(digitsOnly(u"abc-"), QString());
        QCOMPARE(rangeAmountAfter(true, u" 500 "_s), std::optional<QString>(u"500"_s));
        QCOMPARE(rangeAmountAfter(true, u"  "_s), std::nullopt);
        QCOMPARE(rangeAmountAfter(false, u"500"_s), std::nullopt);  // the dialog's own clear
    }

    void emptyTextsAndSortLabels() {
        QCOMPARE(clientListEmptyText(StatsClientList::debtors, true), u"Filtrga mos mijoz topilmadi"_s);
        QCOMPARE(clientListEmptyText(StatsClientList::creditors, true), u"Filtrga mos mijoz topilmadi"_s);
        QCOMPARE(clientListEmptyText(StatsClientList::creditors, false), u"Haqdor mijozlar yo'q"_s);
        QCOMPARE(clientListEmptyText(StatsClientList::debtors, false), u"Qarzdorlar topilmadi"_s);
        QStringList debtors, creditors;
        // Going through the menu entries means the lists below check the menu's order as well as
        // the wording.
        for (StatsDebtorSort s : statsSortEntries()) {
            debtors << statsSortLabel(StatsClientList::debtors, s);
            creditors << statsSortLabel(StatsClientList::creditors, s);
        }
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(debtors, (QStringList{u"Standart"_s, u"Katta qarzdorlar"_s, u"Oxirgi qarzdorlar"_s,
                                       u"Eski qarzdorlar"_s, u"Kichik qarzdorlar"_s}));
        QCOMPARE(creditors, (QStringList{u"Standart"_s, u"Katta haqdorlar"_s, u"Oxirgi haqdorlar"_s,
                                         u"Eski haqdorlar"_s, u"Kichik haqdorlar"_s}));
        // Shows that a label is looked up in the current language on each call rather than stored.
        l10n::setLanguage(u"ru");
        QCOMPARE(statsSortLabel(StatsClientList::debtors, StatsDebtorSort::none), u"По умолчанию"_s);
    }

    void avatarAndBalanceTone() {
        QCOMPARE(avatarInitial(std::nullopt), u"?"_s);
        QCOMPARE(avatarInitial(u"  "_s), u"?"_s);
        // The e and its combining accent are two code units but one grapheme, and the result is
        // upper case.
        QCOMPARE(avatarInitial(u"e\u0301lbek"_s), u"E\u0301"_s);
        QCOMPARE(balanceTone(-1), StatsTone::error);
        QCOMPARE(balanceTone(0), StatsTone::normal);
        QCOMPARE(balanceTone(0.01), StatsTone::positive);
    }

    // Kind 0 has the overdue item with its hint, kind 1 never, kind 3 adds the days-ago line.
    void summaryItemsByKind() {
        ClientStatsSummary s;
        s.lookbackDays = 30;
        // The order is total, count, earlier total, overdue count, overdue amount. 1500.5 is shown
        // as 1 501 and 700.4 as 700.
        s.debtors = {1500.5, 3, 0, 2, 700.4};
        // Creditors are given 4 overdue clients on purpose: their missing overdue item then comes
        // from the kind, not from a zero count.
        s.creditors = {250, 1, 0, 4, 90};
        s.installments = {1000, 2, 1500, 1, 300};
        const std::optional<QString> uzs = u"UZS"_s;
        QCOMPARE(labelsOf(summaryItems(0, s, uzs)),
                 (QStringList{u"Jami qarz | 1 501 UZS"_s, u"3 ta mijoz | -"_s, u"Muddati o'tgan: 2 ta | 700 UZS"_s}));
        QCOMPARE(summaryItems(0, s, uzs).last().tooltip, u"muddati o'tgan qarzi bor mijozlarning umumiy qarzi"_s);
        QCOMPARE(summaryItems(0, s, uzs).last().tone, std::optional(StatsTone::error));
        QCOMPARE(labelsOf(summaryItems(1, s, uzs)), (QStringList{u"Jami haqdorlik | 250 UZS"_s, u"1 ta mijoz | -"_s}));
        // Kind 3 stands for any kind besides 0 and 1. 1000 now less 1500 before gives -500, shown
        // as an arrow down and 500.
        QCOMPARE(labelsOf(summaryItems(3, s, uzs)),
                 (QStringList{u"Qolgan bo'lib to'lash | 1 000 UZS"_s, u"2 ta mijoz | -"_s,
                              u"30 kun oldin: 1 500 UZS | ↓ 500 UZS"_s, u"Muddati o'tgan: 1 ta | 300 UZS"_s}));
        // The last item here is the overdue one too, but the hint belongs to debtors alone.
        QCOMPARE(summaryItems(3, s, uzs).last().tooltip, QString());
        // Without overdue clients the third item goes, leaving the total and the client count;
        // this call also runs without a currency.
        s.debtors.overdueCount = 0;
        QCOMPARE(summaryItems(0, s, std::nullopt).size(), 2);
        QCOMPARE(changeText(10.4, 10, uzs), u"="_s);
        QCOMPARE(changeText(12, 10, uzs), u"↑ 2 UZS"_s);
    }

    void periodTotals() {
        // The order is debts given, repayments, net, previous. The net does not follow from the
        // first two, which shows that it is passed through.
        HisobTotals t{250000, 100000, -1500, nullptr};
        const std::optional<QString> uzs = u"UZS"_s;
        QCOMPARE(labelsOf(hisobItems(t, uzs)),
                 (QStringList{u"Berilgan qarzlar | 250 000 UZS"_s, u"To'lovlar | 100 000 UZS"_s,
                              u"Sof natija | \u22121 500 UZS"_s}));
        // A net of zero is printed without a sign.
        t.net = 0;
        // 2000.5 rounds up to 2 001 and gets a plus, and the text ends up in the label rather than
        // the value.
        t.previous = std::make_shared<HisobTotals>(HisobTotals{0, 0, 2000.5, nullptr});
        const QList<StatsSummaryItem> items = hisobItems(t, uzs);
        QCOMPARE(items[2].value, std::optional<QString>(u"0 UZS"_s));
        QVERIFY(items[2].emphasised);
        QCOMPARE(items.last().label, u"Oldingi davr: +2 001 UZS"_s);
    }
};

BEXLORA_TEST(StatsListPartsTest)
#include "stats_list_parts_test.moc"

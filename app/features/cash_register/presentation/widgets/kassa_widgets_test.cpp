/*
 * Drives three cash register widgets with simulated keys and clicks. The currency selector runs
 * against a rig that supplies its container, its filter and the service's replies; the period
 * chips stand alone; the header is checked through the moves recorded by the rig's navigation.
 * Work started through the rig needs settle() before its result can be compared.
 */
#include "features/cash_register/presentation/kassa_page_test_support.h"
#include "features/cash_register/presentation/widgets/kassa_currency_selector.h"
#include "features/cash_register/presentation/widgets/kassa_page_header.h"
#include "features/cash_register/presentation/widgets/kassa_period_chips.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using kassapagetest::PageRig;
using kassapagetest::Reply;

// QSignalSpy keeps signal arguments as QVariant; this lets the test read a KassaRange back out of
// one.
Q_DECLARE_METATYPE(KassaRange)

class KassaWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    // Bound to the filter both ways; a choice sets both pages back to 1.
    void theCurrencySelector() {
        PageRig rig;
        auto* selector = new KassaCurrencySelector(rig.container(), rig.window.get());
        rig.window->layout()->addWidget(selector);
        selector->show();
        rig.settle();
        QVERIFY(selector->isVisible());
        QComboBox* combo = selector->combo();
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->currentText(), u"UZS"_s);
        // Moved off page 1 first, since a page already at 1 could not show the reset.
        rig.filter().setPage(true, 4);
        combo->setFocus();
        // One step down from UZS, the first of the two entries, reaches the currency with id 2.
        QTest::keyClick(combo, Qt::Key_Down);
        rig.settle();
        QCOMPARE(rig.filter().state().currencyId, 2);
        QCOMPARE(rig.filter().state().incomePage, 1);
        // Changed elsewhere to a currency the service does not list: no selection.
        rig.filter().setCurrency(9);
        rig.settle();
        QCOMPARE(combo->currentIndex(), -1);
        rig.filter().setCurrency(1);
        rig.settle();
        QCOMPARE(combo->currentText(), u"UZS"_s);
        // Without currencies it is absent.
        rig.service.reply("GET", kassapagetest::currenciesRoute, Reply::json(200, Json{{"data", Json::array()}}));
        // A new reply changes nothing by itself; the provider has to be made to load again to see
        // the empty list.
        rig.container().invalidate(currenciesProvider);
        rig.settle();
        QVERIFY(!selector->isVisible());
    }

    void theCustomChipShowsItsDays() {
        KassaPeriodChips chips;
        const qsizetype custom = kassaChipPeriods().indexOf(KassaPeriod::custom);
        const qsizetype week = kassaChipPeriods().indexOf(KassaPeriod::thisWeek);
        // The caption before any days are chosen, kept to prove that it comes back once another
        // period is set.
        const QString label = chips.chips().at(custom)->text();
        const KassaRange range = KassaRange::customDays(QDate(2025, 3, 3), QDate(2025, 3, 9));
        chips.setRange(range);
        QCOMPARE(chips.chips().at(custom)->text(), range.caption());
        QVERIFY(chips.chips().at(custom)->isChecked());
        chips.setRange(KassaRange{KassaPeriod::thisWeek});
        QCOMPARE(chips.chips().at(custom)->text(), label);
        // The chip already selected still reports, and stays the one selected.
        QSignalSpy changed(&chips, &KassaPeriodChips::changed);
        // The click unchecks the chip, as it was checked before; the last check holds only because
        // the click handler redraws from the range.
        QTest::mouseClick(chips.chips().at(week), Qt::LeftButton);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().value<KassaRange>(), KassaRange{KassaPeriod::thisWeek});
        QVERIFY(chips.chips().at(week)->isChecked());
    }

    void theHeaderPopsOnlyWhenItCan() {
        PageRig rig;
        KassaPageHeader header(rig.container());
        header.setTitle(u"Ijara"_s);
        header.setSubtitle(u"Xarajatlar"_s);
        header.show();
        QCOMPARE(header.title()->text(), u"Ijara"_s);
        QVERIFY(header.subtitle()->isVisible());
        rig.nav.poppable = false;
        QTest::mouseClick(header.backButton(), Qt::LeftButton);
        QVERIFY(rig.nav.calls.empty());
        // The same click with only the flag turned, so the pop can be put down to that flag alone.
        rig.nav.poppable = true;
        QTest::mouseClick(header.backButton(), Qt::LeftButton);
        QCOMPARE(rig.nav.moves(), QStringList{u"<pop>"_s});
    }
};

BEXLORA_TEST(KassaWidgetsTest)
#include "kassa_widgets_test.moc"

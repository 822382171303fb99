/*
 * Checks the panels of the checkout dialog one at a time, with the test in the dialog's place: it
 * pushes a total, a currency, a client or a date into a panel and reads back texts, colours and
 * visibility. Where a panel takes input, the test also clicks or types and records what the
 * callback reports. The rule running through these cases is that a panel reports a choice but goes
 * on showing the old value until the new one is passed back in. Timed behaviour runs on the
 * fixture's clock, so the tests advance it by hand.
 */
#include "features/sales/presentation/checkout_panels.h"

#include "features/sales/sales_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/switch_toggle.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtGui/QTextDocument>
#include <QtTest/QTest>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

// The name carries markup on purpose: the pill test compares it letter for letter, so a label that
// rendered it as rich text would fail. The balances list and the single balance with its code are
// separate inputs, because the preview falls back to the latter when the list is empty.
RecentClient panelsClient(QList<ClientBalance> balances, double balance = 0, const QString& code = u"UZS"_s) {
    RecentClient c;
    c.id = 7;
    c.name = u"Aziz <b>aka</b>"_s;
    c.balances = std::move(balances);
    c.balance = balance;
    c.currencyCode = code;
    return c;
}

// Reads the label's palette, so it sees a colour set for the whole label but not one set by markup
// inside the text; the pill's balance line is therefore checked through its HTML instead.
QColor panelsTextColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

// Asks whether the widget would show once its window does, so a panel hidden by its parent counts
// as hidden even if the window itself is not on screen. A null widget counts as not shown.
bool panelsShown(const QWidget* w) { return w && w->isVisibleTo(w->window()); }

const QColor panelsGreen(0x17B26A);

}  // namespace

class CheckoutPanelsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after every test function and data row, also a failed one, so a case that switched to
    // Russian cannot change the Uzbek texts the next one expects.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // What the typed amount is read as, and what the section says about it. A comma is the
    // decimal point: "12,50" is twelve and a half, never 1250.
    void paidAmountIsReadWithADecimalComma_data() {
        // An empty debtLine or overpayLine stands for "this line must be hidden", so one column
        // checks both visibility and text. In these rows at most one of the two is filled.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("debtLine");  // empty: hidden
        QTest::addColumn<QString>("overpayLine");
        // 12.5 paid of 100 leaves 87.50. Read as 1250 the same text would turn into an
        // overpayment, so the hint and the debt line would fail along with the amount.
        QTest::newRow("decimal comma") << u"12,50"_s << 100.0 << 12.5 << sales_texts::hintLess()
                                       << u"Qarzga qoladi: 87.50 USD"_s << QString();
        // The space groups thousands and the comma starts the decimals: "1 000,50" is 1000.5,
        // which is 0.50 over the total of 1000.
        QTest::newRow("grouped by a space") << u"1 000,50"_s << 1000.0 << 1000.5 << sales_texts::hintMore() << QString()
                                            << u"Balansga o'tadi: 0.50 USD"_s;
        QTest::newRow("overpayment") << u"120"_s << 100.0 << 120.0 << sales_texts::hintMore() << QString()
                                     << u"Balansga o'tadi: 20.00 USD"_s;
        // A lone point holds no digit, so it counts like an empty field and means the full total,
        // not zero.
        QTest::newRow("only a point pays the total")
            << u"."_s << 100.0 << 100.0 << sales_texts::hintExact() << QString() << QString();
        QTest::newRow("empty pays the total")
            << QString() << 100.0 << 100.0 << sales_texts::hintExact() << QString() << QString();
        // A typed zero is a real amount and differs from an empty field: nothing is paid and the
        // whole 100.00 becomes debt.
        QTest::newRow("zero") << u"0"_s << 100.0 << 0.0 << sales_texts::hintLess() << u"Qarzga qoladi: 100.00 USD"_s
                              << QString();
    }
    void paidAmountIsReadWithADecimalComma() {
        QFETCH(QString, typed);
        QFETCH(double, total);
        QFETCH(double, paid);
        QFETCH(QString, hint);
        QFETCH(QString, debtLine);
        QFETCH(QString, overpayLine);
        widgettest::HostFixture f;
        sales::AmountTextController amount;
        auto* section = f.setContent(new sales::PaymentSection);
        section->setAmountController(&amount);
        section->setCurrencyCode(u"USD"_s);
        section->setTotal(total);
        section->setPaymentType(u"cash"_s);
        section->amountField()->setFocus();
        // Typed key by key instead of set as text, so the path from the field to the shared
        // controller is covered and not just the final display.
        QTest::keyClicks(section->amountField(), typed);

        QCOMPARE(amount.text(), typed);  // what is typed reaches the dialog's text
        QCOMPARE(section->paid(), paid);
        // The free function must give the same number as the section, or code that uses one would
        // disagree with what the other shows.
        QCOMPARE(sales::paidFromInput(typed, total), paid);
        QCOMPARE(section->hintLabel()->text(), hint);
        QCOMPARE(panelsShown(section->debtLine()), !debtLine.isEmpty());
        if (!debtLine.isEmpty()) {
            QCOMPARE(section->debtLine()->text(), debtLine);
            QCOMPARE(panelsTextColour(section->debtLine()), AppColors::red());
        }
        QCOMPARE(panelsShown(section->overpayLine()), !overpayLine.isEmpty());
        if (!overpayLine.isEmpty()) QCOMPARE(section->overpayLine()->text(), overpayLine);
    }

    void paymentSectionFollowsTheDialog() {
        widgettest::HostFixture f;
        sales::AmountTextController amount;
        auto* section = f.setContent(new sales::PaymentSection);
        // Collects each reported type in order, so a missing or doubled report shows up as a
        // different list.
        QStringList chosen;
        section->setOnTypeChanged([&chosen](const QString& type) { chosen << type; });
        section->setAmountController(&amount);
        section->setCurrencyCode(u"UZS"_s);
        section->setTotal(120000);
        section->setPaymentType(u"cash"_s);

        QCOMPARE(section->titleLabel()->text(), u"To'lov turi"_s);
        QStringList labels;
        // The chips are read in the order paymentTypes() gives, so the comparison below fixes both
        // the labels and their order.
        for (const QString& type : sales::PaymentSection::paymentTypes()) labels << section->chip(type)->text();
        QCOMPARE(labels, (QStringList{u"Nasiya"_s, u"Naqd"_s, u"Karta"_s, u"Terminal"_s, u"Bank hisob"_s}));
        // The placeholder is the formatted total, which matches the rule that an empty field pays
        // in full.
        QCOMPARE(section->amountField()->placeholderText(), u"120 000"_s);

        // A chip reports the choice; the selection stays the dialog's until it passes it back.
        QTest::mouseClick(section->chip(u"card"_s), Qt::LeftButton);
        // Cash is already the selected type, and the click is still reported; the section does not
        // filter out a choice equal to the current one.
        QTest::mouseClick(section->chip(u"cash"_s), Qt::LeftButton);
        QCOMPARE(chosen, (QStringList{u"card"_s, u"cash"_s}));
        QVERIFY(!section->chip(u"card"_s)->isChecked());
        QVERIFY(section->chip(u"cash"_s)->isChecked());

        // The dialog's text shows in the field, and survives the field being hidden on credit.
        amount.setText(u"100 000"_s);
        QCOMPARE(section->amountField()->text(), u"100 000"_s);
        // 100 000 of 120 000 is paid, so 20 000 is left. The debt line follows a text set by the
        // dialog just as it follows typing.
        QCOMPARE(section->debtLine()->text(), u"Qarzga qoladi: 20 000 UZS"_s);
        section->setPaymentType(u"nasiya"_s);
        QVERIFY(section->chip(u"nasiya"_s)->isChecked());
        // On credit the amount box is hidden but its text stays, so going to "terminal" below
        // brings back both the amount and the debt line without typing again.
        QVERIFY(!panelsShown(section->amountBox()));
        section->setPaymentType(u"terminal"_s);
        QVERIFY(panelsShown(section->debtLine()));
        QCOMPARE(section->amountField()->text(), u"100 000"_s);

        section->setTitle(u"To'lov turi · 10.00 USD"_s);
        QCOMPARE(section->titleLabel()->text(), u"To'lov turi · 10.00 USD"_s);
    }

    void summaryLastLine_data() {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("red");
        QTest::newRow("debt") << 120000.0 << 100000.0 << u"UZS"_s << u"Qarzga qoladi: 20 000 UZS"_s << true;
        QTest::newRow("overpayment, default colour")
            << 100.0 << 120.0 << u"USD"_s << u"Balansga o'tadi: 20.00 USD"_s << false;
        // The debt wording is also used when nothing is left, but without the red: the colour
        // depends on a remaining amount, not on which sentence is shown.
        QTest::newRow("paid in full") << 100.0 << 100.0 << u"USD"_s << u"Qarzga qoladi: 0.00 USD"_s << false;
        // 100 - 99.996 leaves 0.004, which shows as 0.00. Red beside a zero would contradict the
        // text, so the colour must follow the rounded amount.
        QTest::newRow("under a cent short rounds to nothing")
            << 100.0 << 99.996 << u"USD"_s << u"Qarzga qoladi: 0.00 USD"_s << false;
        // Without a currency code the text ends right after the number, with no trailing blank.
        QTest::newRow("no code") << 50.0 << 0.0 << QString() << u"Qarzga qoladi: 50.00"_s << true;
    }
    void summaryLastLine() {
        QFETCH(double, total);
        QFETCH(double, paid);
        QFETCH(QString, code);
        QFETCH(QString, line);
        QFETCH(bool, red);
        sales::ConfirmationSummary summary;
        summary.setValues(total, paid, code);
        QCOMPARE(summary.resultLine()->text(), line);
        // The colour is checked on the label and through resultColor(), so the two cannot drift
        // apart.
        QCOMPARE(panelsTextColour(summary.resultLine()) == AppColors::red(), red);
        QCOMPARE(summary.resultColor() == AppColors::red(), red);
    }

    void summaryLines() {
        sales::ConfirmationSummary summary;
        summary.setValues(120000, 100000, u"UZS"_s);
        QCOMPARE(summary.totalLine()->text(), u"Jami: 120 000 UZS"_s);
        QCOMPARE(summary.paidLine()->text(), u"To'langan summa: 100 000 UZS"_s);
    }

    void balancePreviewRows_data() {
        using Rows = QList<sales::BalancePreviewRow>;
        QTest::addColumn<RecentClient>("client");
        QTest::addColumn<QList<sales::SaleCurrencyLine>>("lines");
        QTest::addColumn<Rows>("rows");
        // A negative balance is what the client owes, so this client starts 50 000 UZS in debt.
        const RecentClient owing = panelsClient({{u"UZS"_s, -50000}});
        // The new balance is the old one plus paid minus total: -50000 + 100000 - 120000 = -70000.
        QTest::newRow("on debt lowers the balance")
            << owing << QList<sales::SaleCurrencyLine>{{u"UZS"_s, 120000, 100000}} << Rows{{u"UZS"_s, -50000, -70000}};
        // Same sum with 80000 paid over the total: -50000 + 80000 = 30000, so the surplus first
        // covers the debt and the rest becomes credit.
        QTest::newRow("overpayment raises it")
            << owing << QList<sales::SaleCurrencyLine>{{u"UZS"_s, 120000, 200000}} << Rows{{u"UZS"_s, -50000, 30000}};
        // 0.004 USD counts as nothing and USD is not part of the sale, so it is left out. UZS
        // keeps its row although a fully paid sale does not change it.
        QTest::newRow("a settled balance elsewhere gets no row")
            << panelsClient({{u"USD"_s, 0.004}, {u"UZS"_s, -50000}})
            << QList<sales::SaleCurrencyLine>{{u"UZS"_s, 100, 100}} << Rows{{u"UZS"_s, -50000, -50000}};
        // The client lists USD first, yet the UZS row leads, because the currencies of the sale
        // come before the others.
        QTest::newRow("another currency keeps its balance, after the sale's")
            << panelsClient({{u"USD"_s, 10}, {u"UZS"_s, -50000}}) << QList<sales::SaleCurrencyLine>{{u"UZS"_s, 100, 0}}
            << Rows{{u"UZS"_s, -50000, -50100}, {u"USD"_s, 10, 10}};
        QTest::newRow("a currency the client has no balance in starts at 0")
            << owing << QList<sales::SaleCurrencyLine>{{u"USD"_s, 30, 10}}
            << Rows{{u"USD"_s, 0, -20}, {u"UZS"_s, -50000, -50000}};
        // With an empty list the single balance of 25 USD is used in its own currency. The sale's
        // UZS still gets its row, starting from 0.
        QTest::newRow("without per-currency balances, its own balance")
            << panelsClient({}, 25, u"USD"_s) << QList<sales::SaleCurrencyLine>{{u"UZS"_s, 10, 10}}
            << Rows{{u"UZS"_s, 0, 0}, {u"USD"_s, 25, 25}};
    }
    void balancePreviewRows() {
        QFETCH(RecentClient, client);
        QFETCH(QList<sales::SaleCurrencyLine>, lines);
        QFETCH(QList<sales::BalancePreviewRow>, rows);
        QCOMPARE(sales::balancePreviewRows(client, lines), rows);
    }

    void balancePreviewShowsSignedColouredBalances() {
        sales::BalancePreview preview;
        // UZS goes from -50000 to 30000 because 80000 is overpaid. USD is paid exactly, so it
        // stays at 0.001 and tests the grey used around zero.
        preview.setValues(panelsClient({{u"UZS"_s, -50000}, {u"USD"_s, 0.001}}),
                          {{u"UZS"_s, 120000, 200000}, {u"USD"_s, 5, 5}});
        QCOMPARE(preview.beforeLabel(0)->text(), u"-50 000 UZS"_s);
        QCOMPARE(panelsTextColour(preview.beforeLabel(0)), AppColors::errorColor());
        QCOMPARE(preview.afterLabel(0)->text(), u"+30 000 UZS"_s);
        QCOMPARE(panelsTextColour(preview.afterLabel(0)), panelsGreen);
        QCOMPARE(panelsTextColour(preview.afterLabel(1)), AppTheme::colors().secondaryText);  // about zero: grey
        QVERIFY(!preview.afterLabel(2));
        // Fewer rows after a change leave no stale line behind.
        preview.setValues(panelsClient({{u"UZS"_s, -50000}}), {{u"UZS"_s, 120000, 100000}});
        QCOMPARE(preview.afterLabel(0)->text(), u"-70 000 UZS"_s);
        QVERIFY(!preview.afterLabel(1));

        QCOMPARE(preview.headingLabel()->text(), u"Mijoz balansi"_s);
        l10n::setLanguage(u"ru");
        // Delivers the queued language events at once; without this the heading would be read
        // before the panel had a chance to change its text.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(preview.headingLabel()->text(), u"Баланс клиента"_s);
        QCOMPARE(preview.columnsLabel()->text(), u"до  \u2192  после"_s);
    }

    void clientPillShowsTheClient() {
        widgettest::HostFixture f;
        auto* pill = f.setContent(new sales::ClientPill);
        int taps = 0;
        pill->setClient(panelsClient({{u"UZS"_s, -50000}, {u"USD"_s, 12}, {u"EUR"_s, 0}}));
        QCOMPARE(pill->nameLabel()->text(), u"Aziz <b>aka</b>"_s);
        QCOMPARE(pill->nameLabel()->textFormat(), Qt::PlainText);
        QTextDocument shown;
        // The balance line is HTML, so it is passed through a document to compare the text without
        // its colour tags.
        shown.setHtml(pill->balanceLabel()->text());
        QCOMPARE(shown.toPlainText(), u"Joriy balans: -50 000 UZS  \u00B7  +12.00 USD  \u00B7  0.00 EUR"_s);
        const QString html = pill->balanceLabel()->text();
        // One balance is below zero, one above and one exactly zero, so the three colours must all
        // occur in the same HTML.
        QVERIFY(html.contains(AppColors::errorColor().name()));
        QVERIFY(html.contains(panelsGreen.name()));
        QVERIFY(html.contains(AppTheme::colors().secondaryText.name()));
        QCOMPARE(pill->boxBorder(), withAlpha(AppColors::primaryColor(), 0.40));
        QCOMPARE(pill->iconColor(), AppColors::primaryColor());

        // Not tappable until the dialog gives a tap: the client is locked to the sale.
        QVERIFY(!panelsShown(pill->chooseLabel()));
        // This click comes before a handler is set, so it must pass without effect; together with
        // the click after setOnTap() the count has to end at 1.
        QTest::mouseClick(pill, Qt::LeftButton);
        pill->setOnTap([&taps] { ++taps; });
        QCOMPARE(pill->chooseLabel()->text(), u"Tanlash (F4)"_s);
        QVERIFY(panelsShown(pill->chooseLabel()));
        QTest::mouseClick(pill, Qt::LeftButton);
        QCOMPARE(taps, 1);

        // Taking the client away brings back the prompt and hides the balance line, so no figure
        // of the former client stays on screen.
        pill->setClient(std::nullopt);
        QCOMPARE(pill->nameLabel()->text(), u"Mijozni tanlang"_s);
        QVERIFY(!panelsShown(pill->balanceLabel()));
    }

    void clientPillAttention_data() {
        QTest::addColumn<bool>("client");
        QTest::addColumn<bool>("attention");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("orangeIcon");
        const QColor orange(0xFF9800);
        QTest::newRow("missing") << false << true << AppColors::errorColor() << qreal(2) << true;
        QTest::newRow("none yet") << false << false << withAlpha(orange, 0.40) << qreal(1) << true;
        // Attention marks a missing client. Once one is chosen the flag is still set, but the
        // border stays thin and in the primary colour.
        QTest::newRow("chosen, attention ignored")
            << true << true << withAlpha(AppColors::primaryColor(), 0.40) << qreal(1) << false;
    }
    void clientPillAttention() {
        QFETCH(bool, client);
        QFETCH(bool, attention);
        QFETCH(QColor, border);
        QFETCH(qreal, width);
        QFETCH(bool, orangeIcon);
        sales::ClientPill pill;
        if (client) pill.setClient(panelsClient({}));
        pill.setAttention(attention);
        QCOMPARE(pill.boxBorder(), border);
        QCOMPARE(pill.boxBorderWidth(), width);
        QCOMPARE(pill.iconColor() == QColor(0xFF9800), orangeIcon);
    }

    // The shake runs 900 ms on the window's clock: sideways, fading, with a red glow, then still.
    void clientPillShakes() {
        widgettest::HostFixture f;
        auto* pill = f.setContent(new sales::ClientPill);
        pill->setAttention(true);
        QCoreApplication::processEvents();
        // The resting place is read after the pending events have run, so the layout has settled
        // and a later difference in x comes from the shake alone.
        const int restX = pill->box()->x();
        pill->shake();
        QVERIFY(pill->isShaking());
        f.clock.advance(48);
        // v is the part of the run that has passed, 48 / 900 = 0.053. The sine makes four full
        // swings over the run and (1 - v) shrinks them, which gives about 9.2 here, so the box
        // moves 9 pixels.
        const double v = 48.0 / 900;
        QCOMPARE(pill->currentOffset(), std::sin(8 * std::numbers::pi * v) * 10 * (1 - v));
        QVERIFY(std::abs(pill->currentOffset()) > 5);
        QCOMPARE(pill->box()->x(), restX + int(std::lround(pill->currentOffset())));
        QVERIFY(pill->currentGlow() > 0);
        // 48 + 870 = 918 ms is past the 900 ms of the run, so offset, glow and position must be
        // back at rest exactly, not nearly.
        f.clock.advance(870);
        QVERIFY(!pill->isShaking());
        QCOMPARE(pill->currentOffset(), 0.0);
        QCOMPARE(pill->currentGlow(), 0.0);
        QCOMPARE(pill->box()->x(), restX);

        // At 1/16 of the run the sine is at its first peak, sin(pi / 2) = 1, so just the fading
        // remains: 10 * 15/16 = 9.375.
        QCOMPARE(sales::ClientPill::shakeOffset(1.0 / 16), 10 * (15.0 / 16));
        QCOMPARE(sales::ClientPill::shakeGlow(1.0 / 12), 1 - 0.4 / 12);
    }

    void deadlinePickerOffersAWeekAhead() {
        widgettest::HostFixture f;
        // Fixes "today" at 10 March 2024, from which the calendar's limits and its preselected day
        // below are derived.
        f.clock.setNowMs(QDateTime(QDate(2024, 3, 10), QTime(15, 0)).toMSecsSinceEpoch());
        auto* picker = f.setContent(new sales::DeadlinePicker);
        QList<std::optional<QDate>> changes;
        picker->setOnChanged([&changes](std::optional<QDate> d) { changes << d; });
        QCOMPARE(picker->textLabel()->text(), u"Qaytarish sanasi"_s);
        QVERIFY(!panelsShown(picker->clearButton()));

        QTest::mouseClick(picker, Qt::LeftButton);
        QCoreApplication::processEvents();
        auto* calendar = f.window->findChild<QCalendarWidget*>(u"datePickerCalendar"_s);
        QVERIFY(calendar);
        // The range runs from yesterday to the same day three years on, and the calendar opens on
        // 17 March, seven days after today.
        QCOMPARE(calendar->minimumDate(), QDate(2024, 3, 9));
        QCOMPARE(calendar->maximumDate(), QDate(2027, 3, 10));
        QCOMPARE(calendar->selectedDate(), QDate(2024, 3, 17));
        calendar->setSelectedDate(QDate(2024, 4, 1));
        QTest::mouseClick(f.window->findChild<QPushButton*>(u"datePickerOk"_s), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(changes, (QList<std::optional<QDate>>{QDate(2024, 4, 1)}));
        QVERIFY(!picker->deadline());  // shown only once the dialog passes it back

        picker->setDeadline(QDate(2024, 4, 1));
        QCOMPARE(picker->textLabel()->text(), u"01.04.2024"_s);
        QVERIFY(panelsShown(picker->clearButton()));
        // With a deadline set, the picker starts from that date and no longer from a week ahead.
        QCOMPARE(picker->pickerRange(f.clock.now()).initial, QDate(2024, 4, 1));
        QTest::mouseClick(picker->clearButton(), Qt::LeftButton);
        // Clearing is reported as an empty date, through the same callback as a choice.
        QVERIFY(!changes.last());
    }

    void generalClientSwitchReportsTheOtherPosition() {
        widgettest::HostFixture f;
        auto* row = f.setContent(new sales::GeneralClientSwitch);
        QList<bool> changes;
        row->setOnChanged([&changes](bool on) { changes << on; });
        row->setValue(true);
        QCOMPARE(row->titleLabel()->text(), u"Umumiy mijoz"_s);
        QCOMPARE(row->explanationLabel()->text(),
                 u"To'liq to'langan sotuv mijozsiz ham sotiladi. Sotuv qarzga bo'lsa, mijoz tanlang."_s);

        // The row reports the opposite of the value it was given. As the value is not passed back,
        // the second click, on the title, reports false again and not true.
        QTest::mouseClick(row->toggle(), Qt::LeftButton);
        QVERIFY(row->toggle()->isChecked());  // still the dialog's value
        QTest::mouseClick(row, Qt::LeftButton, {}, row->titleLabel()->geometry().center());
        QCOMPARE(changes, (QList<bool>{false, false}));

        row->setValue(false);
        QVERIFY(!row->toggle()->isChecked());
        QTest::mouseClick(row, Qt::LeftButton, {}, row->titleLabel()->geometry().center());
        QCOMPARE(changes.last(), true);
        l10n::setLanguage(u"ru");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        // The explanation depends on the switch as well as on the language: when off, it says that
        // each sale needs a client.
        QCOMPARE(row->explanationLabel()->text(), u"Клиент обязателен для каждой продажи"_s);
        QCOMPARE(row->titleLabel()->text(), u"Общий клиент"_s);
    }

    void totalRow() {
        sales::TotalRow row;
        row.setLabel(sales_texts::total());
        row.setValue(sales::panelMoney(120000, u"UZS"_s));
        QCOMPARE(row.valueLabel()->text(), u"120 000 UZS"_s);
        QCOMPARE(panelsTextColour(row.valueLabel()), AppColors::primaryColor());
        // Without a code the amount has two decimals and no suffix, while the UZS amount above is
        // written without decimals.
        QCOMPARE(sales::panelMoney(5, QString()), u"5.00"_s);
    }
};

BEXLORA_TEST(CheckoutPanelsTest)
#include "checkout_panels_test.moc"

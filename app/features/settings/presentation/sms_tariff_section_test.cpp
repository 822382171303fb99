/*
 * Drives the SMS packages section through real key presses and mouse clicks against a stubbed
 * service, then checks both what is shown and what was sent. A shared rig answers the package
 * list, builds the section and lets it settle; a test then adds the answers for pricing and
 * ordering before the click that needs them. The path covered runs from a chosen tile or a typed
 * count, through the price request for a count, to the payment dialog and the order. Refusals, a
 * failed list and the Russian texts have tests of their own.
 */
#include "features/settings/presentation/sms_tariff_section.h"

#include "core/state/container.h"
#include "features/settings/presentation/settings_pages_test_support.h"
#include "features/subscriptions/presentation/payment_method_dialog.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/text_field.h"
#include "testkit/test_registry.h"

#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settings;

namespace smstarifftest {

const QString tariffsRoute = u"api/mobile/sms/get-tariffs"_s;
const QString priceRoute = u"api/mobile/sms/get-sms/by-count"_s;
const QString orderRoute = u"api/mobile/sms/store-order"_s;
const QString balanceRoute = u"api/mobile/users/balance-history"_s;

// The ids skip 2 on purpose of the checks below: the tile at index 1 has id 3, so an index
// mistaken for an id makes a test fail.
Json packages() {
    return Json{{"sms_tariffs",
                 {{{"id", 1}, {"name", "Mini"}, {"price", 15000}, {"sms_count", 100}},
                  {{"id", 3}, {"name", "Biznes"}, {"price", 120000}, {"sms_count", 1000}}}}};
}

struct TariffRig {
    settingstest::UiRig ui;
    SmsTariffSection* section = nullptr;

    explicit TariffRig(const Json& list = packages()) {
        // The answer is registered before the section is built, and settling afterwards lets the
        // list arrive, so a test starts with its tiles in place.
        ui.rig.service.reply("GET", tariffsRoute, devserver::Reply::json(200, list));
        section = ui.host.setContent(new SmsTariffSection(ui.container()));
        ui.settle();
    }
    QLineEdit* edit() const { return section->countField()->edit(); }
    // Keys go in one by one, as QLineEdit reports textEdited for user input but not for setText().
    void type(const QString& keys) {
        edit()->setFocus();
        QTest::keyClicks(edit(), keys);
    }
    void clickBuy() {
        QTest::mouseClick(section->buyButton(), Qt::LeftButton);
        ui.settle();
    }
    // Null both when no dialog is open and when the open one holds something else, so !payment()
    // reads as "payment was not offered".
    subscriptions::PaymentMethodDialog* payment() const {
        return ui.dialog() ? qobject_cast<subscriptions::PaymentMethodDialog*>(ui.dialog()->content()) : nullptr;
    }
    // The texts of the dialog's labels, in order.
    QStringList dialogTexts() const {
        QStringList out;
        // Empty labels are left out so that a caption's value is the next entry, which lets tests
        // look at index at + 1. Without a payment dialog the list is empty.
        if (auto* d = payment())
            for (QLabel* l : d->findChildren<QLabel*>())
                if (!l->text().isEmpty()) out << l->text();
        return out;
    }
    // Pays with Click; the order's answer settles at once.
    void payWithClick() {
        // The dialog must already be open, so clickBuy() comes first. The order's answer is set
        // before the button is pressed because the press sends the request.
        ui.rig.service.reply("POST", orderRoute, devserver::Reply::json(200, Json{{"message", "To'landi"}}));
        payment()->choose(u"click"_s);
        QTest::mouseClick(payment()->buyButton(), Qt::LeftButton);
        ui.settle();
    }
};

}  // namespace smstarifftest

using namespace smstarifftest;

// Qt Test runs each private slot as a test, once per row where a slot of the same name with _data
// exists. The class is declared in a .cpp file, so its moc output is included at the end.
class SmsTariffSectionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The language is shared by the whole process; putting it back after every test keeps the
    // Russian one from changing the texts the others expect.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void thousands_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("grouped") << u"1500"_s << u"1 500"_s;
        QTest::newRow("leading zeros") << u"007"_s << u"7"_s;
        QTest::newRow("millions") << u"1234567"_s << u"1 234 567"_s;
        QTest::newRow("empty") << QString() << QString();
        // 24 digits do not fit in a qint64, whose largest value has 19, so the reading fails and
        // gives 0.
        QTest::newRow("too long reads 0") << u"123456789012345678901234"_s << u"0"_s;
    }
    // Each row is checked twice: on the formatting function alone, and on the field, which has to
    // regroup the pasted text itself.
    void thousands() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(thousandsFormat(typed), shown);
        TariffRig rig;
        // Pasted at once, as a too long number can only come.
        QApplication::clipboard()->setText(typed);
        rig.edit()->setFocus();
        QTest::keyClick(rig.edit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(rig.edit()->text(), shown);
        // The cursor has to end after the last digit even though grouping adds characters: 1500 is
        // four characters pasted, "1 500" is five, so the position is 5.
        QCOMPARE(rig.edit()->cursorPosition(), int(shown.size()));
    }

    // A number typed drops the package and fades the tiles; the cross brings them back unchosen.
    void typingSwitchesFromPackagesToANumber() {
        TariffRig rig;
        QCOMPARE(rig.section->tiles().size(), 2);
        QVERIFY(!rig.section->buyButton()->isEnabled());
        QTest::mouseClick(rig.section->tiles()[1], Qt::LeftButton);
        QCOMPARE(rig.section->selectedPackage(), std::optional<qint64>(3));
        QVERIFY(rig.section->tiles()[1]->isSelected());
        QVERIFY(rig.section->buyButton()->isEnabled());
        rig.type(u"5"_s);
        QCOMPARE(rig.section->selectedPackage(), std::nullopt);
        QVERIFY(!rig.section->tiles()[0]->isEnabled());
        // 5 is below the minimum of 10, yet the button is on: the minimum is checked when buying,
        // not while typing.
        QVERIFY(rig.section->buyButton()->isEnabled());
        QVERIFY(rig.section->clearAction()->isVisible());
        rig.section->clearAction()->trigger();
        QCOMPARE(rig.edit()->text(), QString());
        QCOMPARE(rig.section->selectedPackage(), std::nullopt);
        QVERIFY(rig.section->tiles()[0]->isEnabled());
        // With neither a package nor a count there is nothing to buy, so the button is off as it
        // was at the start.
        QVERIFY(!rig.section->buyButton()->isEnabled());
    }

    void tooFewRefusedWithoutARequest() {
        TariffRig rig;
        rig.type(u"9"_s);
        rig.clickBuy();
        // The count is refused locally, before any price is asked for. The toast list is compared
        // whole, so a second message would fail too.
        QCOMPARE(rig.ui.rig.service.count("POST", priceRoute), 0);
        QCOMPARE(rig.ui.toasts(), QStringList{u"Minimal SMS miqdori 10 ta bo'lishi kerak"_s});
        QVERIFY(!rig.payment());
    }

    // Exactly ten is priced; an answer without a package id orders with 0 and the count.
    void aCountIsPricedThenOrdered_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("price");
        QTest::addColumn<QString>("count");
        QTest::addColumn<qint64>("tariff");
        QTest::newRow("ten, no package") << u"10"_s << R"({"total_price":1500})"_ba << u"10"_s << qint64(0);
        QTest::newRow("1500 of a package")
            << u"1500"_s << R"({"tariff":{"id":3},"total_price":225000})"_ba << u"1 500"_s << qint64(3);
    }
    void aCountIsPricedThenOrdered() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, price);
        QFETCH(QString, count);
        QFETCH(qint64, tariff);
        TariffRig rig;
        rig.ui.rig.service.reply("POST", priceRoute, devserver::Reply::text(200, price, "application/json"));
        rig.type(typed);
        rig.clickBuy();
        const qint64 n = QString(typed).toLongLong();
        // The field shows "1 500" by now, but the number sent is the plain 1500. Comparing the
        // whole body also proves that nothing else is sent with it.
        QCOMPARE(rig.ui.rig.bodyOf("POST", priceRoute), (Json{{"selected_sms_count", n}}.dump()));
        QVERIFY(rig.payment());
        const QStringList texts = rig.dialogTexts();
        const qsizetype at = texts.indexOf(u"SMS soni:"_s);
        QVERIFY(at >= 0);
        QCOMPARE(texts.value(at + 1), count);
        QVERIFY(texts.contains(u"Narxi"_s));
        rig.payWithClick();
        const Json order = Json::parse(rig.ui.rig.bodyOf("POST", orderRoute));
        // The package id comes from the price answer: 3 when it names a tariff, 0 when it has only
        // a total.
        QVERIFY(order["sms_tariff_id"] == Json(tariff));
        QVERIFY(order["selected_sms_count"] == Json(n));
        QVERIFY(order["paysys"] == Json("click"));
    }

    // A package goes with no count; once paid the inputs are cleared and the balances reload.
    void aPackageIsOrderedWithoutACount() {
        TariffRig rig;
        QTest::mouseClick(rig.section->tiles()[1], Qt::LeftButton);
        rig.clickBuy();
        QCOMPARE(rig.ui.rig.service.count("POST", priceRoute), 0);
        const QStringList texts = rig.dialogTexts();
        const qsizetype at = texts.indexOf(u"Biznes"_s);
        QVERIFY(at >= 0);
        // The limit is shown ungrouped, "1000 SMS", while the price is grouped, "120 000 UZS".
        QCOMPARE(texts.value(at + 1), u"1000 SMS"_s);
        QVERIFY(texts.contains(u"120 000 UZS"_s));
        // The subscription is held to the end of the test so that the balance history has a
        // listener. The first load settles before the count is taken, so only a load after the
        // payment can raise it.
        Subscription watching = rig.ui.container().listen(balanceHistoryProvider, [] {});
        rig.ui.settle();
        const int balances = rig.ui.rig.service.count("GET", balanceRoute);
        rig.payWithClick();
        const Json order = Json::parse(rig.ui.rig.bodyOf("POST", orderRoute));
        QVERIFY(order["sms_tariff_id"] == Json(3));
        // For a package the count is null, not 0.
        QVERIFY(order["selected_sms_count"].is_null());
        QCOMPARE(rig.section->selectedPackage(), std::nullopt);
        QVERIFY(rig.ui.runUntil([&] { return rig.ui.rig.service.count("GET", balanceRoute) > balances; }));
    }

    void afterAPaidCountTheFieldIsEmpty() {
        TariffRig rig;
        rig.ui.rig.service.reply("POST", priceRoute, devserver::Reply::json(200, Json{{"total_price", 1500}}));
        rig.type(u"10"_s);
        rig.clickBuy();
        rig.payWithClick();
        QCOMPARE(rig.edit()->text(), QString());
        // The toast is the order answer's own message; other toasts may stand beside it, hence
        // contains().
        QCOMPARE(rig.ui.toasts().contains(u"To'landi"_s), true);
    }

    void refusedPriceKeepsTheInput() {
        TariffRig rig;
        rig.ui.rig.service.reply("POST", priceRoute, devserver::Reply::json(422, Json{{"message", "Narx topilmadi"}}));
        rig.type(u"20"_s);
        rig.clickBuy();
        QCOMPARE(rig.ui.toasts(), QStringList{u"Narx topilmadi"_s});
        QVERIFY(!rig.payment());
        // No dialog opened and nothing was bought, so the count stays for another try.
        QCOMPARE(rig.edit()->text(), u"20"_s);
    }

    void failedListRetriesAndKeepsBuyOff() {
        // Built by hand instead of with TariffRig, whose constructor always answers the list with
        // 200.
        settingstest::UiRig ui;
        ui.rig.service.reply("GET", tariffsRoute, devserver::Reply::json(500, Json{{"message", "Xato"}}));
        auto* section = ui.host.setContent(new SmsTariffSection(ui.container()));
        QVERIFY(ui.runUntil([&] { return section->errorView() != nullptr; }));
        QTest::keyClicks(section->countField()->edit(), u"100"_s);
        // 100 is a count that could be bought, so it is the failed list that holds the button off.
        QVERIFY(!section->buyButton()->isEnabled());
        ui.rig.service.reply("GET", tariffsRoute, devserver::Reply::json(200, Json{{"sms_tariffs", Json::array()}}));
        QTest::mouseClick(section->errorView()->retryButton(), Qt::LeftButton);
        // The typed count survives the retry, and a list that loads empty is enough to turn the
        // button on: buying by count needs no package.
        QVERIFY(ui.runUntil([&] { return section->buyButton()->isEnabled(); }));
        QVERIFY(section->tiles().isEmpty());
    }

    void russianTexts() {
        // Set before the rig is built, so the section is created in Russian rather than switched
        // to it.
        l10n::setLanguage(u"ru");
        TariffRig rig;
        QCOMPARE(rig.section->buyButton()->text(), u"Купить"_s);
        QCOMPARE(rig.section->tiles()[0]->limitText(), u"Лимит SMS: 100 SMS"_s);
        QCOMPARE(rig.section->tiles()[0]->priceText(), u"Цена: 15 000 UZS"_s);
        rig.type(u"5"_s);
        rig.clickBuy();
        QCOMPARE(rig.ui.toasts(), QStringList{u"Минимальное количество sms должно быть 10"_s});
    }
};

BEXLORA_TEST(SmsTariffSectionTest)
#include "sms_tariff_section_test.moc"

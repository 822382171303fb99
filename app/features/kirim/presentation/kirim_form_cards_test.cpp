#include "features/kirim/presentation/kirim_form_cards.h"

#include "core/state/spawn.h"
#include "features/kirim/presentation/kirim_form_test_support.h"
#include "features/kirim/presentation/supplier_dialogs.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/switch_toggle.h"
#include "shared/widgets/text_field.h"
#include "testkit/screens.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using kirim::KirimFormController;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

const QString cardsShop = u"api/mobile/shops/1"_s;

// The form over the demo shop and its four cards in a column, each redrawn on every change of
// the form, as the page does.
struct CardsFixture {
    explicit CardsFixture(KirimFormArgs args = {}, bool start = true) : window(rig, {340, 1000}) {
        form = KirimFormController::create(rig.container(), std::move(args));
        auto* column = new QWidget();
        auto* layout = new QVBoxLayout(column);
        supplier = new kirim::KirimSupplierCard(rig.container(), form, column);
        rate = new kirim::KirimRateCard(form, column);
        payment = new kirim::KirimPaymentCard(form, column);
        summary = new kirim::KirimSummaryCard(form, column);
        for (QWidget* w : {static_cast<QWidget*>(supplier), static_cast<QWidget*>(rate), static_cast<QWidget*>(payment),
                           static_cast<QWidget*>(summary)})
            layout->addWidget(w);
        layout->addStretch(1);
        window.setContent(column);
        QObject::connect(form.get(), &KirimFormController::changed, column, [this] { refresh(); });
        QObject::connect(summary, &kirim::KirimSummaryCard::submitRequested, column,
                         [this, column] { spawn(form->submit(), column); });
        if (start) {
            spawn(form->init(), column);
            rig.settle();
            rig.tc->settle();
        }
        refresh();
    }
    ~CardsFixture() { form->close(); }

    void refresh() {
        supplier->refresh();
        rate->refresh();
        const QList<kirim::KirimTotal> totals = form->totals();
        payment->refresh(totals);
        summary->refresh(totals);
    }
    int requests(QByteArrayView method, const QString& path) const {
        return int(rig.service.requests(method, path).size());
    }

    kirimformtest::Rig rig;
    kirimformtest::Window window;
    std::shared_ptr<KirimFormController> form;
    kirim::KirimSupplierCard* supplier = nullptr;
    kirim::KirimRateCard* rate = nullptr;
    kirim::KirimPaymentCard* payment = nullptr;
    kirim::KirimSummaryCard* summary = nullptr;
};

KirimFormArgs cardsTwoCurrencies() {
    return KirimFormArgs{.lines = {kirimformtest::productLine(11, u"Un"_s, u"3"_s, u"12000"_s, 1),
                                   kirimformtest::productLine(12, u"Kofe"_s, u"3"_s, u"2.5"_s, 2)}};
}

}  // namespace

class KirimFormCardsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // With only the service's own rate the card offers the editor; a rate out of range is
    // refused before any call, and 12 700 is saved and shown with its day and the note.
    void theRateIsSetInTheCard() {
        CardsFixture f(cardsTwoCurrencies());
        QVERIFY(f.form->usdRate() && f.form->usdRate()->isDefault);
        QVERIFY(f.rate->hintLabel()->isVisible());
        QVERIFY(!f.rate->editButton()->isVisible());
        QVERIFY(!f.rate->cancelButton()->isVisible());
        QLineEdit* input = f.rate->rateField()->edit();
        QCOMPARE(f.rate->rateField()->edit()->placeholderText(), u"12 700"_s);

        QTest::keyClicks(input, u"999"_s);
        QTest::keyClick(input, Qt::Key_Return);
        f.rig.settle();
        QCOMPARE(f.rate->rateField()->error(), u"Kurs noto'g'ri: 1 USD necha so'm?"_s);
        QCOMPARE(f.requests("POST", cardsShop + u"/currency-rates"_s), 0);

        // A letter stays as typed and is refused, never dropped to leave 12 700.
        input->clear();
        QTest::keyClicks(input, u"12 700x"_s);
        QCOMPARE(input->text(), u"12 700x"_s);
        QTest::keyClick(input, Qt::Key_Return);
        f.rig.settle();
        QCOMPARE(f.rate->rateField()->error(), u"Kurs noto'g'ri: 1 USD necha so'm?"_s);
        QCOMPARE(f.requests("POST", cardsShop + u"/currency-rates"_s), 0);

        input->clear();
        QTest::keyClicks(input, u"12 700"_s);
        f.rate->saveButton()->click();
        QVERIFY(f.rate->saveButton()->isBusy());
        f.rig.settle();
        f.rig.tc->settle();
        QCOMPARE(f.requests("POST", cardsShop + u"/currency-rates"_s), 1);
        QCOMPARE(f.form->fxRate(), std::optional<double>(12700));
        QVERIFY(f.rate->rateLabel()->isVisible());
        QCOMPARE(f.rate->rateLabel()->text(), u"1 USD = 12 700 so\u2018m"_s);
        QVERIFY(f.rate->sinceLabel()->text().endsWith(u" dan"_s));
        QVERIFY(f.rate->noteLabel()->isVisible());
        QVERIFY(!f.rate->rateField()->isVisible());

        // "O'zgartirish" opens the editor on the rate, focused; "Bekor qilish" closes it.
        f.rate->editButton()->click();
        QVERIFY(f.rate->rateField()->isVisible());
        QCOMPARE(input->text(), u"12700"_s);
        QVERIFY(input->hasFocus());
        QVERIFY(!f.rate->hintLabel()->isVisible());
        f.rate->cancelButton()->click();
        QVERIFY(!f.rate->rateField()->isVisible());
        QVERIFY(!f.form->editingRate());
    }

    // Five chips in their order; "nasiya" hides the paid fields and says the whole amount is
    // owed; back on "naqd" each currency of the totals has its field again, with what was typed.
    void thePaymentCardFollowsTheMethod() {
        CardsFixture f(cardsTwoCurrencies());
        QStringList labels;
        for (AppButton* chip : f.payment->chips()) labels << chip->text();
        QCOMPARE(labels, (QStringList{u"Nasiya"_s, u"Naqd"_s, u"Karta"_s, u"Terminal"_s, u"Bank hisob"_s}));
        QCOMPARE(f.payment->title(), u"To'lov usuli"_s);
        QVERIFY(f.payment->chips().at(1)->isChecked());
        QList<TextField*> fields = f.payment->shownPaidFields();
        QCOMPARE(fields.size(), 2);
        QVERIFY(fields[0]->isVisible());
        QVERIFY(overlaytest::labelTexts(fields[0]).contains(u"To'langan summa (UZS)"_s));
        QStringList texts = overlaytest::labelTexts(fields[1]);
        QVERIFY2(texts.contains(u"Bo'sh — to'liq to'langan. Jami: 7.5"_s), qPrintable(texts.join(u" | ")));

        QTest::keyClicks(fields[0]->edit(), u"10 000"_s);
        QCOMPARE(f.form->paidAmounts()->size(), 1);
        f.payment->chips().at(0)->click();
        QCOMPARE(f.form->paymentMethod(), u"nasiya"_s);
        QVERIFY(f.payment->creditNote()->isVisible());
        QVERIFY(!fields[0]->isVisible());
        QVERIFY(!f.form->paidAmounts());
        f.payment->chips().at(1)->click();
        QVERIFY(!f.payment->creditNote()->isVisible());
        QCOMPARE(f.payment->shownPaidFields(), fields);
        QCOMPARE(fields[0]->edit()->text(), u"10 000"_s);
        // The chosen chip stays chosen when it is clicked again.
        f.payment->chips().at(1)->click();
        QVERIFY(f.payment->chips().at(1)->isChecked());
        QCOMPARE(f.form->paymentMethod(), u"naqd"_s);
    }

    // A receipt that settles an order can choose nothing: the note says how it was settled.
    void anOrderSettlementOnlyTells() {
        ScanResult scan;
        scan.orderSettlement = u"nasiya"_s;
        scan.supplierName = u"Baraka Savdo"_s;
        CardsFixture f(KirimFormArgs{.scan = scan, .source = u"qr_import"_s}, false);
        QCOMPARE(f.payment->title(), u"To'lov"_s);
        QVERIFY(f.payment->settlementNote()->isVisible());
        QVERIFY(overlaytest::labelTexts(f.payment->settlementNote()).first().startsWith(u"Buyurtma nasiyaga berilgan"));
        for (AppButton* chip : f.payment->chips()) QVERIFY(!chip->isVisible());
    }

    // Without lines the total is 0 and neither button works; with lines each currency's total
    // shows with its code, and a refused posting shows why under them.
    void theSummaryShowsTotalsAndTheError() {
        {
            CardsFixture f;
            QCOMPARE(f.summary->totalTexts(), QStringList{u"0"_s});
            QVERIFY(!f.summary->submitButton()->isEnabled());
            QVERIFY(!f.summary->draftButton()->isEnabled());
            QVERIFY(!f.summary->errorLabel()->isVisible());
        }
        CardsFixture f(cardsTwoCurrencies());
        QCOMPARE(f.summary->totalTexts(), (QStringList{u"36 000 UZS"_s, u"7.50 USD"_s}));
        QVERIFY(f.summary->submitButton()->isEnabled());
        QVERIFY(f.summary->draftButton()->isEnabled());
        f.summary->submitButton()->click();
        f.rig.settle();
        QVERIFY(f.summary->errorLabel()->isVisible());
        QCOMPARE(f.summary->errorLabel()->text(), u"Ta'minotchini kiriting"_s);
        l10n::setLanguage(u"ru");
        QCOMPARE(f.summary->submitButton()->text(), u"Оприходовать"_s);
        QCOMPARE(f.summary->draftButton()->text(), u"Сохранить как черновик"_s);
    }

    // A supplier picked in the picker fills both fields and shows its balances, each in its
    // colour (a new theme's too), after exactly one lookup at once and none later; a changed
    // letter of its name lets it go, and typing the name back does not bring it back.
    void aPickedSupplierShowsItsBalances() {
        CardsFixture f;
        f.supplier->pickButton()->click();
        f.rig.settle();
        f.rig.tc->advance(400);
        f.rig.settle();
        auto* picker = qobject_cast<KirimSupplierPicker*>(f.window.host->topDialog()->content());
        QVERIFY(picker);
        QVERIFY(f.rig.tc->runUntil([picker] { return picker->suppliers().has_value(); }));
        int baraka = -1;
        for (int i = 0; i < picker->suppliers()->size(); ++i)
            if (picker->suppliers()->at(i).name == u"Baraka Savdo") baraka = i;
        QVERIFY(baraka >= 0);
        const QString lookup = cardsShop + u"/supplier-invite-requests/lookup"_s;
        picker->choose(baraka);
        f.rig.settle();
        f.rig.tc->settle();
        QCOMPARE(f.supplier->nameField()->edit()->text(), u"Baraka Savdo"_s);
        QCOMPARE(f.supplier->phoneField()->edit()->text(), u"90 111 22 33"_s);
        QCOMPARE(f.requests("GET", lookup), 1);
        f.rig.tc->advance(1000);
        f.rig.settle();
        QCOMPARE(f.requests("GET", lookup), 1);
        QVERIFY(f.supplier->supplierNote()->isVisible());
        QStringList balances;
        for (QLabel* l : f.supplier->balanceLabels()) balances << l->text();
        QCOMPARE(balances, (QStringList{u"Balans: -1 250 000 UZS"_s, u"Balans: -300 USD"_s}));
        QCOMPARE(f.supplier->balanceLabels().first()->palette().color(QPalette::WindowText), AppColors::errorColor());
        QVERIFY(!f.supplier->inviteButton()->isVisible());
        // A theme switch gives them its colours once the switch is over.
        AppTheme::apply(Brightness::Dark);
        QCoreApplication::processEvents();
        QCOMPARE(f.supplier->balanceLabels().size(), 2);
        QCOMPARE(f.supplier->balanceLabels().first()->palette().color(QPalette::WindowText), AppColors::errorColor());
        AppTheme::apply(Brightness::Light);
        QCoreApplication::processEvents();

        QLineEdit* name = f.supplier->nameField()->edit();
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Backspace);
        QVERIFY(!f.supplier->supplierNote()->isVisible());
        QTest::keyClick(name, 'o');
        QCOMPARE(name->text(), u"Baraka Savdo"_s);
        QVERIFY(!f.supplier->supplierNote()->isVisible());
    }

    // In a revision the picker, both fields and the opening-stock switch are locked; opening
    // stock shows only the switch and its note.
    void aRevisionLocksTheSupplier() {
        {
            CardsFixture f(KirimFormArgs{.lines = cardsTwoCurrencies().lines, .revisionGroupId = 7});
            QVERIFY(!f.supplier->pickButton()->isEnabled());
            QVERIFY(!f.supplier->nameField()->edit()->isEnabled());
            QVERIFY(!f.supplier->phoneField()->edit()->isEnabled());
            QVERIFY(!f.supplier->openingStockSwitch()->isVisible());
        }
        CardsFixture f(cardsTwoCurrencies());
        QVERIFY(f.supplier->openingStockSwitch()->isVisible());
        f.supplier->openingStockSwitch()->toggle()->click();
        QVERIFY(f.form->openingStock());
        QVERIFY(f.supplier->openingStockNote()->isVisible());
        QVERIFY(!f.supplier->nameField()->isVisible());
        QVERIFY(!f.supplier->pickButton()->isVisible());
        // A click on the row's text toggles it back.
        QTest::mouseClick(f.supplier->openingStockSwitch()->titleLabel(), Qt::LeftButton);
        QVERIFY(!f.form->openingStock());
        QVERIFY(f.supplier->nameField()->isVisible());
    }
};

BEXLORA_TEST(KirimFormCardsTest)
#include "kirim_form_cards_test.moc"

// A receipt whose answer is lost on its way back may be recorded already. The form keeps what
// went out locked, and the next press sends the same receipt with the same key, which the service
// answers with the first record: an edit can never ride on the old key and be dropped.
#include "features/kirim/presentation/kirim_form_cards.h"
#include "features/kirim/presentation/kirim_form_page.h"
#include "features/kirim/presentation/kirim_form_test_support.h"
#include "features/kirim/presentation/kirim_line_row.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/switch_toggle.h"
#include "shared/widgets/text_field.h"
#include "testkit/screens.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using kirim::KirimFormPage;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// Shop 1's path written out once, so the route whose answer is lost and the route whose requests
// are counted are the same.
const QString groupsPath = u"api/mobile/shops/1/supplier-delivery-groups"_s;

// One open form per data row: a single line, quantity 3 at cost 12000, payment method "naqd". A
// row's lost answer and counts therefore never reach the next row.
struct LostFixture {
    LostFixture() : window(rig) {
        // A product of the demo shop in sums, as the warehouse hands it over.
        std::optional<KirimProduct> product;
        const QList<KirimProduct> products = rig.run(rig.repository().products(QString(), 1, 60))->data();
        // Keeps the first match, since a set product turns the condition off for the rest. A
        // missing price counts as 0 and is passed over.
        for (const KirimProduct& p : products)
            if (!product && p.currencyId == 1 && p.price.value_or(0) > 0) product = p;
        KirimLine line = KirimLine::fromProduct(*product);
        line.quantity = u"3"_s;
        line.cost = u"12000"_s;
        KirimFormArgs args{.lines = {line}, .paymentMethod = u"naqd"_s};
        page = window.setContent(new KirimFormPage(rig.container(), std::move(args)));
        settle();
    }
    // Runs the rig's settle and then that of its tc. It has to follow each press and clock step
    // before the page or the requests are read.
    void settle() {
        rig.settle();
        rig.tc->settle();
    }
    kirim::KirimFormController& form() { return *page->form(); }
    // Goes from the controller's first line to its widget by lineKey at each call, so a caller
    // gets the row the page holds now and not one remembered from earlier.
    KirimLineRow* row() { return page->rowFor(form().lines().at(0)->lineKey); }
    // Counts through the repository and not from the page, so a receipt shows up here even when
    // the form never got its answer.
    qsizetype receipts() { return rig.run(rig.repository().invoices(1))->data().size(); }

    // Declared before the window because the window is built from it; members go in reverse order,
    // so the window is also destroyed first.
    kirimformtest::Rig rig;
    kirimformtest::Window window;
    KirimFormPage* page = nullptr;
};

// The control of one thing the body carries.
using Control = std::function<QWidget*(LostFixture&)>;

}  // namespace

// Qt Test stores column values in QVariant, so the type must be known to the meta-type system for
// addColumn() and QFETCH. The macro has to stand at global scope.
Q_DECLARE_METATYPE(Control)

class KirimLostPostingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // Each row holds a function and not a widget: no fixture exists while the table is built, and
    // the test looks the control up twice, before and after the lost answer.
    void whatWentOutStaysUntilItIsAnswered_data() {
        QTest::addColumn<Control>("control");
        QTest::newRow("paid amount") << Control(
            [](LostFixture& f) -> QWidget* { return f.page->paymentCard()->paidField(1)->edit(); });
        QTest::newRow("supplier name") << Control(
            [](LostFixture& f) -> QWidget* { return f.page->supplierCard()->nameField()->edit(); });
        QTest::newRow("supplier phone") << Control(
            [](LostFixture& f) -> QWidget* { return f.page->supplierCard()->phoneField()->edit(); });
        QTest::newRow("supplier picker") << Control(
            [](LostFixture& f) -> QWidget* { return f.page->supplierCard()->pickButton(); });
        QTest::newRow("opening stock") << Control(
            [](LostFixture& f) -> QWidget* { return f.page->supplierCard()->openingStockSwitch()->toggle(); });
        QTest::newRow("payment method") << Control(
            [](LostFixture& f) -> QWidget* { return f.page->paymentCard()->chips().at(0); });
        QTest::newRow("a line's quantity")
            << Control([](LostFixture& f) -> QWidget* { return f.row()->quantityField(); });
        QTest::newRow("a line's cost") << Control([](LostFixture& f) -> QWidget* { return f.row()->costField(); });
        QTest::newRow("a line's sale price")
            << Control([](LostFixture& f) -> QWidget* { return f.row()->saleField(); });
        QTest::newRow("a line's currency")
            << Control([](LostFixture& f) -> QWidget* { return f.row()->currencySelect(); });
        QTest::newRow("a line's product") << Control([](LostFixture& f) -> QWidget* { return f.row()->replaceLink(); });
        QTest::newRow("removing a line") << Control([](LostFixture& f) -> QWidget* { return f.row()->removeButton(); });
        QTest::newRow("a new empty line")
            << Control([](LostFixture& f) -> QWidget* { return f.page->emptyLineButton(); });
        QTest::newRow("a product added") << Control(
            [](LostFixture& f) -> QWidget* { return f.page->addProductButton(); });
        // A draft of goods that may have been received could be received again.
        QTest::newRow("saving a draft") << Control(
            [](LostFixture& f) -> QWidget* { return f.page->summaryCard()->draftButton(); });
    }
    // Fills in the form, loses the answer to the first press, then presses again. The control of
    // the row must be usable before, locked in between, and unable to change what the second press
    // sends.
    void whatWentOutStaysUntilItIsAnswered() {
        QFETCH(Control, control);
        LostFixture f;
        ManualClock& clock = f.rig.tc->clock();
        kirimformtest::typeSlowly(clock, f.page->supplierCard()->nameField()->edit(), u"Yangi"_s);
        kirimformtest::typeSlowly(clock, f.page->supplierCard()->phoneField()->edit(), u"935550011"_s);
        // Moves the manual clock on and settles, so that work the supplier fields put off for up
        // to this long is done before the amount is typed.
        clock.advance(450);
        f.settle();
        kirimformtest::typeSlowly(clock, f.page->paymentCard()->paidField(1)->edit(), u"10000"_s);
        QWidget* shown = control(f);
        // Without this check a control that was never usable would pass the locked check further
        // down.
        QVERIFY(shown && shown->isEnabled() && shown->isVisible());
        // The shop may hold receipts already, so the test compares differences and not totals.
        const qsizetype before = f.receipts();

        f.rig.service.loseAnswers("POST", groupsPath);
        f.page->summaryCard()->submitButton()->click();
        f.settle();
        // The service did record the receipt: only the answer was lost, not the request.
        QCOMPARE(f.receipts(), before + 1);
        QCOMPARE(f.page->summaryCard()->errorLabel()->text(),
                 u"Server javobi kelmadi: kirim saqlangan bo'lishi mumkin. «Kirim qilish» xuddi shu kirimni o'sha "
                 u"kalit bilan qayta yuboradi — u ikki marta yozilmaydi. Javob kelguncha maydonlar qulflangan."_s);
        // The one control that has to stay usable, as the second press is what brings the answer.
        QVERIFY(f.page->summaryCard()->submitButton()->isEnabled());
        // Looked up again in case the page replaced the widget. Hidden counts as locked just as
        // disabled does.
        QWidget* locked = control(f);
        QVERIFY(!locked->isVisible() || !locked->isEnabled());
        // Tries to edit all the same. A 7 that got into the paid amount, for example, would make
        // the second body differ from the first and fail the comparison below.
        if (auto* edit = qobject_cast<QLineEdit*>(locked); edit && edit->isVisible())
            kirimformtest::typeSlowly(clock, edit, u"7"_s);

        f.page->summaryCard()->submitButton()->click();
        f.settle();
        const QList<testkit::Request> sent = f.rig.service.requests("POST", groupsPath);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].body, sent[0].body);
        // Two bodies that both lack the paid amount would also be equal, so the typed 10000 is
        // checked by itself.
        QCOMPARE(QString::fromStdString(sent[0].json()["paid_amounts"].dump()),
                 uR"([{"currency_id":1,"amount":"10000"}])"_s);
        // Exactly one toast after two presses: the unanswered one must not announce success.
        QCOMPARE(f.window.toasts(), QStringList{u"Yetkazib berish qabul qilindi"_s});
        // Two requests went out, yet the count is still one above the start.
        QCOMPARE(f.receipts(), before + 1);
    }
};

BEXLORA_TEST(KirimLostPostingTest)
#include "kirim_lost_posting_test.moc"

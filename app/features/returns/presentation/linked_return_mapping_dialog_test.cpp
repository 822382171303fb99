/*
 * Runs the mapping dialog in a real window with an overlay host and checks the body it returns,
 * its errors and its texts. The fixture starts the dialog's coroutine and keeps its result, while
 * the tests fill fields through the dialog's accessors and submit by click, by Enter or directly.
 * Each action that opens, closes or retranslates is followed by settle(), so that pending events
 * and the coroutine have run before the check.
 */
#include "features/returns/presentation/linked_return_mapping_dialog.h"

#include "core/state/spawn.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/screens.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

using MappingOutcome = std::shared_ptr<std::optional<std::optional<Json>>>;

// The outer optional stays empty while the dialog is open; the inner one is empty when it closed
// without a body. The coroutine shares ownership of the target, so it can still write if the
// fixture lets go first.
QCoro::Task<void> mappingKeep(QCoro::Task<std::optional<Json>> task, MappingOutcome out) {
    *out = co_await std::move(task);
}

// Two proposal lines (the second damaged) of a customer return, and the viewing shop's two sales.
Json mappingRequest() {
    Json items = Json::array();
    // Has no condition, so the body must fall back to sellable.
    items.push_back(Json{{"source_item_id", 701},
                         {"product_name", "Olma"},
                         {"quantity", "2"},
                         {"base_quantity", "24"},
                         {"unit_name", "quti"},
                         {"base_unit_name", "dona"}});
    items.push_back(
        Json{{"source_item_id", 702}, {"product_name", "Nok"}, {"quantity", "1"}, {"condition", "damaged"}});
    Json sources = Json::array();
    sources.push_back(Json{{"id", 5},
                           {"number", "SAL-5"},
                           {"items", Json::array({Json{{"id", 51},
                                                       {"product_name", "Olma qizil"},
                                                       {"remaining_base_quantity", "36.000"},
                                                       {"unit_name", "quti"},
                                                       {"base_unit_name", "dona"}}})}});
    // Leaves out the number, the product and the unit names to bring out the fallbacks, and gives
    // the remaining quantity as a number where the first source gives a text.
    sources.push_back(Json{{"id", 9}, {"items", Json::array({Json{{"id", 91}, {"remaining_base_quantity", 4}}})}});
    return Json{{"snapshot", {{"kind", "customer_return"}, {"reason", "Sifatsiz"}, {"items", items}}},
                {"counterpart_sources", sources}};
}

struct MappingFixture {
    widgettest::HostFixture screen{QSize(1280, 800)};
    MappingOutcome outcome = std::make_shared<std::optional<std::optional<Json>>>();

    // A dialog left open is dismissed, so that its waiter ends before the window goes.
    ~MappingFixture() {
        for (OverlayDialog* d : screen.host->dialogs()) d->dismiss();
        testkit::settle();
    }

    // After settle() the coroutine is waiting on the dialog's result and the dialog is on top.
    // Gives null when another kind of dialog, or none, is there.
    LinkedReturnMappingDialog* open(const Json& request) {
        spawn(mappingKeep(showLinkedReturnMappingDialog(screen.window.get(), request), outcome), screen.window.get());
        testkit::settle();
        OverlayDialog* top = screen.host->topDialog();
        return top ? qobject_cast<LinkedReturnMappingDialog*>(top->content()) : nullptr;
    }
    // An option of -1 leaves the line without a source.
    void fill(LinkedReturnMappingDialog* d, int line, int option, const QString& quantity) {
        if (option >= 0) d->choose(line, option);
        d->quantityField(line)->edit()->setText(quantity);
    }
    bool closed() const { return outcome->has_value(); }
    // closed() must come first, as the outer optional may not be read while empty. An empty text
    // therefore means either still open or cancelled.
    QString sent() const { return closed() && **outcome ? QString::fromStdString((**outcome)->dump()) : QString(); }
};

}  // namespace

class LinkedReturnMappingDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The language is shared by the whole process, and one test switches it to Russian; the other
    // expected texts are Uzbek.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Each line keeps its own unit and condition; the kind is the viewing shop's side, and a
    // quantity typed with spaces goes trimmed.
    void theBodyCarriesEachLinesChoices() {
        MappingFixture f;
        LinkedReturnMappingDialog* d = f.open(mappingRequest());
        QVERIFY(d);
        QCOMPARE(d->optionCount(), 2);
        QCOMPARE(d->optionText(0), u"#SAL-5 · Olma qizil"_s);
        QCOMPARE(d->optionText(1), u"#9 · —"_s);
        // No source is chosen yet, so the unit has no name.
        QCOMPARE(d->unitBox(0)->itemText(1), u"Asosiy birlik: —"_s);
        f.fill(d, 0, 0, u" 1.5 "_s);
        QCOMPARE(d->remainingLabel(0)->text(), u"Qaytarish mumkin (asosiy birlik): 36 dona"_s);
        QCOMPARE(d->unitBox(0)->itemText(0), u"Asl birlik: quti"_s);
        QCOMPARE(d->unitBox(0)->itemText(1), u"Asosiy birlik: dona"_s);
        f.fill(d, 1, 1, u"1"_s);
        QCOMPARE(d->remainingLabel(1)->text(), u"Qaytarish mumkin (asosiy birlik): 4 —"_s);
        d->unitBox(1)->setCurrentIndex(1);
        QTest::mouseClick(d->previewButton(), Qt::LeftButton);
        testkit::settle();
        // The whole dump is compared, so the order of the keys counts too. The lines went to
        // different sources, hence two documents with one item each, and both carry the proposal's
        // reason.
        QCOMPARE(f.sent(),
                 uR"({"documents":[)"
                 uR"({"kind":"supplier_return","source_id":5,"reason":"Sifatsiz","items":[)"
                 uR"({"source_item_id":51,"proposal_source_item_id":701,"quantity":"1.5",)"
                 uR"("unit_mode":"original","condition":"sellable"}]},)"
                 uR"({"kind":"supplier_return","source_id":9,"reason":"Sifatsiz","items":[)"
                 uR"({"source_item_id":91,"proposal_source_item_id":702,"quantity":"1",)"
                 uR"("unit_mode":"base","condition":"damaged"}]}]})"_s);
    }

    // A missing choice or a quantity the rule refuses keeps the dialog open, each with its text.
    void aBadFieldBlocksTheResult_data() {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("sourceError");
        QTest::addColumn<QString>("quantityError");
        const QString invalid = u"Musbat miqdor kiriting (6 tagacha kasr xona)"_s;
        QTest::newRow("no source") << -1 << u"1"_s << u"Sababni kiriting"_s << QString();
        QTest::newRow("zero") << 0 << u"0"_s << QString() << invalid;
        QTest::newRow("comma") << 0 << u"1,5"_s << QString() << invalid;
        QTest::newRow("seven places") << 0 << u"1.1234567"_s << QString() << invalid;
        QTest::newRow("empty") << 0 << QString() << QString() << invalid;
    }
    void aBadFieldBlocksTheResult() {
        QFETCH(int, option);
        QFETCH(QString, quantity);
        QFETCH(QString, sourceError);
        QFETCH(QString, quantityError);
        MappingFixture f;
        LinkedReturnMappingDialog* d = f.open(mappingRequest());
        f.fill(d, 0, option, quantity);
        f.fill(d, 1, 1, u"1"_s);
        // Enter in a quantity asks for the result as the button does.
        QTest::keyClick(d->quantityField(1)->edit(), Qt::Key_Return);
        testkit::settle();
        QVERIFY(!f.closed());
        QCOMPARE(d->sourceError(0), sourceError);
        QCOMPARE(d->quantityError(0), quantityError);
        QCOMPARE(d->sourceError(1), QString());
        QCOMPARE(d->quantityError(1), QString());
        // Once mended, it goes.
        f.fill(d, 0, 0, u"0.000001"_s);
        // Choosing a source takes its error away at once, before the next submit.
        QCOMPARE(d->sourceError(0), QString());
        QTest::mouseClick(d->previewButton(), Qt::LeftButton);
        testkit::settle();
        // One in the sixth place is the smallest quantity accepted, and it arrives exactly as
        // typed.
        QVERIFY(f.sent().contains(u"\"quantity\":\"0.000001\""_s));
    }

    // A source whose id came as text cannot be grouped: nothing is returned.
    void aSourceIdAsTextReturnsNothing() {
        MappingFixture f;
        Json request = mappingRequest();
        // Only the type changes, from 5 to "5"; the option looks the same in the list.
        request["counterpart_sources"][0]["id"] = "5";
        LinkedReturnMappingDialog* d = f.open(request);
        f.fill(d, 0, 0, u"1"_s);
        f.fill(d, 1, 1, u"1"_s);
        d->submit();
        testkit::settle();
        QVERIFY(!f.closed());
        // Both lines pass the field checks, so the refusal comes from the grouping and shows in
        // the dialog's common error, not at a field.
        QCOMPARE(d->buildError(), u"Every proposal line needs a source and quantity"_s);
    }

    // With nothing to map onto only cancelling works.
    void withoutSourcesOnlyCancelWorks() {
        MappingFixture f;
        Json request = mappingRequest();
        request.erase("counterpart_sources");
        LinkedReturnMappingDialog* d = f.open(request);
        QVERIFY(d->emptyLabel()->isVisible());
        QCOMPARE(d->emptyLabel()->text(), u"Hujjatlar topilmadi"_s);
        QVERIFY(!d->previewButton()->isEnabled());
        // Called directly to get past the disabled button and reach the check in submit() itself.
        d->submit();
        testkit::settle();
        QVERIFY(!f.closed());
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        testkit::settle();
        QVERIFY(f.closed());
        // The coroutine has finished, and what it returned is none.
        QVERIFY(!f.outcome->value());
    }

    void theTextsFollowTheLanguage() {
        MappingFixture f;
        LinkedReturnMappingDialog* d = f.open(mappingRequest());
        // Submitting the untouched form puts errors on show, so the switch of language has to
        // renew them as well as the fixed texts.
        d->submit();
        l10n::setLanguage(u"ru");
        testkit::settle();
        QCOMPARE(d->sourceError(0), u"Укажите причину"_s);
        QCOMPARE(d->previewButton()->text(), u"Проверить расчёт"_s);
        QCOMPARE(d->unitBox(0)->itemText(0), u"Исходная единица: —"_s);
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in this source file and
// not in a header.
BEXLORA_TEST(LinkedReturnMappingDialogTest)
#include "linked_return_mapping_dialog_test.moc"

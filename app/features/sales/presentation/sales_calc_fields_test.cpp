#include "features/sales/presentation/sales_calc_fields.h"

#include "shared/widgets/widget_test_support.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;
using sales::ProductNameField;
using sales::ShopProduct;

namespace {

using FieldsAnswer = testkit::Gate<QList<ShopProduct>>;

QCoro::Task<QList<ShopProduct>> fieldsAnswerWhenOpened(FieldsAnswer gate) { co_return co_await gate.wait(); }

// A suggestions function whose answers the test gives, one per call, in any order.
struct FieldsSuggestions {
    QStringList asked;
    QList<FieldsAnswer> answers;

    ProductNameField::Suggestions function() {
        return [this](QString text) {
            asked.append(text);
            answers.append(FieldsAnswer());
            return fieldsAnswerWhenOpened(answers.last());
        };
    }
};

ShopProduct fieldsProduct(qint64 id, QString name, std::optional<double> price = std::nullopt,
                          std::optional<QString> lastExpression = std::nullopt, std::optional<double> lastResult = {}) {
    ShopProduct p;
    p.id = id;
    p.name = std::move(name);
    p.price = price;
    p.lastExpression = std::move(lastExpression);
    p.lastResult = lastResult;
    return p;
}

QList<ShopProduct> fieldsProducts(int count) {
    QList<ShopProduct> list;
    for (int i = 1; i <= count; ++i) list.append(fieldsProduct(i, u"Olma "_s + QString::number(i), 1000.0 * i));
    return list;
}

// A name field focused on a window, over the test's suggestions.
struct NameFieldRig {
    widgettest::HostFixture host;
    FieldsSuggestions suggestions;
    ProductNameField* field = nullptr;

    NameFieldRig() {
        field = host.setContent(new ProductNameField);
        field->setSuggestions(suggestions.function());
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
    }
    // Answers left open would hold their coroutines for ever.
    ~NameFieldRig() {
        for (FieldsAnswer& answer : suggestions.answers)
            if (!answer.isOpen()) answer.open({});
    }
    // Types text and answers it with options.
    void typeAndAnswer(const QString& text, const QList<ShopProduct>& options) {
        QTest::keyClicks(field, text);
        answers().last().open(options);
    }
    QList<FieldsAnswer>& answers() { return suggestions.answers; }
};

}  // namespace

class SalesCalcFieldsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // Only digits, operators, the point, the comma and the blank get into an expression field,
    // typed or pasted; the cursor stays after what was put in.
    void theExpressionFilterKeepsOnlyArithmetic_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("times sign") << u"12000×3"_s << u"12000×3"_s;
        QTest::newRow("blank, comma and division sign") << u"5 000,5÷2"_s << u"5 000,5÷2"_s;
        QTest::newRow("all operators") << u"1+2-3*4/5.6"_s << u"1+2-3*4/5.6"_s;
        QTest::newRow("letters dropped") << u"12a00kg*3x="_s << u"1200*3"_s;
        QTest::newRow("only letters") << u"abc"_s << QString();
    }
    void theExpressionFilterKeepsOnlyArithmetic() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QLineEdit typedInto;
        typedInto.setValidator(sales::exprFormatter());
        QTest::keyClicks(&typedInto, typed);
        QCOMPARE(typedInto.text(), shown);

        QLineEdit pastedInto;
        pastedInto.setValidator(sales::exprFormatter());
        pastedInto.setText(u"7+"_s);
        pastedInto.setCursorPosition(1);
        pastedInto.insert(typed);
        QCOMPARE(pastedInto.text(), u'7' + shown + u'+');
        QCOMPARE(pastedInto.cursorPosition(), 1 + shown.size());
        QCOMPARE(sales::ExprFormatter::filtered(typed), shown);
    }

    // In an expression field a letter typed over a selection is ignored: the selection stays,
    // and nothing changes; a digit replaces it as usual.
    void aLetterOverASelectionChangesNothing() {
        sales::ExpressionField field;
        field.setText(u"12000*3"_s);
        field.selectAll();
        QSignalSpy edited(&field, &QLineEdit::textEdited);
        QTest::keyClick(&field, Qt::Key_Z);
        QCOMPARE(field.text(), u"12000*3"_s);
        QCOMPARE(field.selectedText(), u"12000*3"_s);
        QCOMPARE(edited.size(), 0);
        QTest::keyClick(&field, Qt::Key_5);
        QCOMPARE(field.text(), u"5"_s);
        QCOMPARE(edited.size(), 1);
    }

    // An option's second line and trailing amount show only what the product has.
    void optionTextsShowWhatTheProductHas_data() {
        QTest::addColumn<ShopProduct>("product");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("trailing");
        QTest::newRow("last line and price")
            << fieldsProduct(1, u"Olma"_s, 12000, u"12000*3"_s, 36000) << u"12000*3 = 36 000.00"_s << u"12 000.00"_s;
        QTest::newRow("price only") << fieldsProduct(2, u"Non"_s, 3500) << QString() << u"3 500.00"_s;
        QTest::newRow("last line only") << fieldsProduct(3, u"Tuz"_s, std::nullopt, u"2*1500"_s, 3000)
                                        << u"2*1500 = 3 000.00"_s << QString();
        QTest::newRow("blank last line, no price")
            << fieldsProduct(4, u"Choy"_s, std::nullopt, u"  "_s) << QString() << QString();
    }
    void optionTextsShowWhatTheProductHas() {
        QFETCH(ShopProduct, product);
        QFETCH(QString, subtitle);
        QFETCH(QString, trailing);
        QCOMPARE(sales::productOptionSubtitle(product).value_or(QString()), subtitle);
        QCOMPARE(sales::productOptionSubtitle(product).has_value(), !subtitle.isEmpty());
        QCOMPARE(sales::productOptionTrailing(product).value_or(QString()), trailing);
        QCOMPARE(sales::productOptionTrailing(product).has_value(), !trailing.isEmpty());
    }

    // Each edit is reported and asks with the text as typed; a blank text asks nothing and
    // closes the list; a text set by the program is no edit.
    void editsAskForSuggestionsUnlessBlank() {
        NameFieldRig rig;
        QSignalSpy edited(rig.field, &ProductNameField::edited);
        rig.typeAndAnswer(u"Ol"_s, fieldsProducts(2));
        QCOMPARE(rig.suggestions.asked, (QStringList{u"O"_s, u"Ol"_s}));
        QCOMPARE(edited.size(), 2);
        QVERIFY(rig.field->suggestionsOpen());

        rig.field->clear();
        QTest::keyClicks(rig.field, u"  "_s);
        QCOMPARE(rig.suggestions.asked.size(), 2);
        QVERIFY(!rig.field->suggestionsOpen());
        QCOMPARE(edited.size(), 4);

        rig.field->setText(u"Non"_s);
        QCOMPARE(edited.size(), 4);
        QCOMPARE(rig.suggestions.asked.size(), 2);
    }

    // Only the answer to the latest text is shown: an earlier one arriving late is dropped.
    void aStaleAnswerIsDropped() {
        NameFieldRig rig;
        QTest::keyClicks(rig.field, u"Ch"_s);
        QCOMPARE(rig.answers().size(), 2);
        rig.answers()[1].open({fieldsProduct(2, u"Choy"_s)});
        rig.answers()[0].open(fieldsProducts(3));
        QCOMPARE(rig.field->shownSuggestions(), (QList<ShopProduct>{fieldsProduct(2, u"Choy"_s)}));

        // Nor one that arrives after the text went blank.
        QTest::keyClick(rig.field, Qt::Key_Backspace);
        QTest::keyClick(rig.field, Qt::Key_Backspace);
        QVERIFY(!rig.field->suggestionsOpen());
        rig.answers()[2].open(fieldsProducts(3));
        QVERIFY(!rig.field->suggestionsOpen());
    }

    // The arrow keys move the highlight round the list; Enter picks the highlighted option,
    // puts its name in the field, then reports the submit; Escape only closes the list.
    void theKeyboardPicksAnOption() {
        NameFieldRig rig;
        QSignalSpy picked(rig.field, &ProductNameField::productSelected);
        QSignalSpy submitted(rig.field, &ProductNameField::submitted);
        QSignalSpy edited(rig.field, &ProductNameField::edited);
        QList<QString> order;
        connect(rig.field, &ProductNameField::productSelected, this, [&order] { order.append(u"picked"_s); });
        connect(rig.field, &ProductNameField::submitted, this, [&order] { order.append(u"submitted"_s); });
        rig.typeAndAnswer(u"o"_s, fieldsProducts(3));
        QCOMPARE(rig.field->highlighted(), 0);
        QTest::keyClick(rig.field, Qt::Key_Down);
        QTest::keyClick(rig.field, Qt::Key_Down);
        QCOMPARE(rig.field->highlighted(), 2);
        QTest::keyClick(rig.field, Qt::Key_Down);
        QCOMPARE(rig.field->highlighted(), 0);
        QTest::keyClick(rig.field, Qt::Key_Up);
        QCOMPARE(rig.field->highlighted(), 2);
        edited.clear();
        QTest::keyClick(rig.field, Qt::Key_Return);
        QCOMPARE(order, (QList<QString>{u"picked"_s, u"submitted"_s}));
        QCOMPARE(picked.at(0).at(0).value<ShopProduct>().id, 3);
        QCOMPARE(rig.field->text(), u"Olma 3"_s);
        QVERIFY(!rig.field->suggestionsOpen());
        QCOMPARE(edited.size(), 0);

        // With the list closed Enter only submits.
        QTest::keyClick(rig.field, Qt::Key_Enter);
        QCOMPARE(picked.size(), 1);
        QCOMPARE(submitted.size(), 2);

        rig.typeAndAnswer(u"x"_s, fieldsProducts(2));
        QTest::keyClick(rig.field, Qt::Key_Escape);
        QVERIFY(!rig.field->suggestionsOpen());
        QCOMPARE(rig.field->text(), u"Olma 3x"_s);
        QCOMPARE(picked.size(), 1);
    }

    // The list is a child raised over the window, not a window of its own, so the keys stay in
    // the field; it opens under the field, at most 420 by 280, shorter for fewer options; a
    // click on an option picks it without taking the focus.
    void theListOpensInTheWindowAndTakesClicks() {
        NameFieldRig rig;
        rig.field->setFixedWidth(600);
        rig.typeAndAnswer(u"o"_s, fieldsProducts(20));
        QWidget* list = rig.field->suggestionList();
        QVERIFY(list);
        QVERIFY(!list->isWindow());
        QCOMPARE(list->parentWidget(), rig.field->window());
        QCOMPARE(list->geometry().topLeft(), rig.field->mapTo(rig.field->window(), QPoint(0, rig.field->height())));
        QCOMPARE(list->width(), 420);
        QCOMPARE(list->height(), 280);
        // It follows the field when what holds the field moves (a scrolled page).
        rig.host.page->move(rig.host.page->pos() + QPoint(0, 30));
        QCOMPARE(list->geometry().topLeft(), rig.field->mapTo(rig.field->window(), QPoint(0, rig.field->height())));

        rig.field->clear();
        rig.typeAndAnswer(u"t"_s, {fieldsProduct(1, u"Tuz"_s), fieldsProduct(2, u"Choy"_s, 5000)});
        list = rig.field->suggestionList();
        QVERIFY(list->height() < 280);
        QSignalSpy picked(rig.field, &ProductNameField::productSelected);
        QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(40, list->height() - 10));
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.at(0).at(0).value<ShopProduct>().name, u"Choy"_s);
        QCOMPARE(rig.field->text(), u"Choy"_s);
        QVERIFY(rig.field->hasFocus());
        QVERIFY(!rig.field->suggestionsOpen());

        // Leaving the field closes the list.
        rig.typeAndAnswer(u"x"_s, fieldsProducts(2));
        auto* other = rig.host.setContent(new QLineEdit);
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QVERIFY(!rig.field->suggestionsOpen());
    }

    // A field near the window's foot opens its list above itself, within the window; with room
    // on neither side the list takes the larger and scrolls.
    void theListStaysInTheWindow() {
        widgettest::HostFixture host({800, 600});
        auto* box = host.setContent(new QWidget);
        auto* layout = new QVBoxLayout(box);
        auto* top = new QWidget;
        layout->addWidget(top);
        auto* field = new ProductNameField;
        layout->addWidget(field);
        layout->addStretch();
        top->setFixedHeight(520);
        FieldsSuggestions suggestions;
        field->setSuggestions(suggestions.function());
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, u"o"_s);
        suggestions.answers.last().open(fieldsProducts(20));
        QWidget* list = field->suggestionList();
        QVERIFY(list && list->isVisible());
        QCOMPARE(list->height(), 280);
        QCOMPARE(list->geometry().bottom() + 1, field->mapTo(host.window.get(), QPoint(0, 0)).y());
        QVERIFY(host.window->rect().contains(list->geometry()));

        top->setFixedHeight(250);
        host.window->resize(800, 500);
        QTRY_VERIFY(field->mapTo(host.window.get(), QPoint(0, 0)).y() < 300);
        QTRY_VERIFY(host.window->rect().contains(list->geometry()));
        QVERIFY(list->height() < 280);
    }

    // The link icon shows while the line is tied to a product.
    void aLinkedFieldShowsTheLinkIcon() {
        ProductNameField field;
        const auto linkIcons = [&field] {
            int n = 0;
            for (QAction* a : field.actions()) n += a->objectName() == u"productLinked"_s ? 1 : 0;
            return n;
        };
        QCOMPARE(linkIcons(), 0);
        field.setLinked(true);
        QVERIFY(field.isLinked());
        QCOMPARE(linkIcons(), 1);
        field.setLinked(false);
        QCOMPARE(linkIcons(), 0);
    }

    // A theme switch draws the link icon again once the switch is over: the line edit's button
    // for it is replaced, which may not happen while Qt still walks the widgets.
    void aThemeSwitchKeepsTheLinkIcon() {
        NameFieldRig rig;
        rig.field->setLinked(true);
        const auto linkIcons = [&rig] {
            int n = 0;
            for (QAction* a : rig.field->actions()) n += a->objectName() == u"productLinked"_s ? 1 : 0;
            return n;
        };
        for (const Brightness brightness : {Brightness::Dark, Brightness::Light}) {
            AppTheme::apply(brightness);
            QCoreApplication::processEvents();
            QCOMPARE(linkIcons(), 1);
        }
    }

    // An answer that arrives after the field is gone touches nothing.
    void anAnswerAfterTheFieldIsGoneIsHarmless() {
        FieldsSuggestions suggestions;
        {
            NameFieldRig rig;
            rig.field->setSuggestions(suggestions.function());
            QTest::keyClicks(rig.field, u"o"_s);
        }
        QCOMPARE(suggestions.answers.size(), 1);
        QVERIFY(!suggestions.answers[0].isOpen());
        suggestions.answers[0].open(fieldsProducts(2));
    }
};

BEXLORA_TEST(SalesCalcFieldsTest)
#include "sales_calc_fields_test.moc"

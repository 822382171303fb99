/*
 * Checks how typed text becomes a number and when a field reports an edit. The first test runs
 * once for each row of its table. The second leads one field through a chain of steps, each
 * starting from the value, text and focus the step before left, so they cannot be reordered. The
 * button beside the field is there to take the focus away, which makes the field commit.
 */
#include "shared/widgets/qty_input.h"

#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QPushButton>

using namespace Qt::StringLiterals;

class QtyInputTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // A comma is a group mark only where it stands as one; an untouched field reads back as
    // the value it shows.
    void typedQuantities_data() {
        // Both columns are text so that "none" can stand for input that is no number.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");
        QTest::newRow("a decimal comma") << u"1,5"_s << u"1.5"_s;
        QTest::newRow("a point") << u"2.25"_s << u"2.25"_s;
        QTest::newRow("a group of three") << u"1,500"_s << u"1500"_s;
        QTest::newRow("groups and a fraction") << u"1,234.50"_s << u"1234.5"_s;
        QTest::newRow("two groups") << u"12,345,678"_s << u"12345678"_s;
        QTest::newRow("a comma before two digits") << u"1,25"_s << u"1.25"_s;
        QTest::newRow("a comma before four digits") << u"1,2345"_s << u"1.2345"_s;
        QTest::newRow("spaces around") << u" 3 "_s << u"3"_s;
        QTest::newRow("negative") << u"-1,5"_s << u"-1.5"_s;
        // One digit follows the comma, so it is no group mark; as a decimal mark it would be the
        // second beside the point.
        QTest::newRow("two decimal marks") << u"1,5.3"_s << u"none"_s;
        QTest::newRow("letters") << u"abc"_s << u"none"_s;
        QTest::newRow("empty") << u""_s << u"none"_s;
        QTest::newRow("arabic-indic digits") << u"\u0661\u0662"_s << u"none"_s;
    }
    void typedQuantities() {
        QFETCH(QString, typed);
        QFETCH(QString, value);
        const std::optional<double> v = parseQtyText(typed);
        // Twelve significant digits keep 12345678 out of exponent form, which six digits would
        // turn into 1.23457e+07, and 'g' drops trailing zeros, so "1,234.50" compares as "1234.5".
        QCOMPARE(v ? QString::number(*v, 'g', 12) : u"none"_s, value);
    }

    void commitsOnFocusLossAndEnter() {
        widgettest::HostFixture f;
        auto* column = new QVBoxLayout(f.page);
        auto* input = new QtyInput(1500, f.page);
        auto* other = new QPushButton(u"x"_s, f.page);
        column->addWidget(input);
        column->addWidget(other);
        input->show();
        other->show();
        QCOMPARE(input->text(), u"1,500"_s);
        QSignalSpy edited(input, &QtyInput::valueEdited);

        // The shown text committed untouched changes nothing.
        input->setFocus();
        other->setFocus();
        QCOMPARE(edited.count(), 0);

        input->setFocus();
        input->selectAll();
        QTest::keyClicks(input, u"1,5"_s);
        other->setFocus();
        QCOMPARE(edited.count(), 1);
        // takeFirst also empties the spy, so the next count starts from zero.
        QCOMPARE(edited.takeFirst().at(0).toDouble(), 1.5);

        input->setFocus();
        input->selectAll();
        QTest::keyClicks(input, u"x"_s);
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(edited.count(), 0);
        // Nobody answered the earlier valueEdited(1.5) with setValue, so the value to return to is
        // still 1500.
        QCOMPARE(input->text(), u"1,500"_s);  // no number: the value again

        // Followed from outside only while not typing.
        input->setValue(3);
        // Return left the focus in the field, so the new value is not shown yet.
        QCOMPARE(input->text(), u"1,500"_s);
        other->setFocus();
        input->setValue(4);
        QCOMPARE(input->text(), u"4"_s);
    }
};

BEXLORA_TEST(QtyInputTest)
#include "qty_input_test.moc"

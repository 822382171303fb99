/*
 * Checks that the product search model replaces its rows as a whole and derives each row's texts
 * from its product.
 */
#include "features/kirim/presentation/product_search_list_model.h"

#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class KirimProductSearchModelTest : public QObject {
    Q_OBJECT
private slots:
    // Each search's answer replaces the rows; a row reads its product's texts.
    void rowsFollowEachAnswer() {
        KirimProductSearchModel model;
        // Watches the model's signals and indexes through each change below and reports a broken
        // model contract as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        KirimProduct cola;
        cola.id = 1;
        cola.name = u"Cola"_s;
        cola.code = u"478"_s;
        cola.price = 9000;
        KirimProduct tea;
        tea.id = 2;
        tea.name = u"Choy"_s;
        // A title that is set wins over the name as the display name.
        tea.title = u"Choy ko'k"_s;
        tea.quantity = 0;
        model.setRows({cola, tea});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(1).data().toString(), u"Choy ko'k"_s);
        QCOMPARE(model.index(0).data(KirimProductSearchModel::SubtitleRole).toString(), u"478"_s);
        // A stock of 0 is known: it shows.
        QCOMPARE(model.index(1).data(KirimProductSearchModel::SubtitleRole).toString(), u"Qoldiq: 0"_s);
        QCOMPARE(model.index(0).data(KirimProductSearchModel::AmountRole).toString(), u"9 000"_s);
        // Going from two rows to one and then to none covers shrinking, where a row left from the
        // earlier answer would show.
        model.setRows({tea});
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.rows().first().id, 2);
        model.setRows({});
        QCOMPARE(model.rowCount(), 0);
    }
};

BEXLORA_TEST(KirimProductSearchModelTest)
#include "product_search_list_model_test.moc"

/*
 * Checks that a stack shows the page its AsyncValue calls for and that the retry button reaches
 * the caller's function. A data table pairs loader states with the expected page and returned
 * value, and one test body runs each row through showValue. A second test goes from an error
 * through a click on retry to a loaded value.
 */
#include "shared/widgets/async_stack.h"

#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

// QFETCH reads the columns through QVariant, which needs both types known to the meta-type system.
Q_DECLARE_METATYPE(AsyncValue<int>)
Q_DECLARE_METATYPE(AsyncStack::Page)

class AsyncStackTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void eachStateShowsItsPage_data() {
        QTest::addColumn<AsyncValue<int>>("value");
        QTest::addColumn<AsyncStack::Page>("page");
        QTest::addColumn<int>("shown");  // -1: no value handed back
        const ApiFailure down = ApiFailure::networkFailure();
        const auto loaded = AsyncValue<int>::data(7);
        QTest::newRow("first load") << AsyncValue<int>::loading() << AsyncStack::Page::Loading << -1;
        QTest::newRow("loaded") << loaded << AsyncStack::Page::Content << 7;
        QTest::newRow("failed") << AsyncValue<int>::error(down) << AsyncStack::Page::Error << -1;
        // asLoading on a failure keeps the error, so showValue finds no value, then an error, and
        // the error view stays up during the retry.
        QTest::newRow("retrying a failure")
            << AsyncValue<int>::error(down).asLoading() << AsyncStack::Page::Error << -1;
        QTest::newRow("reloading keeps the value") << loaded.asLoading() << AsyncStack::Page::Content << 7;
        QTest::newRow("a failed reload keeps the value") << loaded.withError(down) << AsyncStack::Page::Content << 7;
    }
    void eachStateShowsItsPage() {
        QFETCH(AsyncValue<int>, value);
        QFETCH(AsyncStack::Page, page);
        QFETCH(int, shown);
        widgettest::HostFixture f;
        auto* stack = f.setContent(new AsyncStack({}));
        auto* content = new QLabel(u"content"_s);
        stack->setContent(content);
        const int* result = stack->showValue(value);
        QCOMPARE(stack->page(), page);
        // A null result is mapped to -1 to match the column; a loaded row must give back its 7.
        QCOMPARE(result ? *result : -1, shown);
        QCOMPARE(content->isVisible(), page == AsyncStack::Page::Content);
        QCOMPARE(stack->loadingPage()->isVisible(), page == AsyncStack::Page::Loading);
        QCOMPARE(stack->errorView()->isVisible(), page == AsyncStack::Page::Error);
        if (page == AsyncStack::Page::Error) QCOMPARE(stack->errorView()->message(), value.error().message);
    }

    void theErrorViewRetriesAndTheNextValueReplacesIt() {
        widgettest::HostFixture f;
        int retries = 0;
        // The lambda counts calls, so a click that ran retry twice would fail as surely as one
        // that never did.
        auto* stack = f.setContent(new AsyncStack([&] { ++retries; }));
        stack->setContent(new QLabel(u"content"_s));
        stack->showValue(AsyncValue<int>::error(ApiFailure::timeoutFailure()));
        QTest::mouseClick(stack->errorView()->retryButton(), Qt::LeftButton);
        QCOMPARE(retries, 1);
        stack->showValue(AsyncValue<int>::data(1));
        QCOMPARE(stack->page(), AsyncStack::Page::Content);
        QVERIFY(!stack->errorView()->isVisible());
    }
};

BEXLORA_TEST(AsyncStackTest)
#include "async_stack_test.moc"

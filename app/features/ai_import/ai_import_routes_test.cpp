/*
 * Checks that review() keeps a draft id within one path component.
 */
#include "features/ai_import/ai_import_routes.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace ai_import;

class AiImportRoutesTest : public QObject {
    Q_OBJECT
private slots:
    void reviewIsOneComponent() {
        QCOMPARE(AiImportRoutes::review(u"42"_s), u"/ai-support/imports/42"_s);
        // The slashes, the space, the question mark and the hash are escaped, so they can't add
        // segments or start a query.
        QCOMPARE(AiImportRoutes::review(u"../shops/5 x?y#z"_s), u"/ai-support/imports/..%2Fshops%2F5%20x%3Fy%23z"_s);
        QCOMPARE(AiImportRoutes::review(u"a-b_c.d~e!*'()"_s), u"/ai-support/imports/a-b_c.d~e!*'()"_s);
    }
};

BEXLORA_TEST(AiImportRoutesTest)
#include "ai_import_routes_test.moc"

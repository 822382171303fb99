/*
 * Checks the form of generated UUIDs and that a thousand of them differ.
 */
#include "shared/models/uuid_v4.h"

#include "testkit/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class UuidV4Test : public QObject {
    Q_OBJECT
private slots:
    void versionFourAndRandom() {
        // The literal 4 is the version digit and [89ab] the variant digit; the other digits may be
        // any lower-case hex.
        static const QRegularExpression shape(
            u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
        QSet<QString> seen;
        for (int i = 0; i < 1000; ++i) {
            const QString id = uuidV4();
            QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        QCOMPARE(seen.size(), 1000);
    }
};

BEXLORA_TEST(UuidV4Test)
#include "uuid_v4_test.moc"

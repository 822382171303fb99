// The client page's location, as the lists that open it build it.
#include "features/client_profile/client_profile_routes.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class ClientProfileRoutesTest : public QObject {
    Q_OBJECT
private slots:
    void location() { QCOMPARE(clientProfileLocation(5), u"/clients/5"_s); }
};

BEXLORA_TEST(ClientProfileRoutesTest)
#include "client_profile_routes_test.moc"

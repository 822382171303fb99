// The client page's "Ijara" mode holds the rentals section, built when the mode is first shown.
#include "features/client_profile/presentation/client_profile_page.h"
#include "features/client_profile/presentation/profile_page_test_support.h"
#include "features/rentals/presentation/client_rentals_section.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>

using namespace Qt::StringLiterals;

class ClientRentalsHookupTest : public QObject {
    Q_OBJECT
private slots:
    // Nothing of it loads before the mode is chosen; then the section asks for the client's
    // agreements in the selected shop, with the name of the loaded client.
    void theRentalsModeShowsTheSection() {
        profilepagetest::PageRig rig;
        rig.selectShop();
        auto* page = rig.show(new ClientProfilePage(rig.container(), profilepagetest::clientId, u"Mirzo"_s));
        rig.settle();
        const QString list =
            u"api/mobile/%1/rentals/%2/get-all"_s.arg(profilepagetest::shopId).arg(profilepagetest::clientId);
        QVERIFY(!page->rentalsSlot()->findChild<ClientRentalsSection*>());
        QCOMPARE(rig.count("GET", list), 0);

        auto* mode = page->findChild<QAbstractButton*>(u"settlementSub2"_s);
        QVERIFY(mode);
        QTest::mouseClick(mode, Qt::LeftButton);
        rig.settle();
        auto* section = page->rentalsSlot()->findChild<ClientRentalsSection*>();
        QVERIFY(section && section->isVisible());
        QCOMPARE(section->clientName(), u"Mirzo Karimov"_s);
        QVERIFY(rig.count("GET", list) >= 1);

        // Back and forth: the same section.
        QTest::mouseClick(page->findChild<QAbstractButton*>(u"settlementSub0"_s), Qt::LeftButton);
        QTest::mouseClick(mode, Qt::LeftButton);
        rig.settle();
        QCOMPARE(page->rentalsSlot()->findChildren<ClientRentalsSection*>().size(), 1);
    }
};

BEXLORA_TEST(ClientRentalsHookupTest)
#include "client_rentals_hookup_test.moc"

/*
 * Opens a draft link page inside a test rig and checks three outcomes: the navigation moves, the
 * toasts and the shop left selected. The data function lists the links, the navigation state and
 * the language; the test body builds the page, runs the rig's clock until the page reports itself
 * done, and then reads what the rig recorded. A second test destroys the page before the clock
 * moves and expects no trace of it.
 */
#include "features/kirim/presentation/kirim_draft_open_page.h"

#include "core/shop/shop_providers.h"
#include "devserver/demo/shops.h"
#include "features/kirim/presentation/kirim_page_test_support.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using kirim::KirimDraftOpenPage;

class KirimDraftOpenPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // QtTest runs cleanup after each data row, so a row that switched to Russian does not pass
    // that language on to the next one.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The drafts tab stands behind; once opened, refused or unreadable the link leaves: back
    // when something is below it, else to the drafts tab.
    void aDraftLinkOpensInItsShopAndLeaves_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<std::optional<qint64>>("shop");
        QTest::addColumn<bool>("poppable");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("moves");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<qint64>("selected");
        const qint64 owned = devserver::DemoShops::ownedShopId;
        const qint64 served = devserver::DemoShops::servedShopId;
        const QStringList toDrafts{u"/kirim?tab=drafts"_s};
        const QStringList back{u"<pop>"_s};
        const std::optional<qint64> none;
        QTest::newRow("no number") << qint64(0) << none << false << u"uz"_s << toDrafts << QStringList() << owned;
        QTest::newRow("no number, from a page")
            << qint64(0) << none << true << u"uz"_s << back << QStringList() << owned;
        QTest::newRow("without a shop") << qint64(15) << none << true << u"uz"_s << back << QStringList() << owned;
        QTest::newRow("in the selected shop")
            << qint64(15) << std::optional<qint64>(owned) << false << u"uz"_s << toDrafts << QStringList() << owned;
        QTest::newRow("in another shop of the user")
            << qint64(15) << std::optional<qint64>(served) << false << u"uz"_s << toDrafts << QStringList() << served;
        // Shop 9 plays the shop the user lacks: the page must say so once and leave the selection
        // on the owned shop.
        QTest::newRow("in a shop the user lacks")
            << qint64(15) << std::optional<qint64>(9) << false << u"uz"_s << toDrafts
            << QStringList{u"Bu qoralamaning do'koni sizda yo'q"_s} << owned;
        QTest::newRow("in a shop the user lacks, Russian")
            << qint64(15) << std::optional<qint64>(9) << true << u"ru"_s << back
            << QStringList{u"У вас нет доступа к магазину этого черновика"_s} << owned;
    }
    void aDraftLinkOpensInItsShopAndLeaves() {
        QFETCH(qint64, id);
        QFETCH(std::optional<qint64>, shop);
        QFETCH(bool, poppable);
        QFETCH(QString, language);
        QFETCH(QStringList, moves);
        QFETCH(QStringList, toasts);
        QFETCH(qint64, selected);
        l10n::setLanguage(language);
        kirimpagetest::Fixture f;
        f.rig.nav.poppable = poppable;
        // A form the draft opens in leaves at once.
        f.rig.nav.autoResult = QVariant();
        auto* link = f.window.setContent(new KirimDraftOpenPage(f.rig.container(), id, shop));
        QCOMPARE(link->page()->currentTab(), 1);
        // Building the page must not finish it; the work starts once the clock runs below.
        QVERIFY(!link->isDone());
        QVERIFY(f.rig.tc->runUntil([&] { return link->isDone(); }, 1000));
        f.settle();
        // What opening the draft itself moves and says is the draft action's; the link's own
        // moves are the last ones.
        const QStringList seen = f.rig.nav.moves();
        // This check keeps the start index below from going negative. With three recorded moves
        // and one expected, mid(2) compares the last move alone.
        QVERIFY2(seen.size() >= moves.size(), qPrintable(seen.join(u", ")));
        QCOMPARE(seen.mid(seen.size() - moves.size()), moves);
        // With id 0 there is no draft to open, so nothing else may have moved and the whole record
        // has to match.
        if (id == 0) QCOMPARE(seen, moves);
        const QString refused =
            l10n::tr(u"У вас нет доступа к магазину этого черновика", u"Bu qoralamaning do'koni sizda yo'q");
        QCOMPARE(f.window.toasts().contains(refused), !toasts.isEmpty());
        // A refusal must be the sole toast. Without one expected, other toasts are allowed, since
        // opening the draft may show its own.
        if (!toasts.isEmpty()) QCOMPARE(f.window.toasts(), toasts);
        QCOMPARE(selectedShopId(f.rig.container().read(selectedShopProvider)), std::optional<qint64>(selected));
    }

    // Closed before its first frame: nothing happens.
    void aLinkClosedAtOnceDoesNothing() {
        kirimpagetest::Fixture f;
        // A draft in shop 9 would bring the refusal toast if the page lived on, so the empty lists
        // below show that its pending work ended with it.
        delete f.window.setContent(new KirimDraftOpenPage(f.rig.container(), 15, 9));
        f.rig.tc->advance(100);
        QVERIFY(f.rig.nav.calls.empty());
        QVERIFY(f.window.toasts().isEmpty());
    }
};

BEXLORA_TEST(KirimDraftOpenPageTest)
#include "kirim_draft_open_page_test.moc"

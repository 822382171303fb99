/*
 * Checks the kept list against a store on disk, with time driven by a manual clock. Four entries
 * across two families and two shops are kept, then read through a second store over the same
 * folder to show that they reached the file. Replacing and forgetting are then checked on the
 * first store.
 */
#include "core/storage/unsettled_writes.h"

#include "core/network/network_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QtTest>

using namespace Qt::StringLiterals;

class UnsettledWritesTest : public QObject {
    Q_OBJECT
private slots:
    // Entries are the page's own (family and shop), oldest first, on disk before the form lets go,
    // and go one at a time.
    void entriesAreKeptPerPageUntilForgotten() {
        testkit::FakeService service(clock_);
        const Env env(service.devUrls());
        nettest::Store store(env, clock_);
        const QDateTime t0 = QDateTime::fromString(u"2026-12-25T10:00:00.250Z"_s, Qt::ISODateWithMs);
        // Keeps a write without an id and returns the id made for it, or an empty string if the
        // task gave no result. The time is t0 plus secs.
        const auto keep = [&](QString family, qint64 shop, qint64 secs, QString title) {
            UnsettledWrite w{{}, std::move(family), shop, std::move(title), R"({"amount":"5000"})", t0.addSecs(secs)};
            std::optional<UnsettledWrite> kept = nettest::finish(keepUnsettledWrite(store.storage, w), clock_);
            return kept ? kept->id : QString();
        };
        // The later write is kept first, so the order checked below can only come from the sort by
        // time, not from the order of keeping.
        const QString later = keep(u"supplier_payment"_s, 1, 60, u"Baraka Savdo · 5 000 UZS"_s);
        const QString first = keep(u"supplier_payment"_s, 1, 0, u"Nur · 1 USD"_s);
        // This entry and the next differ from the first two only in family or in shop, and must
        // not show up among them.
        keep(u"sms_mailing"_s, 1, 0, u"Aksiya"_s);
        keep(u"supplier_payment"_s, 2, 0, u"Other shop"_s);
        QVERIFY(!first.isEmpty() && first != later);

        // A new store over the same folder reads what reached the disk.
        LocalStorage reread(store.dir.path(), env,
                            std::make_shared<SealingKeySource>(
                                nullptr, std::make_unique<FileKeyKeeper>(store.dir.filePath(u"store.key"_s)), clock_));
        nettest::finish(reread.init(), clock_);
        QList<UnsettledWrite> kept = readUnsettledWrites(reread, u"supplier_payment"_s, 1);
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept[0].id, first);
        QCOMPARE(kept[0].title, u"Nur · 1 USD"_s);
        // t0 carries 250 ms, so this fails if the stored time loses its milliseconds.
        QCOMPARE(kept[0].at, t0);
        QCOMPARE(kept[1].sent, QByteArray(R"({"amount":"5000"})"));

        // Kept again under its id: replaced, not doubled.
        UnsettledWrite changed = kept[1];
        changed.title = u"Baraka Savdo · 6 000 UZS"_s;
        nettest::finish(keepUnsettledWrite(store.storage, changed), clock_);
        forgetUnsettledWrite(store.storage, first);
        // An unknown id must leave the other entries as they are.
        forgetUnsettledWrite(store.storage, u"no-such-entry"_s);
        kept = readUnsettledWrites(store.storage, u"supplier_payment"_s, 1);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept[0].title, changed.title);
        // Forgetting in one family leaves the other family's entry in place.
        QCOMPARE(readUnsettledWrites(store.storage, u"sms_mailing"_s, 1).size(), 1);
    }

private:
    ManualClock clock_;
};

BEXLORA_TEST(UnsettledWritesTest)
#include "unsettled_writes_test.moc"

#include "features/app_lock/sha256.h"

#include "features/app_lock/app_lock_storage.h"
#include "testkit/test_registry.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class Sha256Test : public QObject {
    Q_OBJECT
private slots:
    void standardVectors_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("digest");
        QTest::newRow("empty") << QByteArray()
                               << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        QTest::newRow("abc") << QByteArray("abc")
                             << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        // 56 bytes: the padding no longer fits, so the message takes two blocks.
        QTest::newRow("two blocks") << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                                    << QByteArray("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
        QTest::newRow("million a") << QByteArray(1'000'000, 'a')
                                   << QByteArray("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    }
    void standardVectors() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, digest);
        QCOMPARE(pinlock::sha256(input).toHex(), digest);
    }

    // Every tail length around the block and padding edges.
    void agreesWithQtForEveryLengthUpTo130() {
        QByteArray data;
        for (int n = 0; n <= 130; ++n) {
            QCOMPARE(pinlock::sha256(data), QCryptographicHash::hash(data, QCryptographicHash::Sha256));
            data.append(char((n * 37 + 11) & 0xFF));
        }
    }

    void thePinHashIsSaltedHexAndStable() {
        const QString h = AppLockStorage::hash(u"1234"_s);
        QVERIFY(QRegularExpression(u"^[0-9a-f]{64}$"_s).match(h).hasMatch());
        // Pinned: a stored hash must verify in every later build.
        QCOMPARE(h, u"93ada099aeaf3501f4380af88053e0ad5dc82e9750b946c0f0e24b552454c5bf"_s);
        QVERIFY(AppLockStorage::hash(u"1235"_s) != h);
        // Not the bare digest of the PIN: a table of 10 000 plain hashes does not find it.
        QVERIFY(h != QString::fromLatin1(QCryptographicHash::hash("1234", QCryptographicHash::Sha256).toHex()));
    }
};

BEXLORA_TEST(Sha256Test)
#include "sha256_test.moc"

/*
 * Checks that pinning sets TZ only when it is unset and leaves local times unchanged. TZ belongs
 * to the whole process, so a guard object restores it afterwards. Each direct change to TZ is
 * followed by tzset, which makes the C library take it up.
 */
#include "core/time/local_zone.h"
#include "testkit/test_registry.h"

#include <QtCore/QDateTime>
#include <QtTest/QTest>

#include <ctime>
#include <optional>

namespace {
// Puts TZ back as it was, whatever the test did to it.
class TzRestore {
public:
    TzRestore() {
        // Left empty when TZ was unset, so that the destructor can tell unset from set to an empty
        // value.
        if (qEnvironmentVariableIsSet("TZ")) saved_ = qgetenv("TZ");
    }
    ~TzRestore() {
        if (saved_)
            qputenv("TZ", *saved_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    std::optional<QByteArray> saved_;
};
}  // namespace

class LocalZoneTest : public QObject {
    Q_OBJECT
private slots:
    void pinsOnlyAnUnsetZoneAndKeepsItsTimes() {
        // Restores TZ even when a failed QCOMPARE returns early.
        const TzRestore restore;
        qunsetenv("TZ");
        tzset();
        const QDateTime instant = QDateTime::fromSecsSinceEpoch(1751338800);  // 2025-07-01 03:00 UTC
        const int offsetBefore = instant.toLocalTime().offsetFromUtc();
        localzone::pinForProcess();
        QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
        QCOMPARE(instant.toLocalTime().offsetFromUtc(), offsetBefore);

        qputenv("TZ", "Asia/Tashkent");
        tzset();
        localzone::pinForProcess();
        QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Tashkent"));
        // 08:00 in Tashkent (UTC+5) is 03:00 UTC, the same instant as above.
        QCOMPARE(QDateTime(QDate(2025, 7, 1), QTime(8, 0), Qt::LocalTime).toSecsSinceEpoch(), 1751338800);
    }
};

BEXLORA_TEST(LocalZoneTest)
#include "local_zone_linux_test.moc"

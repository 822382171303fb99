/*
 * Checks the settings and sold marks against a real LocalStorage in a temporary folder, with a
 * manual clock driving its tasks. init gives each test, and each row of a data test, an empty
 * store; reopen stands for a restart by building a new store over the same folder. Values are
 * written either through SalesCalcPrefs or, by put, straight under a key, which lets a test store
 * what the setters would not write.
 */
#include "features/sales/sales_calc_prefs.h"

#include "core/config/env.h"
#include "core/storage/local_storage.h"
#include "core/storage/storage_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using sales::SalesCalcPrefs;
using sales::SalesCalcSoldMark;
using sales::SalesCalcSoldMarks;
using storagetest::finish;

namespace {

QList<qint64> ids(const SalesCalcSoldMarks& marks) {
    QList<qint64> out;
    for (const auto& e : marks.entries) out << e.first;
    return out;
}

// The reference is "#" and the debt id and there is no client, the same mark that reading a bare
// debt_id gives.
SalesCalcSoldMark markOf(qint64 debtId) { return SalesCalcSoldMark{debtId, u"#%1"_s.arg(debtId), {}, {}}; }

}  // namespace

class SalesCalcPrefsTest : public QObject {
    Q_OBJECT

    ManualClock clock_;
    Env env_{EnvUrls{QString(), QString(), u"http://127.0.0.1:8765/"_s}};
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<LocalStorage> store_;

    // A fresh store over the same folder: what the next start of the program reads.
    void reopen() {
        // The old store is closed before another is opened over the same folder, so the new one
        // has only what was really written there.
        store_.reset();
        // The key file lies in the same folder as the store, so a reopened store finds the key its
        // predecessor used.
        auto keys = std::make_shared<SealingKeySource>(
            nullptr, std::make_unique<FileKeyKeeper>(dir_->path() + u"/store.key"_s), clock_);
        store_ = std::make_unique<LocalStorage>(dir_->path(), env_, std::move(keys));
        QVERIFY(finish(store_->init(), clock_));
    }

    template <class T>
    void put(const QString& key, T value) {
        // Waits for the write to finish, so the value can be read on the next line of a test.
        QCOMPARE(finish(store_->write(key, std::move(value)), clock_), std::optional<bool>(true));
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        reopen();
    }
    void cleanup() {
        // The store goes before the folder it works in is deleted.
        store_.reset();
        dir_.reset();
    }

    void defaultsWhenAbsentOrOfAnotherKind() {
        QCOMPARE(SalesCalcPrefs::showLabels(*store_), true);
        QCOMPARE(SalesCalcPrefs::deductStock(*store_), true);
        QCOMPARE(SalesCalcPrefs::listDays(*store_), 30);
        QVERIFY(SalesCalcPrefs::soldMarks(*store_).entries.isEmpty());

        // Each value would give something other than the default if it were converted: text
        // "false", the number 0 and text "7". The defaults that follow show that kinds are not
        // converted.
        put(SalesCalcPrefs::showLabelsKey, u"false"_s);
        put(SalesCalcPrefs::deductStockKey, 0);
        put(SalesCalcPrefs::listDaysKey, u"7"_s);
        QCOMPARE(SalesCalcPrefs::showLabels(*store_), true);
        QCOMPARE(SalesCalcPrefs::deductStock(*store_), true);
        QCOMPARE(SalesCalcPrefs::listDays(*store_), 30);
    }

    void valuesSurviveARestart() {
        SalesCalcSoldMarks marks;
        marks.put(12, SalesCalcSoldMark{1532, u"#1532"_s, 7, u"Dilnoza"_s});
        // Sheet 4 is added after 12, so an order by number would differ from the order of the
        // sales that is checked below.
        marks.put(4, markOf(88));
        QVERIFY(finish(SalesCalcPrefs::setShowLabels(*store_, false), clock_).value_or(false));
        QVERIFY(finish(SalesCalcPrefs::setDeductStock(*store_, false), clock_).value_or(false));
        // 0 is a real choice here, and it must not come back as the default 30.
        QVERIFY(finish(SalesCalcPrefs::setListDays(*store_, 0), clock_).value_or(false));
        QVERIFY(finish(SalesCalcPrefs::setSoldMarks(*store_, marks), clock_).value_or(false));
        reopen();

        QCOMPARE(SalesCalcPrefs::showLabels(*store_), false);
        QCOMPARE(SalesCalcPrefs::deductStock(*store_), false);
        QCOMPARE(SalesCalcPrefs::listDays(*store_), 0);
        QCOMPARE(SalesCalcPrefs::soldMarks(*store_), marks);
        // One text holding an object keyed by the sheet ids, in the map's order.
        QCOMPARE(store_->read<QString>(SalesCalcPrefs::soldMarksKey),
                 std::optional(u"{\"12\":{\"debt_id\":1532,\"reference\":\"#1532\",\"client_id\":7,"
                               "\"client_name\":\"Dilnoza\"},\"4\":{\"debt_id\":88,\"reference\":\"#88\"}}"_s));
    }

    void onlyTheLast200MarksAreWritten() {
        Json stored = Json::object();
        for (qint64 id = 1; id <= 250; ++id) stored[std::to_string(id)] = markOf(1000 + id).toJson();
        // Written past setSoldMarks, which would have cut the 250 marks to 200. Reading does not
        // cut them.
        put(SalesCalcPrefs::soldMarksKey, QString::fromStdString(stored.dump()));

        SalesCalcSoldMarks marks = SalesCalcPrefs::soldMarks(*store_);
        QCOMPARE(marks.entries.size(), 250);
        QCOMPARE(marks.entries.first().first, 1);
        QCOMPARE(marks.entries.last().first, 250);

        // Sheet 3 sold again: it moves last and so outlives the 50 dropped before it.
        marks.put(3, markOf(5000));
        QVERIFY(finish(SalesCalcPrefs::setSoldMarks(*store_, marks), clock_).value_or(false));
        // After the move the list runs 1, 2, 4 and on to 250, then 3. Its first 50 are 1 to 51
        // without 3, so 52 to 250 and then 3 remain, 200 in all.
        const SalesCalcSoldMarks kept = SalesCalcPrefs::soldMarks(*store_);
        QList<qint64> expected;
        for (qint64 id = 53; id <= 250; ++id) expected << id;
        expected.insert(0, 52);
        expected << 3;
        QCOMPARE(ids(kept), expected);
        QCOMPARE(kept.find(3)->debtId, 5000);
        QCOMPARE(kept.find(52)->debtId, 1052);
        QCOMPARE(kept.find(51), nullptr);
    }

    void unreadableMarks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("kept");
        // Has no reference, so every row that keeps it also checks that "#9" is filled in.
        const QString good = u"{\"debt_id\":9}"_s;
        QTest::newRow("empty") << QString() << QList<qint64>{};
        QTest::newRow("not JSON") << u"{\"1\":"_s << QList<qint64>{};
        QTest::newRow("an array") << u"[%1]"_s.arg(good) << QList<qint64>{};
        // arg replaces each %1, so all three keys carry a good mark and only the key decides: "x"
        // and "1.5" are skipped.
        QTest::newRow("key not an integer") << u"{\"x\":%1,\"2\":%1,\"1.5\":%1}"_s.arg(good) << QList<qint64>{2};
        // Around the good mark of sheet 2 stand a missing debt id, one given as text, an array in
        // place of a mark and a debt id that is not whole. Each is skipped without losing the
        // others.
        QTest::newRow("value not a mark")
            << u"{\"1\":{\"reference\":\"#1\"},\"2\":%1,\"3\":{\"debt_id\":\"3\"},\"4\":[],\"5\":{\"debt_id\":1.5}}"_s
                   .arg(good)
            << QList<qint64>{2};
        QTest::newRow("reference filled in") << u"{\"6\":%1}"_s.arg(good) << QList<qint64>{6};
        // Copying or freeing a value this deep would overflow the stack.
        QTest::newRow("nested too deep") << u"{\"7\":%1,\"8\":%2%3}"_s.arg(good, QString(100000, u'['),
                                                                           QString(100000, u']'))
                                         << QList<qint64>{};
    }
    void unreadableMarks() {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, kept);
        put(SalesCalcPrefs::soldMarksKey, text);
        const SalesCalcSoldMarks marks = SalesCalcPrefs::soldMarks(*store_);
        QCOMPARE(ids(marks), kept);
        for (const auto& [id, mark] : marks.entries) QCOMPARE(mark, markOf(9));
    }

    void aStoredValueOfAnotherKindGivesNoMarks() {
        // The same content as a good text, but stored as a JSON object. Reading asks for a string
        // and so finds none.
        put(SalesCalcPrefs::soldMarksKey, Json{{"1", {{"debt_id", 9}}}});
        QVERIFY(SalesCalcPrefs::soldMarks(*store_).entries.isEmpty());
    }
};

// The moc include below belongs to the Q_OBJECT class declared in this .cpp.
BEXLORA_TEST(SalesCalcPrefsTest)
#include "sales_calc_prefs_test.moc"

/*
 * Checks the rules by which version texts and manifest bodies are accepted, and how UpdateState
 * reads the minimum version. Tables hold the cases that differ by one text, and plain tests cover
 * JSON shapes, optional fields and notes. Most bodies come from manifest(), which starts from a
 * valid one, so a refusal is due to the field the case replaced.
 */
#include "core/update/update_manifest.h"
#include "core/update/update_state.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
const std::string digest(64, 'a');
// Keys in extra overwrite the defaults, and a null value replaces the default instead of removing
// the key.
Json manifest(Json extra = Json::object()) {
    Json m{{"version", "1.4.24"}, {"url", "https://cdn.example.com/setup.exe"}, {"sha256", digest}};
    for (auto it = extra.begin(); it != extra.end(); ++it) m[it.key()] = it.value();
    return m;
}
}  // namespace

class UpdateManifestTest : public QObject {
    Q_OBJECT
private slots:
    void versionsParse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("parsed");  // "" for none
        QTest::newRow("build suffix") << u"1.4.23+28"_s << u"1.4.23"_s;
        QTest::newRow("pre-release") << u"2.0-beta"_s << u"2.0"_s;
        QTest::newRow("trimmed") << u"  1.5 "_s << u"1.5"_s;
        // What follows the plus must not survive parsing, since the parsed version also names the
        // installer file.
        QTest::newRow("path after plus") << u"1.4.24+../../x"_s << u"1.4.24"_s;
        QTest::newRow("empty part") << u"1..2"_s << u""_s;
        QTest::newRow("letters") << u"1.x"_s << u""_s;
        QTest::newRow("empty") << u""_s << u""_s;
        QTest::newRow("leading dash") << u"-1"_s << u""_s;
    }
    void versionsParse() {
        QFETCH(QString, text);
        QFETCH(QString, parsed);
        const auto v = Version::tryParse(text);
        // A null QString equals an empty one, so a refused text matches the "" of the table.
        QCOMPARE(v ? v->toString() : QString(), parsed);
    }

    void versionsCompareOverThreeComponents() {
        const auto v = [](const char* t) { return *Version::tryParse(QString::fromLatin1(t)); };
        QVERIFY(v("1.4") == v("1.4.0"));
        QVERIFY(v("1.10") > v("1.9"));
        // The fourth component is parsed but not compared, so these two count as the same version.
        QVERIFY(v("1.4.23.1") == v("1.4.23"));
        QVERIFY(v("1.4.23") < v("1.4.24"));
        // An equal version is not newer. This holds as long as runningVersionText is 1.4.23 or
        // above.
        QVERIFY(!(v("1.4.23") > update::runningVersion()));
    }

    void manifestRules_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        const QString web = u"http:"_s + u"//"_s;
        QTest::newRow("as given") << u"version"_s << u"1.4.24"_s << true;
        // Spaces around the digest and capital letters are both put right before the pattern is
        // applied.
        QTest::newRow("upper-case digest") << u"sha256"_s << (u" "_s + QString(64, u'A') + u" "_s) << true;
        QTest::newRow("loopback http") << u"url"_s << web + u"127.0.0.1:8080/s.exe"_s << true;
        QTest::newRow("localhost http") << u"url"_s << web + u"localhost/s.exe"_s << true;
        QTest::newRow("plain http elsewhere") << u"url"_s << web + u"cdn.example.com/s.exe"_s << false;
        // This row and the next pass the prefix test, so only the check of the parsed host can
        // refuse them.
        QTest::newRow("http to a look-alike host") << u"url"_s << web + u"localhost.example.com/s.exe"_s << false;
        QTest::newRow("http to a dotted look-alike") << u"url"_s << web + u"127.0.0.1.example.com/s"_s << false;
        QTest::newRow("file url") << u"url"_s << u"file:"_s + u"///C:/s.exe"_s << false;
        QTest::newRow("short digest") << u"sha256"_s << u"abc"_s << false;
        QTest::newRow("bad version") << u"version"_s << u"1.x"_s << false;
    }
    void manifestRules() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, valid);
        // The row's single pair replaces one default; the other two required fields stay valid.
        const auto m = UpdateManifest::tryParse(manifest(Json{{key.toStdString(), value.toStdString()}}));
        QCOMPARE(m.has_value(), valid);
        if (m) QCOMPARE(m->sha256, m->sha256.toLower());
    }

    void manifestShapes() {
        // The array holds a valid manifest, yet only an object is accepted as the body.
        QVERIFY(!UpdateManifest::tryParse(Json::array({manifest()})));
        QVERIFY(!UpdateManifest::tryParse(manifest(Json{{"url", nullptr}})));
        // A JSON number is converted to text first, and "2" parses as a version with one
        // component.
        QCOMPARE(UpdateManifest::tryParse(manifest(Json{{"version", 2}}))->version, u"2"_s);
    }

    void optionalFieldsAndNotes() {
        // The size comes as text and the minimum version as a number, to show that either JSON
        // type is accepted.
        auto m = UpdateManifest::tryParse(
            manifest(Json{{"size", "2048"}, {"min_version", 1.5}, {"notes", {{"ru", "Новое"}}}}));
        QVERIFY(m);
        QCOMPARE(m->size, std::optional<qint64>(2048));
        QCOMPARE(m->minVersion, std::optional<QString>(u"1.5"_s));
        QCOMPARE(m->notesFor(u"uz"_s), std::optional<QString>(u"Новое"_s));  // falls back to Russian
        m->notesUz = u"Yangi"_s;
        QCOMPARE(m->notesFor(u"uz"_s), std::optional<QString>(u"Yangi"_s));
        QCOMPARE(m->notesFor(u"ru"_s), std::optional<QString>(u"Новое"_s));
        // A size that is no number is dropped, while the manifest around it still parses.
        QVERIFY(!UpdateManifest::tryParse(manifest(Json{{"size", "big"}}))->size);
    }

    void mandatoryFollowsTheMinimumVersion() {
        UpdateState s;
        QVERIFY(!s.isMandatory());
        // Not newer than the running version, yet the minimum is above it.
        s.manifest = UpdateManifest::tryParse(manifest(Json{{"version", "1.4.23"}, {"min_version", "1.5"}}));
        // The minimum 1.5 is above the running 1.4.23, and the offered 1.4.23 does not reach it
        // either, hence both answers are true.
        QVERIFY(s.isMandatory());
        QVERIFY(s.minimumUnavailable());
        // A minimum equal to the running version is already met.
        s.manifest->minVersion = u"1.4.23"_s;
        QVERIFY(!s.isMandatory());
        // A minimum that does not parse as a version forces nothing.
        s.manifest->minVersion = u"soon"_s;
        QVERIFY(!s.isMandatory());
    }
};

BEXLORA_TEST(UpdateManifestTest)
#include "update_manifest_test.moc"

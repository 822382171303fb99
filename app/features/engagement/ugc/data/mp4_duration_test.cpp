/*
 * Builds small movie files byte by byte and checks the length the reader finds in each, or that it
 * finds none. The helpers nest: mvhd makes the header box, moov wraps children, and the results
 * are joined into a file that write puts in a temporary folder. Other tests cover the memory
 * bound, a media box of several gigabytes, the asynchronous form and clips made by ffmpeg. Some
 * also count open descriptors, so a file left open fails them.
 */
#include "features/engagement/ugc/data/mp4_duration.h"

#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QTest>

#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;
using namespace ugc;

namespace {

QByteArray be32(quint32 v) {
    QByteArray out(4, '\0');
    qToBigEndian(v, out.data());
    return out;
}
QByteArray be64(quint64 v) {
    QByteArray out(8, '\0');
    qToBigEndian(v, out.data());
    return out;
}
// The size field counts its own 8-byte header: a payload of "abc" gives 11.
QByteArray box(const char* type, const QByteArray& payload) {
    return be32(quint32(payload.size() + 8)) + QByteArray(type, 4) + payload;
}
// A movie header as the format lays it out: version and flags, times, timescale, duration, rest.
QByteArray mvhd(int version, quint32 timescale, quint64 duration) {
    QByteArray p(1, char(version));
    p += QByteArray(3, '\0');
    if (version == 1) {
        p += be64(0) + be64(0) + be32(timescale) + be64(duration);
    } else {
        // Version 0 has just 32 bits for the duration, so a larger value loses its upper half
        // here.
        p += be32(0) + be32(0) + be32(timescale) + be32(quint32(duration));
    }
    // Fills up the fields the reader does not use; the whole box is then 108 bytes in version 0
    // and 120 in version 1.
    p += QByteArray(80, '\0');
    return box("mvhd", p);
}
QByteArray moov(const QByteArray& children) { return box("moov", children); }
// The length is given because the text holds zero bytes, at which a plain C string would end.
QByteArray ftyp() { return box("ftyp", QByteArray("isom\0\0\2\0isommp41", 16)); }

// Listing the folder takes a descriptor itself, but in every count alike, so two counts can be
// compared. Where there is no /proc both are 0 and the check says nothing.
int openFiles() { return int(QDir(u"/proc/self/fd"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size()); }

}  // namespace

class Mp4DurationTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Gives each file a new name, so no row can read what an earlier one left.
    int serial = 0;

    QString write(const QByteArray& bytes) {
        const QString path = dir.filePath(u"f%1.mp4"_s.arg(++serial));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write");
        f.write(bytes);
        return path;
    }
    std::optional<qint64> read(const QByteArray& bytes) { return readMp4DurationNow(write(bytes)); }

private slots:
    void fixtures_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("ms");  // -1: nothing
        // 36000 units at 600 a second are 60 seconds.
        const QByteArray v1 = moov(mvhd(1, 600, 36000));
        QTest::newRow("version 1") << ftyp() + v1 << qint64(60000);
        QTest::newRow("version 0") << ftyp() + moov(mvhd(0, 1000, 1999)) << qint64(1999);
        // Byte 16 is the version: 8 bytes of moov header and 8 of mvhd header come before it.
        QTest::newRow("other version reads as 0") << moov(mvhd(0, 1000, 1999)).replace(16, 1, "\x02") << qint64(1999);
        QTest::newRow("after another child")
            << moov(box("trak", QByteArray(20, 'x')) + mvhd(0, 90000, 900000)) << qint64(10000);
        // A size of 0 means the box runs to the end of the file.
        QTest::newRow("moov running to the end") << ftyp() + QByteArray(v1).replace(0, 4, be32(0)) << qint64(60000);
        // The 32-bit size of 1 announces a 64-bit one after the type. The header is then 16 bytes,
        // so the size is 120 + 16 = 136.
        QTest::newRow("64-bit moov size")
            << be32(1) + "moov" + be64(quint64(mvhd(1, 600, 36000).size() + 16)) + mvhd(1, 600, 36000) << qint64(60000);
        QTest::newRow("under 8 bytes") << QByteArray("\0\0\0\x08mo", 6) << qint64(-1);
        QTest::newRow("empty") << QByteArray() << qint64(-1);
        QTest::newRow("no moov") << ftyp() + box("mdat", "abc") << qint64(-1);
        // This mdat runs to the end of the file and so swallows the moov behind it.
        QTest::newRow("non-moov of size 0") << ftyp() + be32(0) + "mdat" + v1 << qint64(-1);
        QTest::newRow("64-bit size below 16") << be32(1) + "mdat" + be64(15) + v1 << qint64(-1);
        QTest::newRow("64-bit size cut short") << be32(1) + "mdat" + "abcd" << qint64(-1);
        QTest::newRow("size below header") << be32(7) + "free" + v1 << qint64(-1);
        QTest::newRow("timescale 0") << moov(mvhd(0, 0, 1999)) << qint64(-1);
        QTest::newRow("child below 8 before mvhd") << moov(be32(4) + "free" + mvhd(0, 1000, 1999)) << qint64(-1);
        // The moov box itself is whole, so the walk of the file accepts it; the version 1 header
        // then has 30 of the 40 bytes it needs.
        QTest::newRow("mvhd cut short") << moov(mvhd(1, 600, 36000).left(30)) << qint64(-1);
        // Only direct children are looked at: trak is stepped over whole, and the header inside it
        // is never seen.
        QTest::newRow("mvhd only in a grandchild") << moov(box("trak", mvhd(0, 1000, 1999))) << qint64(-1);
        QTest::newRow("moov beyond the file") << ftyp() + v1.left(v1.size() - 10) << qint64(-1);
        QTest::newRow("box beyond the file") << ftyp() + be32(4000) + "mdat" + v1 << qint64(-1);
        // 2^63 seconds times 1000 does not fit 64 bits, which has to be noticed before the
        // multiplication wraps round.
        QTest::newRow("milliseconds past 64 bits") << moov(mvhd(1, 1, quint64(1) << 63)) << qint64(-1);
        QTest::newRow("version 1 duration with its top bit set") << moov(mvhd(1, 1000, ~quint64(0))) << qint64(-1);
        // 2^53 times 1000 still fits, and the timescale of 1000 divides it back to 2^53.
        QTest::newRow("large version 1 duration") << moov(mvhd(1, 1000, quint64(1) << 53)) << (qint64(1) << 53);
    }
    void fixtures() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, ms);
        const int before = openFiles();
        const std::optional<qint64> got = read(bytes);
        // -1 can stand for no value because the reader never gives a negative length.
        QCOMPARE(got.value_or(-1), ms);
        QCOMPARE(openFiles(), before);
    }

    void aMissingFileGivesNothing() { QVERIFY(!readMp4DurationNow(dir.filePath(u"none.mp4"_s))); }

    // The payload bound: exactly 64 MiB is read, one byte more is not.
    void theMoovBound() {
        for (const qint64 extra : {qint64(0), qint64(1)}) {
            const QByteArray header = mvhd(0, 1000, 15000);
            const qint64 payload = maxMoovPayload + extra;
            // Only the header and the start of a "free" child are written. The child claims the
            // rest of the payload, so the boxes add up to exactly the size under test.
            const QString path =
                write(be32(quint32(payload + 8)) + "moov" + header + be32(quint32(payload - header.size())) + "free");
            QFile f(path);
            // Growing the file supplies the claimed bytes without building 64 MiB in memory. They
            // have to be there, or the check against the file's length would refuse both rounds.
            QVERIFY(f.open(QIODevice::ReadWrite) && f.resize(payload + 8));
            f.close();
            QCOMPARE(readMp4DurationNow(path).value_or(-1), extra == 0 ? 15000 : -1);
            QFile::remove(path);
        }
    }

    // A media box of several gigabytes before moov costs one header read.
    void aHugeMediaBoxIsSkipped() {
        const QString path = dir.filePath(u"big.mp4"_s);
        // 5 GiB does not fit a 32-bit size, so the box needs the 64-bit form.
        const qint64 media = qint64(5) * 1024 * 1024 * 1024;
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ftyp() + be32(1) + "mdat" + be64(quint64(media)));
        // The media size includes the box's own 16-byte header, so moov starts at 24 bytes of ftyp
        // plus 5 GiB.
        const qint64 moovAt = ftyp().size() + media;
        QVERIFY(f.resize(moovAt));  // sparse: nothing is written in between
        QVERIFY(f.seek(moovAt));
        f.write(moov(mvhd(1, 600, 36000)));
        // Closed before the read, so that the buffered moov is on disk.
        f.close();
        const int before = openFiles();
        QCOMPARE(readMp4DurationNow(path).value_or(-1), 60000);
        QCOMPARE(openFiles(), before);
        QFile::remove(path);
    }

    void theAsyncReadGivesTheSame() {
        const QString path = write(ftyp() + moov(mvhd(0, 1000, 1999)));
        // The outer optional tells that the read has finished, the inner one what it found; a
        // single one could not tell "not yet" from "nothing".
        std::optional<std::optional<qint64>> got;
        // The lambda captures nothing and takes its data as parameters, which are kept in the
        // coroutine's own frame and do not depend on the lambda object.
        auto run = [](QString p, std::optional<std::optional<qint64>>* out) -> QCoro::Task<void> {
            *out = co_await readMp4Duration(std::move(p));
        };
        QCoro::Task<void> task = run(path, &got);
        QVERIFY(testkit::waitFor([&] { return got.has_value(); }, 5000));
        QCOMPARE(got->value_or(-1), 1999);
    }

    // Clips made by a real muxer, with the movie header first and last: our whole seconds are
    // ffprobe's duration truncated.
    void realClips_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("moovFirst");
        for (const char* ext : {"mp4", "mov", "m4v"}) {
            QTest::newRow(qPrintable(QString::fromLatin1(ext) + u" moov first"_s)) << QString::fromLatin1(ext) << true;
            QTest::newRow(qPrintable(QString::fromLatin1(ext) + u" moov last"_s)) << QString::fromLatin1(ext) << false;
        }
    }
    void realClips() {
        QFETCH(QString, extension);
        QFETCH(bool, moovFirst);
        const QString ffmpeg = QStandardPaths::findExecutable(u"ffmpeg"_s);
        const QString ffprobe = QStandardPaths::findExecutable(u"ffprobe"_s);
        // Missing tools fail the test rather than skip it, so the check cannot drop out unnoticed.
        if (ffmpeg.isEmpty() || ffprobe.isEmpty()) QFAIL("ffmpeg is missing: install ffmpeg (scripts/setup does)");
        const QString path = dir.filePath(u"clip_%1_%2.%3"_s.arg(moovFirst).arg(++serial).arg(extension));
        QStringList args{u"-v"_s, u"error"_s, u"-f"_s,   u"lavfi"_s, u"-i"_s, u"testsrc=size=64x48:rate=10"_s,
                         u"-t"_s, u"3.5"_s,   u"-c:v"_s, u"mpeg4"_s};
        // ffmpeg writes moov after the media unless faststart moves it to the front.
        if (moovFirst) args << u"-movflags"_s << u"+faststart"_s;
        // By its extension alone ffmpeg would write a bare stream for m4v.
        args << u"-f"_s << (extension == u"mov" ? u"mov"_s : u"mp4"_s) << path;
        QProcess make;
        make.start(ffmpeg, args);
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);
        QFile clip(path);
        QVERIFY(clip.open(QIODevice::ReadOnly));
        const QByteArray head = clip.read(4096);
        // Shows that the clip has the layout the row asks for. With moov last, it is either behind
        // mdat or not in these 4096 bytes at all, where indexOf gives -1 and the second condition
        // fails.
        QCOMPARE(head.indexOf("moov") < head.indexOf("mdat") && head.indexOf("moov") >= 0, moovFirst);
        clip.close();

        QProcess probe;
        probe.start(ffprobe, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"format=duration"_s, u"-of"_s,
                              u"default=nw=1:nk=1"_s, path});
        QVERIFY(probe.waitForFinished(60000));
        const double seconds = probe.readAllStandardOutput().trimmed().toDouble();
        // Output that is no number converts to 0 and stops here, before it is compared.
        QVERIFY(seconds > 3);
        const std::optional<qint64> ms = readMp4DurationNow(path);
        QVERIFY(ms);
        // Both sides drop the fraction: a clip of 3.5 seconds gives 3500 / 1000 = 3 and 3.
        QCOMPARE(*ms / 1000, qint64(seconds));
    }
};

BEXLORA_TEST(Mp4DurationTest)
#include "mp4_duration_test.moc"

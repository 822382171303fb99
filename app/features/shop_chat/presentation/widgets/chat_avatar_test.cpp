/*
 * Checks how initials are cut from a name, when an avatar starts fetching, what it paints without
 * a picture, and where the Telegram badge sits. Most checks read the widget's accessors; the
 * failed-picture case renders the avatar into an image and looks at single pixels. Nothing has to
 * be shown on screen.
 */
#include "features/shop_chat/presentation/widgets/chat_avatar.h"

#include "core/time/clock.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class ChatAvatarTest : public QObject {
    Q_OBJECT
private slots:
    void initials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("empty") << QString() << u"?"_s;
        QTest::newRow("blanks") << u"  "_s << u"?"_s;
        QTest::newRow("one word") << u"aziz"_s << u"A"_s;
        QTest::newRow("three words") << u"ali vali g"_s << u"AV"_s;
        QTest::newRow("runs of blanks and tabs") << u"  ali \t\n vali  "_s << u"AV"_s;
        QTest::newRow("cyrillic") << u"шахзод юсупов"_s << u"ШЮ"_s;
        // A letter with a combining mark stays whole, as does a flag of two code points.
        QTest::newRow("combining mark") << u"e\u0301lan"_s << u"E\u0301"_s;
        QTest::newRow("flag") << u"\U0001F1FA\U0001F1FF do'kon"_s << u"\U0001F1FA\U0001F1FFD"_s;
    }
    void initials() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(chatInitials(name), initials);
    }

    void emptyAddressNeverFetches() {
        ManualClock clock;
        ChatAvatar none(clock, u"Aziz"_s, 7, std::nullopt, 28, false);
        // An address that is present but empty must behave like an absent one.
        ChatAvatar empty(clock, u"Aziz"_s, 7, u""_s, 28, false);
        QVERIFY(!none.fetching());
        QVERIFY(!empty.fetching());
        QCOMPARE(none.initials(), u"A"_s);
    }

    // An address that cannot be had leaves the initials on the author's colour.
    void failedPictureShowsInitials() {
        ManualClock clock;
        ChatAvatar avatar(clock, u"Aziz Karim"_s, 7, u"ftp://example.invalid/a.png"_s, 28, false);
        // Any non-empty address starts a fetch; that it comes to nothing shows only after the
        // pending work has settled.
        QVERIFY(avatar.fetching());
        testkit::settle();
        QVERIFY(!avatar.showsPicture());
        QImage shot(avatar.size(), QImage::Format_ARGB32_Premultiplied);
        // Starts out transparent, so a pixel with alpha 0 proves that nothing was painted there.
        shot.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground keeps the widget's background out of the shot;
        // it would otherwise fill the corners.
        avatar.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        // Left of the middle at half height: inside the circle but clear of the centred initials,
        // so the plain author colour is what shows.
        QCOMPARE(shot.pixelColor(3, 14).rgb(), ChatPalette::current().nameColor(7).rgb());
        // Clipped to a circle: the corner stays empty.
        QCOMPARE(shot.pixelColor(0, 0).alpha(), 0);
    }

    void telegramBadge() {
        ManualClock clock;
        ChatAvatar plain(clock, u"Aziz"_s, 7, std::nullopt, 40, false);
        QVERIFY(plain.badgeRect().isNull());
        QVERIFY(plain.accessibleName().isEmpty());
        ChatAvatar badged(clock, u"Aziz"_s, 7, std::nullopt, 40, true);
        // 0.42 of the size, standing 2 px beyond the lower right.
        QCOMPARE(badged.badgeRect().size(), QSize(17, 17));
        // The badge spans 25.2 to 42, which rounds outwards to 25 up to 42, or 17 pixels.
        // QRect::right() names the last pixel inside, hence 41.
        QCOMPARE(badged.badgeRect().right(), 41);
        QVERIFY(badged.accessibleName().startsWith(u"Aziz Telegram ("_s));
        QCOMPARE(badged.accessibleName(), badged.telegramTooltip());
    }
};

BEXLORA_TEST(ChatAvatarTest)
#include "chat_avatar_test.moc"

/*
 * Drives the showcase tab through real widgets and checks what the user sees against what the
 * service was sent. Each tab test registers replies on the rig's local service, opens the tab,
 * presses a card at the rectangles the delegate itself computes, then reads the model, toasts,
 * dialog or recorded requests. Replies must be registered before the step that triggers the
 * request, and results that arrive asynchronously are awaited with runUntil. Opened links are
 * normally recorded by the rig; one test instead uses a throwaway desktop environment to follow a
 * link through the system's opener.
 */
#include "features/engagement/ugc/presentation/ugc_view_showcase.h"

#include "core/state/container.h"
#include "features/engagement/ugc/presentation/ugc_view_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/remote_images.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>

#include <optional>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace ugc;

namespace {

// The same pattern registers the reply and looks up or counts the requests, so the two uses can't
// drift apart.
const QString ugcShowReportRoute = u"api/mobile/ugc/showcase/{id}/report"_s;

// The rig plus one tab. The helpers that take a row, a rectangle or a point read the tab pointer,
// so the tab has to be set first, by open() or by hand.
struct UgcShowUi : ugcviewtest::UiRig {
    explicit UgcShowUi(bool recordOpener = true) : ugcviewtest::UiRig(false, {1280, 800}, recordOpener) {
        // The Russian texts the tests compare with depend on this; it runs before the tab is
        // built. The destructor sets Uzbek again so that the choice doesn't leak into later tests.
        l10n::setLanguage(u"ru");
    }
    ~UgcShowUi() { l10n::setLanguage(u"uz"); }
    // The reply goes in before the tab exists, because the tab loads its list without further
    // prompting.
    ShowcaseTab* open(Json items) {
        rig.service.reply("GET", ugctest::showcaseRoute,
                          devserver::Reply::json(200, ugcviewtest::listBody(std::move(items))));
        tab = show(new ShowcaseTab(container()));
        return tab;
    }
    QModelIndex at(int r) const { return tab->model()->index(r); }
    // Asks the delegate's own layoutFor with the grid's current cell, so presses follow the layout
    // when sizes change. The city flag has to reflect the row's data, since a card without a city
    // has an empty city rectangle.
    UgcShowcaseCardLayout layout(int r) const {
        const QModelIndex i = at(r);
        return UgcShowcaseCardDelegate::layoutFor(tab->grid()->visualRect(i), tab->delegate()->tileSize(),
                                                  !i.data(UgcShowcaseGridModel::CityRole).toString().isEmpty());
    }
    void click(const QRect& rect) {
        QTest::mouseClick(tab->grid()->viewport(), Qt::LeftButton, {}, rect.center());
        settle();
    }
    // The point is in viewport coordinates, as the layout rectangles are; these equal image pixels
    // at a device pixel ratio of 1.
    QColor pixel(const QPoint& p) const { return tab->grid()->viewport()->grab().toImage().pixelColor(p); }
    ShowcaseTab* tab = nullptr;
};

// Passing nullptr makes a JSON null, which is how the tests leave out a name, shop, poster or
// video. Fields not replaced here keep the fixture's values, and the tests count on its 10 views
// and 2 useful marks.
Json ugcShowItem(qint64 id, Json first, Json shop, Json poster = nullptr,
                 Json video = "https://cdn.example.test/1.mp4") {
    Json item = ugctest::showcaseItemJson(id);
    item["first_name"] = std::move(first);
    item["shop_name"] = std::move(shop);
    item["poster_url"] = std::move(poster);
    item["video_url"] = std::move(video);
    return item;
}

// One flat colour, so a sampled point inside the poster gives the same answer however the picture
// is scaled or cropped to the card.
QByteArray ugcShowPng(QColor colour) {
    QImage image(270, 480, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Each channel may be off by 6, which absorbs rounding in blending and scaling: a green of 178
// accepts 172 to 184.
bool ugcShowNear(const QColor& a, const QColor& b) {
    return qAbs(a.red() - b.red()) <= 6 && qAbs(a.green() - b.green()) <= 6 && qAbs(a.blue() - b.blue()) <= 6;
}

// A desktop of the test's own whose handler for web links writes down the link it was given.
struct UgcShowDesktop {
    // Lays out a private config and data directory with a single https handler, then points the
    // environment at them. The old environment is saved before the first change, otherwise the
    // destructor would restore the test's own values.
    UgcShowDesktop() {
        given = home.filePath(u"given"_s);
        const QString handler = home.filePath(u"handler.sh"_s);
        QDir(home.path()).mkpath(u"data/applications"_s);
        QDir(home.path()).mkpath(u"config"_s);
        // The script writes to a side file and renames it, so link() sees either no file or the
        // whole link, never half of it. The single quotes keep a path with spaces in one piece.
        write(handler, "#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(given) + ".part' && mv '" +
                           QFile::encodeName(given) + ".part' '" + QFile::encodeName(given) + "'\n");
        // The desktop entry runs the script directly, which needs the execute bit.
        QFile(handler).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        write(home.filePath(u"data/applications/bexlora-ugc-handler.desktop"_s),
              "[Desktop Entry]\nType=Application\nName=Test handler\nExec=" + QFile::encodeName(handler) +
                  " %u\nMimeType=x-scheme-handler/https;\n");
        write(home.filePath(u"config/mimeapps.list"_s),
              "[Default Applications]\nx-scheme-handler/https=bexlora-ugc-handler.desktop\n");
        // An unset variable is saved as nullopt, apart from one set to an empty value, so that the
        // destructor can unset it again. Entries line up with names by index.
        for (const QByteArray& n : names)
            saved << (qEnvironmentVariableIsSet(n) ? std::optional(qgetenv(n)) : std::nullopt);
        // Everything is cleared first because xdg-open picks its method from the desktop variables
        // and may use BROWSER; a value left from the developer's session could send the link
        // elsewhere.
        for (const QByteArray& n : names) qunsetenv(n);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u"config"_s)));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(u"data"_s)));
        // The system-wide data directories are replaced too, so that handlers installed on the
        // machine are not found.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(home.filePath(u"data"_s)));
        qputenv("DISPLAY", ":99");  // only read as "a display is attached"; nothing connects to it
    }
    ~UgcShowDesktop() {
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (saved[i])
                qputenv(names[i], *saved[i]);
            else
                qunsetenv(names[i]);
        }
    }
    // The directory must already exist, hence the mkpath calls before it. The file is closed on
    // return, so its content is on hand before the script is run. It aborts on failure because a
    // constructor can't fail a test with QVERIFY.
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write the test desktop");
        f.write(bytes);
    }
    // Empty until the handler has run, which lets the caller poll it.
    QString link() const {
        QFile f(given);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Must include each variable the constructor sets; one missing here would stay changed for
    // later tests.
    const QList<QByteArray> names{"XDG_CONFIG_HOME",
                                  "XDG_DATA_DIRS",
                                  "XDG_DATA_HOME",
                                  "DISPLAY",
                                  "XDG_CURRENT_DESKTOP",
                                  "DESKTOP_SESSION",
                                  "KDE_FULL_SESSION",
                                  "GNOME_DESKTOP_SESSION_ID",
                                  "BROWSER",
                                  "WAYLAND_DISPLAY"};
    QList<std::optional<QByteArray>> saved;
    // Removes the directory and the files in it when the desktop goes away.
    QTemporaryDir home;
    QString given;
};

}  // namespace

// Each test builds its own rig, so replies, requests and toasts don't carry over from one to the
// next.
class UgcShowcaseTabTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void titlesJoinWhatIsThere_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QString>("title");
        QTest::newRow("both") << u"Aziz"_s << u"Bozor"_s << u"Aziz · Bozor"_s;
        QTest::newRow("a shop alone") << QString() << u"Bozor"_s << u"Bozor"_s;
        QTest::newRow("a name alone") << u"Aziz"_s << u""_s << u"Aziz"_s;
        QTest::newRow("neither") << QString() << QString() << u"—"_s;
        QTest::newRow("blanks") << u"  "_s << u""_s << u"—"_s;
    }
    // A null string leaves the field as constructed, while an empty one is assigned, so absent and
    // blank names are both covered. Blanks count as absent: two spaces and an empty shop give "—".
    void titlesJoinWhatIsThere() {
        QFETCH(QString, first);
        QFETCH(QString, shop);
        QFETCH(QString, title);
        UgcShowcaseItem item;
        if (!first.isNull()) item.firstName = first;
        if (!shop.isNull()) item.shopName = shop;
        QCOMPARE(ugcShowcaseTitle(item), title);
    }

    void theFirstThirtyOfTheFirstPage() {
        UgcShowUi ui;
        Json items = Json::array();
        // Five more than the limit, as if the service ignored it: the model has to cut the list to
        // 30 by itself.
        for (int i = 1; i <= 35; ++i) items.push_back(ugcShowItem(i, "Aziz", "Bozor"));
        ui.open(items);
        QAbstractItemModelTester tester(ui.tab->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(ui.tab->model()->rowCount(), 30);
        const auto asked = ui.rig.service.lastRequest("GET", ugctest::showcaseRoute);
        QVERIFY(asked);
        QCOMPARE(asked->queryValue(u"page"_s), u"1"_s);
        QCOMPARE(asked->queryValue(u"limit"_s), u"30"_s);
        // Tiles at most 260 wide, height at 0.62 of it, 12 apart.
        const QSize tile = ui.tab->delegate()->tileSize();
        QVERIFY(tile.width() <= 260);
        // Heights are whole pixels, so the ratio is only close: a 260 wide tile is 260 / 0.62 =
        // 419 high, which gives 0.6205.
        QVERIFY(qAbs(tile.width() / double(tile.height()) - 0.62) < 0.01);
        const QRect a = ui.tab->grid()->visualRect(ui.at(0));
        const QRect b = ui.tab->grid()->visualRect(ui.at(1));
        // Holds while the first two cards share a row, so the window must have room for at least
        // two tiles.
        QCOMPARE(b.left() - a.left(), tile.width() + 12);
    }

    void withoutAPosterTheTintStillPlays() {
        UgcShowUi ui;
        ui.rig.service.reply("POST", ugctest::viewRoute,
                             devserver::Reply::json(200, Json{{"data", {{"views_count", 11}}}}));
        ui.open(Json::array({ugcShowItem(5, nullptr, "Bozor")}));
        QCOMPARE(ui.at(0).data().toString(), u"Bozor"_s);
        const UgcShowcaseCardLayout l = ui.layout(0);
        const QColor surface = AppTheme::colors().surface;
        const QColor primary = AppColors::primaryColor();
        // 92 parts surface to 8 parts primary in whole numbers: channels of 255 and 0 give 23460 /
        // 100 = 234.
        const QColor tint((surface.red() * 92 + primary.red() * 8) / 100,
                          (surface.green() * 92 + primary.green() * 8) / 100,
                          (surface.blue() * 92 + primary.blue() * 8) / 100);
        QVERIFY(ugcShowNear(ui.pixel(l.picture.topLeft() + QPoint(20, 20)), tint));
        ui.click(l.picture);
        QCOMPARE(ui.opened, QStringList{u"https://cdn.example.test/1.mp4"_s});
        // The tile starts at 10 views, so 11 shows that the reply has reached the model, and the
        // request read next has certainly been sent.
        QVERIFY(ui.runUntil([&] { return ui.at(0).data(UgcShowcaseGridModel::ViewsRole).toLongLong() == 11; }));
        QCOMPARE(ugcviewtest::dumped(ui.rig.service.lastRequest("POST", ugctest::viewRoute)->json()),
                 ugcviewtest::dumped(Json{{"watched_seconds", 3}}));
    }

    void aViewCountsOnlyWhenTheVideoOpened_data() {
        QTest::addColumn<bool>("hasVideo");
        QTest::addColumn<bool>("openerTakes");
        QTest::newRow("no video") << false << true;
        QTest::newRow("the opener refuses") << true << false;
    }
    // Without a video the opener isn't even asked; with one that refuses, it is asked once. In
    // both cases no view is posted and the count stays at 10.
    void aViewCountsOnlyWhenTheVideoOpened() {
        QFETCH(bool, hasVideo);
        QFETCH(bool, openerTakes);
        UgcShowUi ui;
        ui.openerTakes = openerTakes;
        ui.open(Json::array({ugcShowItem(5, "Aziz", "Bozor", nullptr,
                                         hasVideo ? Json("https://cdn.example.test/1.mp4") : Json(nullptr))}));
        ui.click(ui.layout(0).picture);
        QCOMPARE(ui.opened.size(), hasVideo ? 1 : 0);
        QCOMPARE(ui.count("POST", ugctest::viewRoute), 0);
        QCOMPARE(ui.at(0).data(UgcShowcaseGridModel::ViewsRole).toLongLong(), 10);
    }

    void theThumbShowsTheServiceAnswer() {
        UgcShowUi ui;
        // The answer of 7 is deliberately not what local counting would give: dropping a mark from
        // 2 leaves 1. Only a tile that takes the service's number passes.
        ui.rig.service.reply("PUT", ugctest::usefulRoute,
                             devserver::Reply::json(200, Json{{"data", {{"useful_count", 7}, {"is_useful", false}}}}));
        Json item = ugcShowItem(5, "Aziz", "Bozor");
        item["is_useful"] = true;
        ui.open(Json::array({ugcShowItem(4, "Dilnoza", nullptr), item}));
        ui.click(ui.layout(1).useful);
        QVERIFY(ui.runUntil([&] { return !ui.at(1).data(UgcShowcaseGridModel::IsUsefulRole).toBool(); }));
        const auto sent = ui.rig.service.lastRequest("PUT", ugctest::usefulRoute);
        QCOMPARE(sent->params.value(u"id"_s), u"5"_s);
        QCOMPARE(ugcviewtest::dumped(sent->json()), ugcviewtest::dumped(Json{{"is_useful", false}}));
        QCOMPARE(ui.at(1).data(UgcShowcaseGridModel::UsefulCountRole).toLongLong(), 7);
        // The neighbouring card keeps its 2, so the answer was applied by id and not to the whole
        // list.
        QCOMPARE(ui.at(0).data(UgcShowcaseGridModel::UsefulCountRole).toLongLong(), 2);
        QVERIFY(ui.toasts().isEmpty());
    }

    // Right walks a card's play, thumb and flag, then on to the next card; Enter or Space does what a click does.
    void keysReachEachButtonOfACard() {
        UgcShowUi ui;
        ui.rig.service.reply("PUT", ugctest::usefulRoute,
                             devserver::Reply::json(200, Json{{"data", {{"useful_count", 3}, {"is_useful", true}}}}));
        ui.open(Json::array({ugcShowItem(4, "Dilnoza", nullptr), ugcShowItem(5, "Aziz", "Bozor")}));
        QListView* grid = ui.tab->grid();
        QVERIFY(widgettest::tabTo(grid));
        QTest::keyClick(grid, Qt::Key_Return);
        ui.settle();
        QCOMPARE(ui.opened.size(), 1);
        // The last argument follows the order of the delegate's Action values: 0 is play, 1 the
        // thumb, 2 the flag.
        widgettest::keyOnRow(grid, 0, Qt::Key_Space, 1);
        QVERIFY(ui.runUntil([&] { return ui.at(0).data(UgcShowcaseGridModel::IsUsefulRole).toBool(); }));
        QCOMPARE(ui.rig.service.lastRequest("PUT", ugctest::usefulRoute)->params.value(u"id"_s), u"4"_s);
        widgettest::keyOnRow(grid, 0, Qt::Key_Return, 2);
        ui.settle();
        QVERIFY(ui.dialog());
        QVERIFY(ui.dialog()->findChild<QLabel*>(u"ugcReportTitle"_s));
        ui.dialog()->dismiss();
        QVERIFY(ui.runUntil([&] { return !ui.dialog(); }));
        // The flag is the card's last button, so a single Right moves to the next row.
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(ui.count("POST", ugcShowReportRoute), 0);
    }

    void aFailedToggleLeavesTheTile() {
        UgcShowUi ui;
        ui.rig.service.reply("PUT", ugctest::usefulRoute,
                             devserver::Reply::json(500, Json{{"message", "Keyinroq urinib ko'ring"}}));
        ui.open(Json::array({ugcShowItem(5, "Aziz", "Bozor")}));
        ui.click(ui.layout(0).useful);
        // The tile is expected not to change, so the toast is the only sign that the failed
        // request has come back.
        QVERIFY(ui.runUntil([&] { return !ui.toasts().isEmpty(); }));
        QCOMPARE(ui.toasts(), QStringList{u"Keyinroq urinib ko'ring"_s});
        QVERIFY(!ui.at(0).data(UgcShowcaseGridModel::IsUsefulRole).toBool());
        QCOMPARE(ui.at(0).data(UgcShowcaseGridModel::UsefulCountRole).toLongLong(), 2);
    }

    // An accepted report shows the app's own translated thanks, not the reply's "ok"; a refused
    // one shows the service's message.
    void aReportNamesItsReason_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::newRow("accepted") << 200 << u"Спасибо, ваша жалоба принята"_s;
        QTest::newRow("refused") << 429 << u"Слишком много жалоб"_s;
    }
    void aReportNamesItsReason() {
        QFETCH(int, status);
        QFETCH(QString, toast);
        UgcShowUi ui;
        ui.rig.service.reply(
            "POST", ugcShowReportRoute,
            devserver::Reply::json(status, Json{{"message", status == 200 ? "ok" : "Слишком много жалоб"}}));
        ui.open(Json::array({ugcShowItem(5, "Aziz", "Bozor")}));
        // Dismissed: nothing is sent.
        ui.click(ui.layout(0).report);
        QVERIFY(ui.dialog());
        ui.dialog()->dismiss();
        QVERIFY(ui.runUntil([&] { return !ui.dialog(); }));
        // Gives a request wrongly started by the dismissal time to go out before the count is
        // taken.
        ui.settle();
        QCOMPARE(ui.count("POST", ugcShowReportRoute), 0);

        ui.click(ui.layout(0).report);
        QVERIFY(ui.dialog());
        QCOMPARE(ui.dialog()->findChild<QLabel*>(u"ugcReportTitle"_s)->text(), u"Почему вы жалуетесь?"_s);
        QStringList labels;
        // Compares the whole list, so the buttons' order matters and an extra button in the
        // dialog's content would fail too.
        for (QPushButton* b : ui.dialog()->content()->findChildren<QPushButton*>()) labels << b->text();
        QCOMPARE(labels, (QStringList{u"Неприемлемый контент"_s, u"Спам или реклама"_s, u"Вводит в заблуждение"_s,
                                      u"Оскорбительное"_s, u"Другое"_s}));
        // A button's object name is its reason key, the same "spam" that is expected in the
        // request body.
        QTest::mouseClick(ui.dialog()->content()->findChild<QPushButton*>(u"spam"_s), Qt::LeftButton);
        QVERIFY(ui.runUntil([&] { return !ui.toasts().isEmpty(); }));
        QCOMPARE(ugcviewtest::dumped(ui.rig.service.lastRequest("POST", ugcShowReportRoute)->json()),
                 ugcviewtest::dumped(Json{{"reason", "spam"}}));
        QCOMPARE(ui.toasts(), QStringList{toast});
        // Reporting a video does not take its card off the grid.
        QCOMPARE(ui.tab->model()->rowCount(), 1);
    }

    void aFailedLoadRetries() {
        UgcShowUi ui;
        ui.rig.service.reply("GET", ugctest::showcaseRoute,
                             devserver::Reply::json(500, Json{{"message", "Server xatosi"}}));
        // Shown by hand because open() would register a successful reply over the error.
        ui.tab = ui.show(new ShowcaseTab(ui.container()));
        QVERIFY(ui.runUntil([&] { return ui.tab->stack()->page() == AsyncStack::Page::Error; }));
        // Replaces the error reply before Retry is pressed. An empty list is a success: the
        // content page appears with the empty label.
        ui.rig.service.reply("GET", ugctest::showcaseRoute,
                             devserver::Reply::json(200, ugcviewtest::listBody(Json::array())));
        QCOMPARE(ui.tab->stack()->errorView()->message(), u"Server xatosi"_s);
        QTest::mouseClick(ui.tab->stack()->errorView()->retryButton(), Qt::LeftButton);
        QVERIFY(ui.runUntil([&] { return ui.tab->stack()->page() == AsyncStack::Page::Content; }));
        QVERIFY(ui.tab->emptyLabel()->isVisible());
        QCOMPARE(ui.tab->emptyLabel()->text(), u"Пока нет примеров"_s);
    }

    // The posters are PNG files over loopback, decoded in the card; one that is not there leaves
    // its area empty.
    void postersArriveOverLoopback() {
        UgcShowUi ui;
        const QColor green(0x17, 0xB2, 0x6A);
        ui.rig.service.reply("GET", u"posters/green.png"_s,
                             devserver::Reply::text(200, ugcShowPng(green), "image/png"));
        ui.rig.service.reply("GET", u"posters/gone.png"_s, devserver::Reply::empty(404));
        const QString base = ui.rig.service.baseUrl();
        ui.open(Json::array({ugcShowItem(1, "Aziz", "Bozor", (base + u"posters/green.png"_s).toStdString()),
                             ugcShowItem(2, "Aziz", "Bozor", (base + u"posters/gone.png"_s).toStdString())}));
        RemoteImages* images = ui.tab->delegate()->images();
        // Both outcomes are awaited before pixels are read, since the posters load independently
        // and either may finish first.
        QVERIFY(ui.runUntil([&] {
            return !images->image(base + u"posters/green.png"_s).isNull() &&
                   images->hasFailed(base + u"posters/gone.png"_s);
        }));
        QVERIFY(ugcShowNear(ui.pixel(ui.layout(0).picture.topLeft() + QPoint(12, 12)), green));
        // A poster that failed leaves the plain surface colour, unlike a card with no poster link,
        // which is tinted.
        QVERIFY(ugcShowNear(ui.pixel(ui.layout(1).picture.topLeft() + QPoint(12, 12)), AppTheme::colors().surface));
    }

    // The system's real opener hands the video's link to the desktop's handler for web links.
    void playReachesTheDesktopHandler() {
#if !defined(Q_OS_LINUX)
        QSKIP("the desktop's opener here is xdg-open");
#endif
        // Declared before the rig so that it is destroyed after it: the environment stays in place
        // for as long as the tab lives.
        UgcShowDesktop desktop;
        UgcShowUi ui(false);
        ui.rig.service.reply("POST", ugctest::viewRoute,
                             devserver::Reply::json(200, Json{{"data", {{"views_count", 11}}}}));
        ui.open(Json::array({ugcShowItem(5, "Aziz", "Bozor", nullptr, "https://cdn.example.test/ugc/5.mp4")}));
        ui.click(ui.layout(0).picture);
        // The handler runs in another process, outside the rig's control, so its file is polled
        // for up to 10 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(desktop.link(), u"https://cdn.example.test/ugc/5.mp4"_s, 10000);
        QVERIFY(ui.runUntil([&] { return ui.at(0).data(UgcShowcaseGridModel::ViewsRole).toLongLong() == 11; }));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after the definition.
BEXLORA_TEST(UgcShowcaseTabTest)
#include "ugc_view_showcase_test.moc"

/*
 * Checks the strict reading of the video answer, the filter on addresses, and the list and page
 * widgets against a fake service. The widget tests build a Rig, put a widget into a host window
 * and run the container until the expected state shows, then read the result through the widget's
 * accessors. A scripted answer has to be in place before the widget is built, because building it
 * reads the provider. Language comes from two places: the stored code picks the video titles,
 * while l10n::setLanguage picks the fixed texts.
 */
#include "features/guidance/guidance_videos.h"

#include "core/config/env_provider.h"
#include "core/network/network_test_support.h"
#include "core/storage/local_storage_provider.h"
#include "features/guidance/guidance_routes.h"
#include "features/guidance/presentation/guidance_videos_page.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/fake_service.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

// Wide enough for the widest window checked.
BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// Members are destroyed in reverse order, so the container goes first, while the service it talks
// to and the list its opener writes to still exist. Keep tc declared last.
struct Rig {
    Rig() {
        // The demo answers serve the tests that script none; videos() puts another answer in their
        // place.
        service.installDemo();
        const EnvUrls urls = service.devUrls();
        tc = std::make_unique<testkit::TestContainer>(
            std::vector<Override>{storeDirectoryProvider.overrideWithValue(dir.path()),
                                  envProvider.overrideWith([urls](Ref) { return std::make_unique<Env>(urls); }),
                                  urlOpenerProvider.overrideWith([this](Ref) -> UrlOpener {
                                      return [this](const QUrl& url) {
                                          // Records the address and reports success, so a click in
                                          // a test starts no browser.
                                          opened.append(url.toString());
                                          return true;
                                      };
                                  })});
        // Storage is initialised here, before a widget reads the language from it.
        nettest::finish(tc->container().read(localStorageProvider).init(), tc->clock());
    }
    // The list reads this code when it renders, so call it before the rows are built.
    void setLang(const QString& lang) {
        nettest::finish(tc->container().read(localStorageProvider).setLang(lang), tc->clock());
    }
    // The status is 200 whatever the body holds, so an error view after this call comes from
    // reading the body and not from the status.
    void videos(const Json& body) { service.reply("GET", u"api/mobile/guidance-videos"_s, Reply::json(200, body)); }

    ManualClock serviceClock;
    testkit::FakeService service{serviceClock};
    QTemporaryDir dir;
    QStringList opened;
    std::unique_ptr<testkit::TestContainer> tc;
};

// Joins what each row's two labels show, as in "💵 Kassa bilan ishlash", so one comparison covers
// emoji, title and order.
QStringList titles(GuidanceVideosList* list) {
    QStringList out;
    for (GuidanceVideoRow* row : list->rows())
        out.append(row->emojiLabel()->text() + u" "_s + row->titleLabel()->text());
    return out;
}

}  // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds, and
// calls cleanup() after each run.
class GuidanceVideosTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The language is global to the process: without this reset, a test that switched to Russian
    // would change the texts the next one compares.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // An absent "data" is an empty list, but one of the wrong type is an error. The unknown key
    // "slug" in the two-video row must not make the answer unreadable.
    void answersAreReadStrictly_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");  // -1: unreadable
        QTest::newRow("no data") << QByteArray("{}") << 0;
        QTest::newRow("two videos") << QByteArray(R"({"data":[{"slug":"a","title_uz":"A"},{"emoji":"💵"}]})") << 2;
        QTest::newRow("title is a number") << QByteArray(R"({"data":[{"title_uz":5}]})") << -1;
        QTest::newRow("url is an object") << QByteArray(R"({"data":[{"youtube_url":{}}]})") << -1;
        QTest::newRow("data is an object") << QByteArray(R"({"data":{"title_uz":"A"}})") << -1;
    }
    void answersAreReadStrictly() {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        // Both wrong outcomes fail: a body that parses when -1 is expected fails the size check,
        // since no list has that size, and a throw where a count is expected fails in the handler.
        try {
            const GuidanceVideos videos = parseGuidanceVideos(Json::parse(body.toStdString()));
            QCOMPARE(videos.size(), count);
            // Only one data row expects 2, and QCOMPARE has already returned on a different size,
            // so both indexes exist.
            if (count == 2) {
                QCOMPARE(videos[0].emoji, u"📋"_s);  // the default
                QCOMPARE(videos[1].emoji, u"💵"_s);
                QCOMPARE(videos[1].titleUz, QString());
            }
        } catch (const std::exception&) {
            QCOMPARE(count, -1);
        }
    }

    // An address without a scheme is refused too, although a browser's address bar would accept
    // it: as a URL it is merely a relative path.
    void onlyWebAddressesAreOpened_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << u"https:"_s + u"//www.youtube.com/watch?v=abc"_s << true;
        QTest::newRow("http") << u"http:"_s + u"//youtu.be/abc"_s << true;
        QTest::newRow("file") << u"file:"_s + u"///C:/Windows/System32/calc.exe"_s << false;
        QTest::newRow("file, host form") << u"file:"_s + u"//server/share/x.lnk"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("no scheme") << u"www.youtube.com/watch"_s << false;
        QTest::newRow("empty") << u""_s << false;
    }
    void onlyWebAddressesAreOpened() {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        QStringList handed;
        const bool result = openGuidanceVideo(url, [&](const QUrl& u) {
            handed.append(u.toString());
            return true;
        });
        QCOMPARE(result, opens);
        QCOMPARE(handed.size(), opens ? 1 : 0);
    }

    void thePageListsTheVideosInTheStoredLanguage() {
        Rig rig;
        // Declared after the rig, so the window goes before the container that the list holds a
        // reference to.
        widgettest::HostFixture f(QSize(1000, 600));
        auto* page = f.setContent(new GuidanceVideosPage(*rig.tc));
        QCOMPARE(page->headingLabel()->text(), u"Video qo'llanmalar"_s);
        // Has to be checked before runUntil, while the answer is still outstanding.
        QVERIFY(page->list()->spinner()->isVisible());
        QVERIFY(rig.tc->runUntil([&] { return !page->list()->rows().isEmpty(); }));
        // No language was stored in this test, so the titles are the Uzbek ones.
        QCOMPARE(titles(page->list()),
                 (QStringList{u"📝 Birinchi qarzni yozish"_s, u"💵 Kassa bilan ishlash"_s, u"📋 Ombor va mahsulotlar"_s}));
        QVERIFY(!page->list()->spinner()->isVisible());
        testkit::saveScreenshot(f.window.get(), u"guidance_page"_s);

        // mouseClick sends a press and a release; a row needs both before it emits clicked().
        QTest::mouseClick(page->list()->rows().at(1), Qt::LeftButton);
        QCOMPARE(rig.opened, QStringList{u"https:"_s + u"//www.youtube.com/watch?v=demo00002"_s});

        // The page is not rebuilt: the new heading has to arrive through its changeEvent().
        l10n::setLanguage(u"ru");
        QCOMPARE(page->headingLabel()->text(), u"Видеоруководства"_s);
    }

    // The code "kk" has no title of its own and gets the Uzbek one, like "uz".
    void titlesFollowTheStoredLanguage_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("title");
        QTest::newRow("ru") << u"ru"_s << u"Долг"_s;
        QTest::newRow("en") << u"en"_s << u"Debt"_s;
        QTest::newRow("uz") << u"uz"_s << u"Qarz"_s;
        QTest::newRow("other") << u"kk"_s << u"Qarz"_s;
    }
    void titlesFollowTheStoredLanguage() {
        QFETCH(QString, lang);
        QFETCH(QString, title);
        Rig rig;
        rig.setLang(lang);
        // The second video has only an Uzbek title, which shows that Russian does not fall back to
        // it.
        rig.videos(Json{
            {"data",
             {{{"title_uz", "Qarz"}, {"title_ru", "Долг"}, {"title_en", "Debt"}}, {{"title_uz", "Faqat o'zbekcha"}}}}});
        widgettest::HostFixture f(QSize(1000, 600));
        auto* list = f.setContent(new GuidanceVideosList(*rig.tc));
        QVERIFY(rig.tc->runUntil([&] { return !list->rows().isEmpty(); }));
        QCOMPARE(list->rows().at(0)->titleLabel()->text(), title);
        // A title missing in the language shows empty.
        if (lang == u"ru") QCOMPARE(list->rows().at(1)->titleLabel()->text(), QString());
    }

    void emptyAndFailedLists() {
        Rig rig;
        // An object without "data" reads as an empty list, so the empty text is due and not the
        // error view.
        rig.videos(Json::object());
        widgettest::HostFixture f(QSize(1000, 600));
        {
            auto* list = f.setContent(new GuidanceVideosList(*rig.tc));
            QVERIFY(rig.tc->runUntil([&] { return list->emptyLabel()->isVisible(); }));
            QCOMPARE(list->emptyLabel()->text(), u"Video qo'llanmalar yo'q"_s);
            // The list's subscription ends with it. Once the container has settled, the provider
            // is gone, and the next list has to load again instead of showing this empty answer.
            delete list;
        }
        rig.tc->settle();  // nothing is kept between visits
        QVERIFY(!rig.tc->container().exists(guidanceVideosProvider));

        rig.videos(Json{{"data", {{{"title_uz", 5}}}}});
        auto* list = f.setContent(new GuidanceVideosList(*rig.tc));
        QVERIFY(rig.tc->runUntil([&] { return list->errorView()->isVisible(); }));
        QVERIFY(!list->errorView()->message().isEmpty());
        QVERIFY(list->rows().isEmpty());
        testkit::saveScreenshot(f.window.get(), u"guidance_error"_s);

        // The new answer must be scripted before the click, because retry invalidates the provider
        // and the same list widget then loads again.
        rig.videos(Json{{"data", {{{"title_uz", "Endi bor"}}}}});
        QTest::mouseClick(list->errorView()->retryButton(), Qt::LeftButton);
        QVERIFY(rig.tc->runUntil([&] { return !list->rows().isEmpty(); }));
        QVERIFY(!list->errorView()->isVisible());
        QCOMPARE(list->rows().at(0)->titleLabel()->text(), u"Endi bor"_s);
    }

    // A full list of long titles, and the failed list, in the space the shell leaves a page at
    // the smallest and a wide window, in both languages: nothing is cut off.
    void thePageShowsWhole_data() { testkit::addWindowRows(); }
    void thePageShowsWhole() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        Rig rig;
        // Both settings are needed: the stored code selects the long titles, the l10n one the
        // heading.
        rig.setLang(language);
        l10n::setLanguage(language);
        Json list = Json::array();
        for (int i = 1; i <= 12; ++i)
            list.push_back(Json{
                {"title_uz",
                 "Qarzni SMS orqali eslatish va muddati o'tgan to'lovlarni kuzatish, " + std::to_string(i) + "-qism"},
                {"title_ru", "Напоминание о долге по SMS и контроль просроченных платежей, часть " + std::to_string(i)},
                {"emoji", "📝"},
                {"youtube_url", "https://www.youtube.com/watch?v=demo0000" + std::to_string(i)}});
        rig.videos(Json{{"data", list}});
        const QSize size = testkit::pageSizeIn(window);
        widgettest::HostFixture f(size);
        // A failed QVERIFY2 returns from this lambda only, so the test still goes on to the error
        // page and the failure stays recorded.
        const auto expectWhole = [&](const QString& name) {
            testkit::settle(50);
            const QStringList problems = testkit::textFitProblems(f.window.get());
            QVERIFY2(problems.isEmpty(), qPrintable(name + u":\n"_s + problems.join(u'\n')));
            QVERIFY(!testkit::saveScreenshot(f.window.get(), u"%1_%2_%3"_s.arg(name).arg(window.width()).arg(language))
                         .isEmpty());
        };
        {
            auto* page = f.setContent(new GuidanceVideosPage(*rig.tc));
            QVERIFY(rig.tc->runUntil([&] { return page->list()->rows().size() == 12; }));
            expectWhole(u"guidance_fit_list"_s);
            delete page;
        }
        // Lets the provider go after the first page, so that the second page asks again and meets
        // the 500.
        rig.tc->settle();
        rig.service.reply("GET", u"api/mobile/guidance-videos"_s, Reply::json(500, Json{{"message", "down"}}));
        auto* page = f.setContent(new GuidanceVideosPage(*rig.tc));
        QVERIFY(rig.tc->runUntil([&] { return page->list()->errorView()->isVisible(); }));
        expectWhole(u"guidance_fit_error"_s);
    }

    void theRouteBuildsThePage() {
        Rig rig;
        const QList<RouteDef> routes = guidanceRoutes();
        QCOMPARE(routes.size(), 1);
        QCOMPARE(routes[0].pattern, u"/guidance"_s);
        // The caller owns the built page; as a later local than the rig, it is deleted while the
        // container still exists.
        std::unique_ptr<QWidget> page(routes[0].build(*rig.tc, RouteMatch{}));
        QVERIFY(qobject_cast<GuidanceVideosPage*>(page.get()));
    }
};

BEXLORA_TEST(GuidanceVideosTest)
#include "guidance_videos_test.moc"

// The FAQ on the demo service: two answers found by search and read, each view counted once,
// and the page saved in both languages and two window sizes (build/screenshots/faq_demo_*.png).
#include "core/shop/shop_test_support.h"
#include "core/state/container.h"
#include "core/storage/local_storage.h"
#include "devserver/demo/world.h"
#include "features/faq/presentation/faq_list_model.h"
#include "features/faq/presentation/faq_page.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

using namespace Qt::StringLiterals;
using namespace faq;

namespace {

// Signs in the demo user, opens the page with no id and waits until it is idle, so a test starts
// with the first entry already open.
struct FaqDemoRoad {
    FaqDemoRoad(const QString& language, QSize size = {1024, 640})
        : rig(shoptest::RigOptions{.demo = true, .realtime = false}), host(size) {
        widgettest::prepareApplication();
        rig.signIn(devserver::demoUserId);
        // The language is set twice because the stored one goes into the list request, while l10n
        // picks the interface texts. Both come before the page is built.
        rig.run(rig.store().setLang(language));
        l10n::setLanguage(language);
        page = host.setContent(new FaqPage(rig.container(), std::nullopt));
        settle();
    }
    // Real work must end first, then the rig settles; posted Qt events come last, because layout
    // changes are delivered through them.
    void settle() {
        rig.tc->runUntil([this] { return rig.tc->clock().realWorkInFlight() == 0; }, 0);
        rig.tc->settle();
        QCoreApplication::processEvents();
    }
    // Types the search, then opens the only entry it leaves.
    QString find(const QString& words) {
        page->search()->clear();
        page->search()->setText(words);
        // The filter acts as soon as the text changes, so the rows can be counted without
        // settling. Any count but one is returned as text, such as "rows: 2", which makes the
        // caller's comparison fail.
        if (page->model()->rowCount() != 1) return u"rows: "_s + QString::number(page->model()->rowCount());
        // An item view takes its mouse events on the viewport, and visualRect() is in viewport
        // coordinates.
        QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {},
                          page->list()->visualRect(page->model()->index(0)).center());
        settle();
        return page->detail() ? page->detail()->answer()->text() : QString();
    }
    int views() const { return rig.service.count("POST", u"api/mobile/faqs/{id}/increase-mobile-view-count"_s); }

    // The rig is declared before the host, so the window is destroyed while the container still
    // exists.
    shoptest::Rig rig;
    widgettest::HostFixture host;
    FaqPage* page = nullptr;
};

}  // namespace

class FaqPageDemoTest : public QObject {
    Q_OBJECT
private slots:
    // The language is shared by the whole process, and cleanup() runs even when a check has ended
    // the test early.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void twoAnswersFoundBySearch() {
        FaqDemoRoad road(u"uz"_s);
        QCOMPARE(road.page->model()->rowCount(), 8);
        QCOMPARE(road.views(), 1);  // the first entry, selected by default
        QVERIFY(road.find(u"chek"_s).startsWith(u"Sozlamalarda printerni tanlang"_s));
        // Capitals find the entry too: the search ignores case.
        QVERIFY(road.find(u"SOTUVCHI"_s).startsWith(u"Do'kon sozlamalarida sotuvchini"_s));
        QCOMPARE(road.page->selectedId(), 5);
        // One view for the entry opened by default and one for each of the two found: 1 + 2 = 3.
        QCOMPARE(road.views(), 3);
        road.find(u"chek"_s);
        // This entry was counted when first opened, so reading it again adds nothing.
        QCOMPARE(road.views(), 3);
        // The answer's emphasis marks are not printed.
        QCOMPARE(road.find(u"mijozni qanday"_s),
                 u"Mijozlar bo'limida Qo'shish tugmasini bosing va ism hamda telefonni kiriting."_s);
    }

    void pictures() {
        for (const QSize size : {QSize(1024, 640), QSize(1600, 900)})
            for (const QString& language : {u"uz"_s, u"ru"_s}) {
                FaqDemoRoad road(language, size);
                // Opens an entry so that its answer is in the picture; clearing the search then
                // brings the whole list back beside it.
                road.find(language == u"ru" ? u"чек"_s : u"chek"_s);
                road.page->search()->clear();
                road.settle();
                // Language and width keep the four names apart, for example faq_demo_uz_1024 and
                // faq_demo_ru_1600.
                const QString name = u"faq_demo_"_s + language + u'_' + QString::number(size.width());
                QVERIFY(!testkit::saveScreenshot(road.host.window.get(), name).isEmpty());
            }
    }
};

BEXLORA_TEST(FaqPageDemoTest)
#include "faq_page_demo_test.moc"

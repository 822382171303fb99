// The road a new user walks on the demo service: the businesses by activity, nearest within
// 20 km and a page more, a call that is copied where no phone app answers, the own business
// published and listed, a member from the room blocked and unblocked again. The pages are
// photographed at the smallest and a large window, in both languages.
#include "core/desktop/url_opener.h"
#include "features/community/community_routes.h"
#include "features/community/data/community_repository.h"
#include "features/community/presentation/community_blocked_page.h"
#include "features/community/presentation/community_blocked_page_model.h"
#include "features/community/presentation/community_chat_view.h"
#include "features/community/presentation/community_directory.h"
#include "features/community/presentation/community_directory_model.h"
#include "features/community/presentation/community_member_page.h"
#include "features/community/presentation/community_page.h"
#include "features/community/presentation/community_profile_page.h"
#include "features/community/presentation/community_thread_model.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/page_tab_bar.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>

#include "core/shop/shop_test_support.h"
#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace community;

namespace {

// A signed-in demo shop, a navigator that records and a host window. The rig is created unstarted,
// because the overrides must be in place before start() sets it going; signing in and choosing the
// shop come after that.
struct CommunityDemoRig {
    explicit CommunityDemoRig(QSize window = {1280, 800})
        : rig(shoptest::RigOptions{.demo = true, .realtime = false, .start = false}), host(window) {
        nav.poppable = true;
        // The opener answers false for each address, as on a computer with no phone app. This
        // sends a call down the path that copies the number.
        rig.extraOverrides = {navigatorProvider.overrideWithInstance(nav),
                              urlOpenerProvider.overrideWithValue(UrlOpener([](const QUrl&) { return false; }))};
        rig.start();
        rig.signIn(1);
        rig.selectShop(1);
    }
    // First waits until no real work is in flight, then lets the test clock's container settle,
    // and last delivers the Qt events that this has posted. Call it after each action whose result
    // is checked.
    void settle() {
        rig.tc->runUntil([this] { return rig.tc->clock().realWorkInFlight() == 0; }, 0);
        rig.tc->settle();
        QCoreApplication::processEvents();
    }
    template <typename W>
    W* show(W* page) {
        W* shown = host.setContent(page);
        settle();
        return shown;
    }
    void clear() {
        // Only direct children are deleted; deeper widgets go with their parents. findChildren()
        // returns a list of its own, so deleting while looping is fine. Pointers into the old page
        // dangle afterwards, so copy out what is still needed before the call.
        for (QWidget* w : host.page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete w;
    }
    QStringList names(CommunityDirectory* dir) const {
        QStringList out;
        for (int i = 0; i < dir->model()->rowCount(); ++i) out << dir->model()->index(i).data().toString();
        return out;
    }
    QString shot(const QString& name) {
        // Pending events go first, so the picture includes the latest layout and repaint. The
        // tests take an empty result as a failure.
        QCoreApplication::processEvents();
        return testkit::saveScreenshot(host.window.get(), name);
    }

    // The order matters: members are destroyed in reverse, so the host with its widgets goes
    // first, then the rig, and last the navigator, to which the rig's override refers.
    testkit::RecordingNavigator nav;
    shoptest::Rig rig;
    widgettest::HostFixture host;
};

}  // namespace

class CommunityPagesDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The language is global and outlives a test. Qt Test calls this after each test and each data
    // row, so a run in Russian doesn't leak into the next.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void theRoad() {
        l10n::setLanguage(u"ru");
        CommunityDemoRig r;
        ProviderContainer& c = r.rig.container();
        // Tab 1 makes the constructor build the directory at once, so directory() isn't null
        // below.
        auto* page = r.show(new CommunityPage(c, 1));
        CommunityDirectory* dir = page->directory();
        QVERIFY(dir);
        QVERIFY(dir->hasLocation());
        QCOMPARE(dir->model()->rowCount(), 12);
        QCOMPARE(dir->activityBox()->count(), 7);

        // An activity, then the nearest within 20 km.
        emit dir->activityBox()->activated(2);
        r.settle();
        const int clothes = dir->model()->rowCount();
        // The filter has to narrow the list without emptying it: 1 to 11 rows of the former 12.
        QVERIFY(clothes > 0 && clothes < 12);
        // A combo box emits activated() only for a user's choice, not for setCurrentIndex(), so
        // the signal is sent by hand. The box's own current index stays as it was.
        emit dir->sortBox()->activated(1);
        r.settle();
        QTest::mouseClick(dir->radiusSwitch(), Qt::LeftButton);
        r.settle();
        // Press, move and release, as in a drag. The slider's position is not the distance itself:
        // position 10 reads as 20 km.
        dir->radiusSlider()->setSliderDown(true);
        dir->radiusSlider()->setValue(10);
        dir->radiusSlider()->setSliderDown(false);
        r.settle();
        QCOMPARE(dir->radiusLine()->text(), u"Расстояние (км): 20 km"_s);
        // Starting at -1 lets a first distance of 0 pass. After that each row must be at least as
        // far as the one before, equal distances included.
        double last = -1;
        for (int i = 0; i < dir->model()->rowCount(); ++i) {
            const double km = dir->model()->index(i).data(CommunityDirectoryModel::DistanceRole).toDouble();
            QVERIFY(km >= last && km <= 20);
            last = km;
        }

        // Every activity, and a page more.
        emit dir->activityBox()->activated(0);
        r.settle();
        QVERIFY(dir->moreButton()->isVisibleTo(dir));
        QTest::mouseClick(dir->moreButton(), Qt::LeftButton);
        r.settle();
        QVERIFY(dir->model()->rowCount() > 12);

        // A call where no phone app answers: the number is copied.
        QString phone;
        // Rows without a phone are skipped; the loop stops at the first number it finds.
        for (int i = 0; i < dir->model()->rowCount() && phone.isEmpty(); ++i)
            phone = dir->model()->index(i).data(CommunityDirectoryModel::PhoneRole).toString();
        dir->call(phone);
        QCOMPARE(QGuiApplication::clipboard()->text(), phone);
        QCOMPARE(overlaytest::toastTexts(*r.host.host), QStringList{u"Номер скопирован: "_s + phone});

        // The own business: a phone too long is refused by the service, then it is published.
        dir->editProfile();
        r.settle();
        QCOMPARE(r.nav.lastLocation(), u"/community/profile"_s);
        // Kept now, because the form's pop will later be the last entry in calls. It is the answer
        // the directory is still waiting for.
        const ResultPromise asked = *r.nav.calls.back().result;
        // The navigator only records the push, so the form is built by hand from the extra value
        // that was pushed with it.
        auto* profile = new CommunityProfilePage(c, communityCategoriesOf(r.nav.calls.back().extra));
        // The form is laid over the window and doesn't replace the content, so the directory
        // underneath stays alive to receive the answer.
        profile->setParent(r.host.window.get());
        profile->setGeometry(r.host.window->rect());
        profile->show();
        r.settle();
        profile->nameField()->edit()->setText(u"Demo Do'kon"_s);
        profile->activityBox()->setCurrentIndex(0);
        emit profile->activityBox()->activated(0);
        // 26 characters, which the service refuses; the number tried next has 17 and passes.
        profile->phoneField()->edit()->setText(u"+998 90 123 45 67 ext 1234"_s);
        QTest::mouseClick(profile->publishedSwitch(), Qt::LeftButton);
        QTest::mouseClick(profile->saveButton(), Qt::LeftButton);
        r.settle();
        // The service answers in the language the client asks in.
        QVERIFY(QStringList({u"Номер телефона слишком длинный"_s, u"Telefon raqami juda uzun"_s})
                    .contains(profile->errorLabel()->text()));
        // Only the phone is changed. The name, the activity and the switch must have survived the
        // refused save for the second one to succeed.
        profile->phoneField()->edit()->setText(u"+998 90 123 45 67"_s);
        QTest::mouseClick(profile->saveButton(), Qt::LeftButton);
        r.settle();
        QCOMPARE(r.nav.calls.back().kind, u"pop"_s);
        QCOMPARE(r.nav.calls.back().extra, QVariant(true));
        delete profile;
        // Does the router's part: hands the form's true back to the directory, which then shows
        // the toast and loads the list with the new business in it.
        asked.complete(true);
        r.settle();
        QCOMPARE(overlaytest::toastTexts(*r.host.host), QStringList{u"Сохранено"_s});
        QVERIFY(r.names(dir).contains(u"Demo Do'kon"_s));

        // A member from the room, blocked, then unblocked from the list.
        QTest::mouseClick(page->tabs(), Qt::LeftButton, {}, page->tabs()->tabRect(0).center());
        r.settle();
        QVERIFY(page->chat());
        qint64 author = 0;
        for (const CommunityMessage& m : page->chat()->model()->messages())
            if (m.authorId != 1 && m.authorId != 0) author = m.authorId;
        QVERIFY(author);
        r.clear();
        auto* member = r.show(new CommunityMemberPage(c, author));
        QVERIFY(member->blockButton()->isVisibleTo(member));
        QTest::mouseClick(member->blockButton(), Qt::LeftButton);
        r.settle();
        overlaytest::topDialog(*r.host.host)->done(true);
        r.settle();
        // Without a reload this would still be the member as first loaded; the block has to come
        // back from the service.
        QVERIFY(member->member()->isBlocked);
        r.clear();
        auto* blocked = r.show(new CommunityBlockedPage(c));
        QCOMPARE(blocked->model()->rowCount(), 1);
        blocked->unblock(0);
        r.settle();
        QCOMPARE(blocked->model()->rowCount(), 0);
        QCOMPARE(blocked->emptyLine()->text(), u"Вы никого не заблокировали."_s);
    }

    void screenshots_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        QTest::newRow("1024 ru") << QSize(1024, 640) << u"ru"_s;
        QTest::newRow("1024 uz") << QSize(1024, 640) << u"uz"_s;
        QTest::newRow("1600 ru") << QSize(1600, 900) << u"ru"_s;
        QTest::newRow("1600 uz") << QSize(1600, 900) << u"uz"_s;
    }
    void screenshots() {
        QFETCH(QSize, size);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        // Size and language go into the file name, such as 1024_ru, so the four rows don't
        // overwrite each other's pictures.
        const QString tag = QString::number(size.width()) + u'_' + language;
        CommunityDemoRig r(size);
        ProviderContainer& c = r.rig.container();
        auto* page = r.show(new CommunityPage(c, 1));
        CommunityDirectory* dir = page->directory();
        // The index is set as well as the signal sent: the signal does the sorting, and the index
        // makes the box show the choice in the picture.
        dir->sortBox()->setCurrentIndex(1);
        emit dir->sortBox()->activated(1);
        r.settle();
        QTest::mouseClick(dir->radiusSwitch(), Qt::LeftButton);
        r.settle();
        QVERIFY(!r.shot(u"community_directory_"_s + tag).isEmpty());
        QTest::mouseClick(page->tabs(), Qt::LeftButton, {}, page->tabs()->tabRect(0).center());
        r.settle();
        QVERIFY(page->chat() && page->chat()->isVisible());
        QVERIFY(!r.shot(u"community_page_chat_"_s + tag).isEmpty());

        r.clear();
        auto* profile = r.show(new CommunityProfilePage(c, std::nullopt));
        QTest::mouseClick(profile->publishedSwitch(), Qt::LeftButton);
        // Saved with an empty name, so the form marks the field for the first picture. The second
        // picture needs a filled form that fails on the phone instead.
        QTest::mouseClick(profile->saveButton(), Qt::LeftButton);
        r.settle();
        QVERIFY(!profile->nameField()->error().isEmpty());
        QVERIFY(!r.shot(u"community_profile_required_"_s + tag).isEmpty());
        profile->nameField()->edit()->setText(u"Demo Do'kon"_s);
        emit profile->activityBox()->activated(1);
        profile->activityBox()->setCurrentIndex(1);
        profile->phoneField()->edit()->setText(u"+998 90 123 45 67 ext 1234"_s);
        QTest::mouseClick(profile->saveButton(), Qt::LeftButton);
        r.settle();
        QVERIFY(!profile->errorLabel()->text().isEmpty());
        QVERIFY(!r.shot(u"community_profile_errors_"_s + tag).isEmpty());

        r.clear();
        auto* member = r.show(new CommunityMemberPage(c, 201));
        QVERIFY(member->blockButton()->isVisibleTo(member));
        QVERIFY(!r.shot(u"community_member_"_s + tag).isEmpty());
        QTest::mouseClick(member->blockButton(), Qt::LeftButton);
        r.settle();
        overlaytest::topDialog(*r.host.host)->done(true);
        r.settle();
        // The second block goes straight through the repository, with no page or dialog. With 201
        // blocked above and 203 here, the list must show two rows.
        r.rig.run(c.read(communityRepositoryProvider).block(203));

        r.clear();
        auto* blocked = r.show(new CommunityBlockedPage(c));
        QCOMPARE(blocked->model()->rowCount(), 2);
        QVERIFY(!r.shot(u"community_blocked_"_s + tag).isEmpty());
    }
};

BEXLORA_TEST(CommunityPagesDemoTest)
#include "community_pages_demo_test.moc"

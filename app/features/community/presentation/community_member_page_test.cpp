/*
 * Drives the member page, the blocked users' page with its model, and the avatar helpers against
 * canned service replies. Replies are queued on the PagesRig before the page is shown, because the
 * checks right after show() already expect the first load to be done. A test then clicks, settles
 * the rig and compares labels, toasts and request counts; the counts tell a real reload from a
 * page that only redrew itself. Tests that talk to the service build a rig of their own, so
 * replies and counts don't carry over from one to the next.
 */
#include "features/community/presentation/community_member_page.h"

#include "features/community/community_controller.h"
#include "features/community/presentation/community_blocked_page.h"
#include "features/community/presentation/community_blocked_page_delegate.h"
#include "features/community/presentation/community_blocked_page_model.h"
#include "features/community/presentation/community_pages_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace communitytest;
using namespace community;

namespace {

// The name is padded on purpose: the page has to show "vali" and the avatar "V". count is
// independent of businesses, so a reply can claim 3 businesses and list none.
Json memberTestJson(qint64 id, bool blocked, Json businesses = Json::array(), qint64 count = 0) {
    return Json{{"data",
                 {{"id", id},
                  {"name", "  vali  "},
                  {"avatar_url", nullptr},
                  {"businesses_count", count},
                  {"businesses", std::move(businesses)},
                  {"is_blocked", blocked}}}};
}

// One complete row and one with gaps: user 8 has no name and a date that can't be parsed, which
// must cost only the date and not the row.
Json blockedTestJson() {
    return Json{{"data", Json::array({Json{{"user_id", 7}, {"name", "Ali"}, {"blocked_at", "2026-01-08T12:00:00Z"}},
                                      Json{{"user_id", 8}, {"name", nullptr}, {"blocked_at", "bad"}}})}};
}

}  // namespace

class CommunityMemberPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void theInitialIsTheFirstPerceivedCharacter_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("spaces") << u"  ali"_s << u"A"_s;
        QTest::newRow("empty") << QString() << u"?"_s;
        QTest::newRow("blank") << u"   "_s << u"?"_s;
        // A flag is two code points and four UTF-16 units, so taking the first QChar, or even the
        // first code point, would not give it back whole.
        QTest::newRow("flag") << u"🇺🇿 Do'kon"_s << u"🇺🇿"_s;
        QTest::newRow("cyrillic") << u"ёлка"_s << u"Ё"_s;
    }
    void theInitialIsTheFirstPerceivedCharacter() {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        // The null string of the "empty" row becomes nullopt, an absent name, while "blank" passes
        // a present name that trims to nothing. Both must end in "?".
        QCOMPARE(communityInitial(name.isNull() ? std::nullopt : std::optional(name)), initial);
    }

    // A picture address shows the picture in place of the letter.
    void anAvatarWithAnAddressShowsThePicture() {
        PagesRig r;
        const QString url = r.rig.service.devUrls().dev + u"/storage/avatar.png"_s;
        // Both avatars are declared after the rig and so are destroyed before the container they
        // were given.
        CommunityAvatar pictured(r.rig.container(), url, u"ali"_s, 18);
        QVERIFY(pictured.showsPicture());
        // QString() arrives as an engaged optional holding a null string, not as nullopt, so a
        // present but empty address must also fall back to the letter.
        CommunityAvatar lettered(r.rig.container(), QString(), u"ali"_s, 18);
        QVERIFY(!lettered.showsPicture());
        QCOMPARE(lettered.initial(), u"A"_s);
        r.settle();
    }

    void ownPageHasNoBlockButton() {
        PagesRig r;
        r.rig.service.reply("GET", memberRoute,
                            devserver::Reply::json(200, memberTestJson(1, false, Json::array(), 3)));
        auto* page = r.show(new CommunityMemberPage(r.rig.container(), 1));
        // isVisibleTo(page) asks whether the button would show together with the page, so the
        // answer doesn't depend on the window being on screen.
        QVERIFY(!page->blockButton()->isVisibleTo(page));
        QCOMPARE(page->nameLabel()->text(), u"vali"_s);
        // The 3 comes from businesses_count, not from the length of the list, which is empty here;
        // that is why the count and the empty note stand side by side.
        QCOMPARE(page->countLine()->text(), u"Лимит бизнесов: 3"_s);
        QVERIFY(page->emptyNote()->isVisibleTo(page));
        QCOMPARE(page->emptyNote()->text(), u"Этот пользователь не открыл данные о бизнесе в сообществе."_s);
        QCOMPARE(page->avatar()->initial(), u"V"_s);
    }

    void businessesShowTheirLines() {
        PagesRig r;
        // The second business has a null name and neither category nor phone: missing fields are
        // allowed and the card still appears with its address.
        const Json businesses = Json::array({Json{{"name", "Do'kon"}, {"category", "Kiyim"}, {"phone", "+998 90"}},
                                             Json{{"name", nullptr}, {"address", "Toshkent"}}});
        r.rig.service.reply("GET", memberRoute, devserver::Reply::json(200, memberTestJson(7, false, businesses, 2)));
        auto* page = r.show(new CommunityMemberPage(r.rig.container(), 7));
        QVERIFY(!page->emptyNote()->isVisibleTo(page));
        QCOMPARE(page->businessCards().size(), 2);
        // Only the first two lines have a fixed order, name and then category. The phone and
        // address may stand anywhere on the card.
        QCOMPARE(overlaytest::labelTexts(page->businessCards()[0]).mid(0, 2), (QStringList{u"Do'kon"_s, u"Kiyim"_s}));
        QVERIFY(overlaytest::labelTexts(page->businessCards()[0]).contains(u"+998 90"_s));
        QVERIFY(overlaytest::labelTexts(page->businessCards()[1]).contains(u"Toshkent"_s));
    }

    // A block asks first and reloads after; an unblock asks nothing. The counter is refreshed.
    void blockingAsksAndReloads() {
        PagesRig r;
        // One reply for each expected load: the first, the one after the block and the one after
        // the unblock. The button's text follows is_blocked of the latest reply.
        r.rig.service.sequence("GET", memberRoute,
                               {devserver::Reply::json(200, memberTestJson(7, false)),
                                devserver::Reply::json(200, memberTestJson(7, true)),
                                devserver::Reply::json(200, memberTestJson(7, false))});
        r.rig.service.reply("POST", blockRoute, devserver::Reply::json(200, Json{{"success", true}}));
        r.rig.service.reply("DELETE", blockRoute, devserver::Reply::json(200, Json{{"success", true}}));
        auto* page = r.show(new CommunityMemberPage(r.rig.container(), 7));
        QCOMPARE(page->blockButton()->text(), u"Заблокировать"_s);
        QTest::mouseClick(page->blockButton(), Qt::LeftButton);
        r.settle();
        // Declining the question must leave no trace: no POST, and still the single GET of the
        // first load.
        overlaytest::topDialog(*r.host.host)->done(false);
        r.settle();
        QCOMPARE(r.count("POST", blockRoute), 0);
        QCOMPARE(r.count("GET", memberRoute), 1);
        // Taken after the declined attempt, so only refreshes caused by the confirmed block can
        // raise it. The later check uses > and leaves their exact number open.
        const int counted = r.count("GET", unreadRoute);

        QTest::mouseClick(page->blockButton(), Qt::LeftButton);
        r.settle();
        overlaytest::topDialog(*r.host.host)->done(true);
        r.settle();
        QCOMPARE(r.rig.pathOf("POST", blockRoute), u"api/mobile/community/chat/blocks/7"_s);
        QCOMPARE(r.toasts(), QStringList{u"Пользователь заблокирован"_s});
        QCOMPARE(r.count("GET", memberRoute), 2);
        QVERIFY(r.count("GET", unreadRoute) > counted);
        QCOMPARE(page->blockButton()->text(), u"Разблокировать"_s);
        QVERIFY(page->blockButton()->isEnabled());

        QTest::mouseClick(page->blockButton(), Qt::LeftButton);
        r.settle();
        // The unblock has to go straight to the DELETE, with no dialog left open to wait for an
        // answer.
        QVERIFY(!overlaytest::topDialog(*r.host.host));
        QCOMPARE(r.count("DELETE", blockRoute), 1);
        QCOMPARE(r.toasts(), QStringList{u"Блокировка снята"_s});
        QCOMPARE(page->blockButton()->text(), u"Заблокировать"_s);
    }

    void aFailedBlockKeepsThePage() {
        PagesRig r;
        r.rig.service.reply("GET", memberRoute, devserver::Reply::json(200, memberTestJson(7, true)));
        r.rig.service.reply("DELETE", blockRoute, devserver::Reply::json(500, Json::object()));
        auto* page = r.show(new CommunityMemberPage(r.rig.container(), 7));
        QTest::mouseClick(page->blockButton(), Qt::LeftButton);
        r.settle();
        QCOMPARE(r.toasts(), QStringList{u"Что-то пошло не так"_s});
        // Still one GET: a refused unblock doesn't reload, so the button keeps its old text, and
        // being enabled again shows that the busy state has ended.
        QCOMPARE(r.count("GET", memberRoute), 1);
        QCOMPARE(page->blockButton()->text(), u"Разблокировать"_s);
        QVERIFY(page->blockButton()->isEnabled());
    }

    void aBrokenMemberShowsTheRetryPanel() {
        PagesRig r;
        // The status is 200 but a business name is a number. Unlike a null name, a wrong type
        // makes the whole load fail. The second reply in the sequence is there for the retry.
        Json broken = memberTestJson(7, false, Json::array({Json{{"name", 5}}}));
        r.rig.service.sequence(
            "GET", memberRoute,
            {devserver::Reply::json(200, broken), devserver::Reply::json(200, memberTestJson(7, false))});
        auto* page = r.show(new CommunityMemberPage(r.rig.container(), 7));
        QVERIFY(page->retryButton()->isVisibleTo(page));
        QCOMPARE(page->retryButton()->text(), u"Повторить попытку"_s);
        QTest::mouseClick(page->retryButton(), Qt::LeftButton);
        r.settle();
        QVERIFY(page->blockButton()->isVisibleTo(page));
    }

    void theBlockedModelRemovesAndMarks() {
        CommunityBlockedModel model;
        // The tester is attached before the first change, so it sees the filling, the marking and
        // the removal, and reports a broken model contract as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setUsers({CommunityBlockedUser{7, u"Ali"_s, {}, {}}, CommunityBlockedUser{8, std::nullopt, {}, {}},
                        CommunityBlockedUser{9, QString(), {}, {}}});
        // An absent name is shown as a dash, while a name that is present but empty stays empty;
        // the two cases are not merged.
        QCOMPARE(model.index(1).data().toString(), u"—"_s);
        QCOMPARE(model.index(2).data().toString(), QString());
        QVERIFY(!model.index(0).data(CommunityBlockedModel::DateRole).isValid());
        // Pending marks go by user id, not by row: 8 is the id of row 1, and row 0 must stay
        // unmarked.
        model.setPending(8, true);
        QVERIFY(model.index(1).data(CommunityBlockedModel::PendingRole).toBool());
        QVERIFY(!model.index(0).data(CommunityBlockedModel::PendingRole).toBool());
        model.removeUser(7);
        QCOMPARE(model.rowCount(), 2);
    }

    // Each row's button works on its own, by click or by keys; unblocking the last shows the empty line.
    void unblockingSeveralAtOnce_data() {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("mouse") << false;
        QTest::newRow("keys") << true;
    }
    void unblockingSeveralAtOnce() {
        QFETCH(bool, byKeys);
        PagesRig r;
        r.rig.service.reply("GET", blocksRoute, devserver::Reply::json(200, blockedTestJson()));
        // The reply is held until the service clock moves on by 100, which keeps both unblocks in
        // flight together.
        r.rig.service.reply("DELETE", blockRoute, devserver::Reply::json(200, Json{{"success", true}}).after(100));
        auto* page = r.show(new CommunityBlockedPage(r.rig.container()));
        QCOMPARE(page->model()->rowCount(), 2);
        QCOMPARE(page->model()->index(0).data(CommunityBlockedModel::DateRole).toString(), u"08.01.2026"_s);
        QVERIFY(!page->model()->index(1).data(CommunityBlockedModel::DateRole).isValid());
        QListView* list = page->list();
        if (byKeys) QVERIFY(widgettest::tabTo(list));
        auto clickRow = [&](int row) {
            // Row 0 is pressed with Return and row 1 with Space, so one run covers both keys.
            // keyOnRow() has to return void, because the mouse path below ends without a value.
            if (byKeys) return widgettest::keyOnRow(list, row, row ? Qt::Key_Space : Qt::Key_Return);
            // The button is no widget of its own: the delegate works out its rectangle from the
            // row's, and the click goes to the viewport, whose coordinates visualRect() uses.
            const QRect button = CommunityBlockedDelegate::buttonRect(list->visualRect(page->model()->index(row)));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
        };
        clickRow(0);
        QVERIFY(page->model()->isPending(7));
        QVERIFY(!page->model()->isPending(8));
        // A second press on a row that is already pending must send nothing: three presses in all,
        // two DELETE requests.
        clickRow(0);
        clickRow(1);
        r.settleHeld();
        QCOMPARE(r.count("DELETE", blockRoute), 2);
        r.rig.serviceClock.advance(100);
        r.settleHeld();
        QCOMPARE(page->model()->rowCount(), 0);
        // The empty line sits inside a panel and the stack holds the panel, hence the comparison
        // with its parent.
        QCOMPARE(page->states()->currentWidget(), page->emptyLine()->parentWidget());
        QCOMPARE(page->emptyLine()->text(), u"Вы никого не заблокировали."_s);
        QCOMPARE(r.toasts(), QStringList{u"Блокировка снята"_s});
    }

    void aFailedUnblockKeepsTheUser() {
        PagesRig r;
        r.rig.service.reply("GET", blocksRoute, devserver::Reply::json(200, blockedTestJson()));
        r.rig.service.reply("DELETE", blockRoute, devserver::Reply::json(500, Json::object()));
        auto* page = r.show(new CommunityBlockedPage(r.rig.container()));
        // The argument is a row: row 1 is user 8. After the failure the row stays and its pending
        // mark is gone, so the unblock can be tried again.
        page->unblock(1);
        r.settle();
        QCOMPARE(page->model()->rowCount(), 2);
        QVERIFY(!page->model()->isPending(8));
        QCOMPARE(r.toasts(), QStringList{u"Что-то пошло не так"_s});
    }
};

// The class with Q_OBJECT lives in a .cpp, so its moc output has to be included after the class,
// in this same file.
BEXLORA_TEST(CommunityMemberPageTest)
#include "community_member_page_test.moc"

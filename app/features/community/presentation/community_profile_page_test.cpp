/*
 * Drives the community profile page through clicks and scripted service replies, then checks the
 * request bodies, the navigation calls and the texts shown. A test builds a ProfileRig around a
 * profile, may change a reply or the navigation state, and only then calls open(), because the
 * page loads with the replies in place at that time. After that it edits fields, clicks, and reads
 * what the rig counted. Rules for a hidden profile and a published one are tested apart, since
 * publishing asks for more.
 */
#include "features/community/presentation/community_profile_page.h"

#include "features/community/presentation/community_pages_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace communitytest;
using namespace community;

namespace {

// Ids 1 and 2 matter to the tests: category_id 2 selects "Kiyim", and 99 matches nothing.
QList<CommunityMap> profileTestCategories() {
    return {std::make_shared<const Json>(Json{{"id", 1}, {"name", "Oziq-ovqat"}}),
            std::make_shared<const Json>(Json{{"id", 2}, {"name", "Kiyim"}})};
}

// Scripts a success for each route the page uses, so a test replaces just the reply it is about.
struct ProfileRig : PagesRig {
    explicit ProfileRig(Json profile) {
        rig.service.reply("GET", categoriesRoute, devserver::Reply::json(200, categoriesJson()));
        rig.service.reply("GET", profileRoute, devserver::Reply::json(200, Json{{"data", std::move(profile)}}));
        rig.service.reply("PUT", profileRoute, devserver::Reply::json(200, Json{{"success", true}}));
        rig.service.reply("DELETE", profileRoute, devserver::Reply::json(200, Json{{"success", true}}));
        // With a page below, a finished save or deletion pops; a test that wants the other way out
        // clears this before open().
        nav.poppable = true;
    }
    // Handing the list in spares the page its own request for categories; std::nullopt makes it
    // ask the service.
    CommunityProfilePage* open(std::optional<QList<CommunityMap>> categories = profileTestCategories()) {
        return page = show(new CommunityProfilePage(rig.container(), std::move(categories)));
    }
    // A click toggles the switch, so one call publishes only a profile that was loaded
    // unpublished.
    void publish() { QTest::mouseClick(page->publishedSwitch(), Qt::LeftButton); }
    // The click starts the save and settle() lets the reply take effect, so callers can check the
    // outcome at once.
    void save() {
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        settle();
    }
    // The body as raw text: comparisons against it cover key order and spacing as well as values.
    std::string sent() const { return rig.bodyOf("PUT", profileRoute); }
    CommunityProfilePage* page = nullptr;
};

// Unpublished but ready to publish: name, category and location are present, so a single publish()
// is enough. The null address stands for a field never filled in.
Json fullProfile() {
    return Json{{"id", 7},
                {"name", "Demo"},
                {"description", "Biz"},
                {"phone", "+998"},
                {"address", nullptr},
                {"category_id", 2},
                {"is_published", false},
                {"location_available", true}};
}

}  // namespace

class CommunityProfilePageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // Nothing is required of a hidden profile; blank inputs go as null, in the service's order.
    void anUnpublishedBlankFormIsSavedWithNulls() {
        // With no id, name or category in the answer the delete button stays hidden, and the false
        // location flag brings up the location line.
        ProfileRig r(Json{{"location_available", false}});
        r.open();
        QVERIFY(!r.page->deleteButton()->isVisibleTo(r.page));
        QVERIFY(r.page->locationLine()->isVisibleTo(r.page));
        // Spaces and line breaks alone count as blank, so both fields must go out as null and not
        // as empty texts.
        r.page->nameField()->edit()->setText(u"   "_s);
        r.page->aboutEdit()->setPlainText(u" \n "_s);
        r.save();
        QCOMPARE(
            r.sent(),
            R"({"name":null,"description":null,"phone":null,"address":null,"category_id":null,"is_published":false})");
        QCOMPARE(r.nav.calls.back().kind, u"pop"_s);
        // The true handed back with the pop is the result the page below receives; deletion gives
        // the same.
        QCOMPARE(r.nav.calls.back().extra, QVariant(true));
    }

    void theFormIsFilledAndSentTrimmed() {
        ProfileRig r(fullProfile());
        r.open();
        QVERIFY(!r.page->locationLine()->isVisibleTo(r.page));
        QVERIFY(r.page->deleteButton()->isVisibleTo(r.page));
        // Category 2 is the second entry of the list handed to open(), so its name is the one
        // selected.
        QCOMPARE(r.page->activityBox()->currentText(), u"Kiyim"_s);
        QCOMPARE(r.page->nameField()->text(), u"Demo"_s);
        QCOMPARE(r.page->nameField()->edit()->maxLength(), 120);
        QCOMPARE(r.page->phoneField()->edit()->maxLength(), 30);
        QCOMPARE(r.page->addressField()->edit()->maxLength(), 255);
        r.page->addressField()->edit()->setText(u"  Chilonzor 5  "_s);
        // Five characters over the limit: 1005 typed must leave 1000 in the editor, and the same
        // 1000 in the body.
        r.page->aboutEdit()->setPlainText(QString(1005, u'x'));
        QCOMPARE(r.page->aboutEdit()->toPlainText().size(), 1000);
        r.publish();
        r.save();
        // Keys are added in the order the request uses, because the two texts are compared whole.
        // Name and phone were not touched and go back as loaded, while the address loses its outer
        // spaces.
        Json expected = Json::object();
        expected["name"] = "Demo";
        expected["description"] = std::string(1000, 'x');
        expected["phone"] = "+998";
        expected["address"] = "Chilonzor 5";
        expected["category_id"] = 2;
        expected["is_published"] = true;
        QCOMPARE(r.sent(), expected.dump());
    }

    void aPublishedProfileNeedsNameAndActivity() {
        Json p = fullProfile();
        p["name"] = "  ";
        // No category has this id, so the box is left without a selection instead of falling on
        // some other entry.
        p["category_id"] = 99;
        ProfileRig r(p);
        r.open();
        QCOMPARE(r.page->activityBox()->currentIndex(), -1);
        // Still hidden, so the blank name and missing activity are accepted and the first PUT goes
        // out.
        r.save();
        QCOMPARE(r.page->nameField()->error(), QString());
        QCOMPARE(r.count("PUT", profileRoute), 1);
        r.publish();
        r.save();
        // The count stays at 1: the published form is stopped before a request is made, and both
        // missing fields are marked together.
        QCOMPARE(r.count("PUT", profileRoute), 1);
        QCOMPARE(r.page->nameField()->error(), u"Заполните это поле"_s);
        QVERIFY(r.page->activityError()->isVisibleTo(r.page));
        QCOMPARE(r.page->activityError()->text(), u"Заполните это поле"_s);
    }

    void publishingWithoutALocationSendsNothing() {
        Json p = fullProfile();
        p["location_available"] = 1;  // only the literal true counts
        ProfileRig r(p);
        r.open();
        // Name and activity are filled in here, which leaves the location as the one thing that
        // can stop the save.
        r.publish();
        r.save();
        QCOMPARE(r.count("PUT", profileRoute), 0);
        QCOMPARE(r.page->errorLabel()->text(),
                 u"Укажите местоположение в настройках бизнеса для поиска по расстоянию и публикации."_s);
        QVERIFY(r.page->errorLabel()->isVisibleTo(r.page));
    }

    void fieldErrorsShowOnePerLine_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        // A field's errors may be a list or a single text; both are flattened in the order they
        // came, giving A, B, C on three lines.
        QTest::newRow("errors") << QByteArray(R"({"errors":{"name":["A","B"],"phone":"C"}})") << 422 << u"A\nB\nC"_s;
        // Without field errors the general text is shown, and the service's own message "x" is
        // not.
        QTest::newRow("no errors") << QByteArray(R"({"message":"x"})") << 500
                                   << u"Не удалось сохранить изменения. Повторите попытку."_s;
    }
    void fieldErrorsShowOnePerLine() {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, shown);
        ProfileRig r(fullProfile());
        // Takes the place of the success scripted by the constructor, so it has to come before
        // save().
        r.rig.service.reply("PUT", profileRoute, devserver::Reply::json(status, Json::parse(answer.toStdString())));
        r.open();
        // Differs from the loaded "+998", so the check below can tell kept input from a reloaded
        // form.
        r.page->phoneField()->edit()->setText(u"12345"_s);
        r.save();
        QCOMPARE(r.page->errorLabel()->text(), shown);
        // A failed save must end the saving state, keep what was typed and stay on the page.
        QVERIFY(!r.page->isSaving());
        QCOMPARE(r.page->phoneField()->text(), u"12345"_s);
        QVERIFY(r.nav.calls.empty());
    }

    void deletingAsksFirst() {
        ProfileRig r(fullProfile());
        r.open();
        QTest::mouseClick(r.page->deleteButton(), Qt::LeftButton);
        r.settle();
        OverlayDialog* ask = overlaytest::topDialog(*r.host.host);
        QVERIFY(ask);
        // Answering no must send nothing, and must leave the button able to ask again.
        ask->done(false);
        r.settle();
        QCOMPARE(r.count("DELETE", profileRoute), 0);
        QTest::mouseClick(r.page->deleteButton(), Qt::LeftButton);
        r.settle();
        overlaytest::topDialog(*r.host.host)->done(true);
        r.settle();
        QCOMPARE(r.count("DELETE", profileRoute), 1);
        QCOMPARE(r.nav.calls.back().extra, QVariant(true));
    }

    void categoriesAreAskedOnlyWhenNoneCame() {
        ProfileRig r(fullProfile());
        r.open();
        QCOMPARE(r.count("GET", categoriesRoute), 0);
        // The rig and its counters outlive the page, so the single GET counted below belongs to
        // the second page alone.
        delete r.page;
        r.open(std::nullopt);
        QCOMPARE(r.count("GET", categoriesRoute), 1);
        QCOMPARE(r.page->activityBox()->count(), 2);
    }

    void withoutAPageBelowASaveGoesToTheCommunity() {
        ProfileRig r(fullProfile());
        // Nothing to pop back to, so the page has to replace itself with the community route.
        r.nav.poppable = false;
        r.open();
        r.save();
        QCOMPARE(r.nav.moves(), QStringList{u"replace /community"_s});
        QVERIFY(r.toasts().isEmpty());
    }

    void aFailedLoadOffersARetry() {
        ProfileRig r(fullProfile());
        // The first load gets the 403 and the retry gets the profile. The load failure shows the
        // general text, not the service's "no".
        r.rig.service.sequence("GET", profileRoute,
                               {devserver::Reply::json(403, Json{{"message", "no"}}),
                                devserver::Reply::json(200, Json{{"data", fullProfile()}})});
        r.open();
        QCOMPARE(r.page->failureText()->text(), u"Не удалось загрузить данные. Повторите попытку."_s);
        QVERIFY(r.page->retryButton()->isVisibleTo(r.page));
        QTest::mouseClick(r.page->retryButton(), Qt::LeftButton);
        r.settle();
        QVERIFY(r.page->saveButton()->isVisibleTo(r.page));
        QCOMPARE(r.page->nameField()->text(), u"Demo"_s);
    }
};

// The .moc include that follows is needed because a Q_OBJECT class declared in a .cpp file has its
// meta-object code there.
BEXLORA_TEST(CommunityProfilePageTest)
#include "community_profile_page_test.moc"

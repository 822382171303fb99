/*
 * Drives the security section inside the settings page against a scripted service, and checks both
 * what the user sees and what is sent. SecurityFixture scripts a success for both password routes,
 * opens the page and finds the section in it. The tests then type with key events, submit by
 * Return or by the button, and compare error texts, toasts, request paths and bodies. The
 * interface language outlives a single test, so tests that compare Russian texts set it first and
 * cleanup() puts Uzbek back.
 */
#include "features/settings/presentation/security_section.h"

#include "core/session/session.h"
#include "core/state/container.h"
#include "features/app_lock/app_lock_feature.h"
#include "features/app_lock/presentation/app_lock_settings_section.h"
#include "features/settings/presentation/settings_pages_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/text_field.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settingstest;
using namespace settings;

namespace {

// {id} stands for one path segment: with user id 1 the request goes to
// api/mobile/users/1/change_password. The seller's route below is spelled with a hyphen, not an
// underscore.
const QString ownerPasswordRoute = u"api/mobile/users/{id}/change_password"_s;
const QString sellerPasswordRoute = u"api/mobile/seller/{id}/change-password"_s;

struct SecurityFixture {
    explicit SecurityFixture(const char* role = "OWNER", QString account = u"OWNER"_s) : ui(role, std::move(account)) {
        // Both routes succeed whatever the role. A test that needs a refusal scripts its own reply
        // over this one before it submits.
        ui.rig.service.reply("POST", ownerPasswordRoute, devserver::Reply::json(200, Json{{"success", true}}));
        ui.rig.service.reply("POST", sellerPasswordRoute, devserver::Reply::json(200, Json{{"success", true}}));
        ui.open(SettingsSection::security);
        section = ui.page->findChild<SecuritySection*>();
        QVERIFY(section);
    }
    // Key events add to what the field already holds; to replace the text, call setText() on the
    // edit instead.
    static void type(TextField* f, const QString& text) {
        f->edit()->setFocus();
        QTest::keyClicks(f->edit(), text);
    }
    // Enter in the form's last field.
    void enter() {
        // The section listens for Return on its last field only, and a seller has no confirmation
        // field, so the new password is the last one there.
        TextField* last = section->confirmField() ? section->confirmField() : section->newField();
        QTest::keyClick(last->edit(), Qt::Key_Return);
        ui.settle();
    }
    // One entry for each field present, in form order: three for an owner, one for a seller. An
    // empty string means the field shows no error.
    QStringList errors() const {
        QStringList out;
        for (TextField* f : {section->oldField(), section->newField(), section->confirmField()})
            if (f) out << f->error();
        return out;
    }
    // Adds up both routes, so 0 proves that nothing went out on either of them.
    int sent() const {
        return ui.rig.service.count("POST", ownerPasswordRoute) + ui.rig.service.count("POST", sellerPasswordRoute);
    }

    UiRig ui;
    SecuritySection* section = nullptr;
};

}  // namespace

// Each test builds its own fixture, so typed text, scripted replies and request counts do not
// carry over from one to the next.
class SecuritySectionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after every test, a failed one too, so a Russian test cannot change the texts the next
    // one sees.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Errors appear on submit only and stay while typing, until the next submit.
    void anOwnersChecks() {
        l10n::setLanguage(u"ru");
        SecurityFixture f;
        QVERIFY(f.section->oldField() && f.section->confirmField());
        QVERIFY(f.section->findChild<AppLockSettingsSection*>());
        QCOMPARE(f.errors(), (QStringList{QString(), QString(), QString()}));
        // With all three fields empty the confirmation equals the new password, yet it must still
        // be reported as required.
        f.enter();
        const QString required = u"Обязательное поле"_s;
        QCOMPARE(f.errors(), (QStringList{required, required, required}));

        SecurityFixture::type(f.section->oldField(), u"eski123"_s);
        SecurityFixture::type(f.section->newField(), u"yangi123"_s);
        // Differs from the new password in the last character only, so the next submit clears the
        // other two errors and leaves a mismatch here.
        SecurityFixture::type(f.section->confirmField(), u"yangi124"_s);
        QCOMPARE(f.errors(), (QStringList{required, required, required}));
        f.enter();
        QCOMPARE(f.errors(), (QStringList{QString(), QString(), u"Пароли не совпадают"_s}));
        QCOMPARE(f.sent(), 0);

        // Compared exactly: a trailing space differs.
        f.section->confirmField()->edit()->setText(u"yangi123 "_s);
        f.enter();
        QCOMPARE(f.errors(), (QStringList{QString(), QString(), u"Пароли не совпадают"_s}));
        QCOMPARE(f.sent(), 0);
    }

    void anOwnersChangeSendsAllThree() {
        l10n::setLanguage(u"ru");
        SecurityFixture f;
        SecurityFixture::type(f.section->oldField(), u"eski123"_s);
        // Three spaces are not empty, so the check lets them through, and the body below shows
        // that they are sent untrimmed.
        SecurityFixture::type(f.section->newField(), u"   "_s);
        SecurityFixture::type(f.section->confirmField(), u"   "_s);
        f.enter();
        QCOMPARE(f.ui.rig.pathOf("POST", ownerPasswordRoute), u"api/mobile/users/1/change_password"_s);
        // The whole body is compared as text, so the order of its keys counts as well as their
        // values.
        QCOMPARE(f.ui.rig.bodyOf("POST", ownerPasswordRoute),
                 R"({"password":"   ","password_confirmation":"   ","old_password":"eski123"})");
        QCOMPARE(f.ui.toasts(), QStringList{u"Запрос выполнен успешно."_s});
        for (TextField* t : {f.section->oldField(), f.section->newField(), f.section->confirmField()})
            QVERIFY(t->text().isEmpty());
        // Clearing the fields after a success must not bring up the required errors, since the
        // check runs on submit only.
        QCOMPARE(f.errors(), (QStringList{QString(), QString(), QString()}));
        QVERIFY(!f.section->saveButton()->isBusy());
    }

    // A refusal keeps the typed text for a correction; the button is busy meanwhile.
    void aRefusalKeepsTheFields() {
        SecurityFixture f;
        // Replaces the fixture's success for this route. The reply is held for 1000 ms of the
        // service's clock, which leaves time to look at the busy button.
        f.ui.rig.service.reply(
            "POST", ownerPasswordRoute,
            devserver::Reply::json(422, Json{{"errors", {{"old_password", {"Eski parol noto'g'ri"}}}}}).after(1000));
        SecurityFixture::type(f.section->oldField(), u"xato"_s);
        SecurityFixture::type(f.section->newField(), u"yangi123"_s);
        SecurityFixture::type(f.section->confirmField(), u"yangi123"_s);
        QTest::mouseClick(f.section->saveButton(), Qt::LeftButton);
        // The clock may move only once the request has reached the service; advanced earlier, it
        // would not count towards the reply's delay.
        QVERIFY(testkit::waitFor([&] { return f.ui.rig.service.pendingReplies() == 1; }));
        QVERIFY(f.section->saveButton()->isBusy());
        f.ui.rig.serviceClock.advance(1000);
        QVERIFY(testkit::waitFor([&] { return !f.section->saveButton()->isBusy(); }));
        f.ui.settle();
        // The toast carries the service's own message, so this test needs no interface language.
        QCOMPARE(f.ui.toasts(), QStringList{u"Eski parol noto'g'ri"_s});
        QCOMPARE(f.section->oldField()->text(), u"xato"_s);
        QCOMPARE(f.section->confirmField()->text(), u"yangi123"_s);
    }

    void aSellersOneField() {
        l10n::setLanguage(u"ru");
        SecurityFixture f("SELLER", u"seller"_s);
        QVERIFY(f.section->isSeller());
        QVERIFY(!f.section->oldField() && !f.section->confirmField());
        // The eye belongs to the first field of the form, which for a seller is the new password.
        QVERIFY(f.section->newField()->eyeButton());
        // Submits by the button here and by Return further down, so both ways are covered for the
        // seller's form.
        QTest::mouseClick(f.section->saveButton(), Qt::LeftButton);
        f.ui.settle();
        QCOMPARE(f.errors(), QStringList{u"Обязательное поле"_s});
        SecurityFixture::type(f.section->newField(), u"sotuvchi1"_s);
        f.enter();
        QCOMPARE(f.ui.rig.pathOf("POST", sellerPasswordRoute), u"api/mobile/seller/1/change-password"_s);
        // A seller's body holds the password alone, with no confirmation and no old password.
        QCOMPARE(f.ui.rig.bodyOf("POST", sellerPasswordRoute), R"({"password":"sotuvchi1"})");
        QCOMPARE(f.ui.rig.service.count("POST", ownerPasswordRoute), 0);
        QVERIFY(f.section->newField()->text().isEmpty());
        QCOMPARE(f.errors(), QStringList{QString()});
    }

    // The owner's eye, on the first field, shows and hides all three.
    void oneEyeForAllFields() {
        SecurityFixture f;
        QVERIFY(f.section->oldField()->eyeButton());
        QVERIFY(!f.section->newField()->eyeButton() && !f.section->confirmField()->eyeButton());
        // Reads the echo mode of the line edits themselves, which is what the user sees, rather
        // than the section's isObscured() flag.
        auto modes = [&] {
            QList<QLineEdit::EchoMode> out;
            for (TextField* t : {f.section->oldField(), f.section->newField(), f.section->confirmField()})
                out << t->edit()->echoMode();
            return out;
        };
        QCOMPARE(modes(), QList<QLineEdit::EchoMode>(3, QLineEdit::Password));
        QTest::mouseClick(f.section->oldField()->eyeButton(), Qt::LeftButton);
        QCOMPARE(modes(), QList<QLineEdit::EchoMode>(3, QLineEdit::Normal));
        QTest::mouseClick(f.section->oldField()->eyeButton(), Qt::LeftButton);
        QCOMPARE(modes(), QList<QLineEdit::EchoMode>(3, QLineEdit::Password));
    }

    // The form follows the session's user type.
    void theFormFollowsTheSession() {
        SecurityFixture f;
        SecurityFixture::type(f.section->oldField(), u"eski"_s);
        // Changing the store is followed by invalidating the provider, so that the session is read
        // again and the section's listener hears of the new role.
        f.ui.rig.run(f.ui.rig.store().setUserType(u"seller"_s));
        f.ui.container().invalidate(sessionProvider);
        f.ui.settle();
        QVERIFY(f.section->isSeller());
        QVERIFY(!f.section->oldField() && !f.section->confirmField());
        f.ui.rig.run(f.ui.rig.store().setUserType(u"OWNER"_s));
        f.ui.container().invalidate(sessionProvider);
        f.ui.settle();
        // The section itself survives both rebuilds, but its fields do not, so they are fetched
        // again through the accessors after each change.
        QVERIFY(f.section->oldField());
        // The "eski" typed into the first form must not come back with the third one.
        QVERIFY(f.section->oldField()->text().isEmpty());
    }
};

BEXLORA_TEST(SecuritySectionTest)
#include "security_section_test.moc"

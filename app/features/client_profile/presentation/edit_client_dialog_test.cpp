/*
 * Drives the dialog through a test rig with prepared server answers and a clock moved by hand,
 * then checks the requests sent and the texts shown. Each dialog test builds its own rig,
 * registers the answers it needs, opens the dialog and acts on its widgets. settle() must run
 * before requests or answers are examined, since lookups and saves are asynchronous. The phone
 * format is tested directly, without a dialog.
 */
#include "features/client_profile/presentation/edit_client_dialog.h"

#include "features/client_profile/presentation/profile_page_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/toast.h"
#include "testkit/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace {
namespace edittest {

const QString check = u"api/mobile/clients/check"_s;

// Keys in fields replace the defaults or add to them: passing only a phone keeps the name and
// note. The client goes through fromJson(), so it is read the way server data would be.
ClientInfo storedClient(Json fields = Json::object()) {
    Json data{{"id", profilepagetest::clientId},
              {"name", "Mirzo Karimov"},
              {"phone", "+998901234567"},
              {"locale_id", "uz"},
              {"about", "Eski"}};
    for (auto it = fields.begin(); it != fields.end(); ++it) data[it.key()] = it.value();
    return ClientInfo::fromJson(Json{{"data", data}});
}

// Selects a shop before opening, so call it once per rig; a further dialog in the same test is
// opened directly.
EditClientDialog* open(profilepagetest::PageRig& rig, const ClientInfo& info) {
    rig.selectShop();
    EditClientDialog* dialog = openEditClientDialog(rig.window.get(), rig.container(), profilepagetest::clientId, info);
    rig.settle();
    return dialog;
}

// Sends real key events, so the field changes once per key, as with a user. A single setText()
// wouldn't show that nine edits lead to one lookup.
void retype(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

}  // namespace edittest
}  // namespace

// Declared in a .cpp file with Q_OBJECT, so the .moc include at the end is required.
class EditClientDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the slot of the same name once for each row here.
    void phonesAreSentInFullForm_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("nine digits") << u"901234567"_s << u"+998901234567"_s;
        // Any length from 9 to 11 gets the country code, so ten digits become thirteen.
        QTest::newRow("ten digits") << u"9012345678"_s << u"+9989012345678"_s;
        QTest::newRow("twelve digits") << u"998901234567"_s << u"+998901234567"_s;
        QTest::newRow("separators") << u"+998 (90) 123-45-67"_s << u"+998901234567"_s;
        // "+12 345" without its space has 6 characters, under 9, so it only loses the plus.
        QTest::newRow("short") << u"+12 345"_s << u"12345"_s;
    }
    void phonesAreSentInFullForm() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(reformatClientPhone(typed), sent);
    }

    void anUnchangedPhoneOpensLocalAndSavesAsStored() {
        profilepagetest::PageRig rig;
        rig.answer("PUT", profiletest::clientPath(), Json{{"message", "ok"}});
        EditClientDialog* dialog = edittest::open(rig, edittest::storedClient());
        QCOMPARE(dialog->phoneField()->text(), u"901234567"_s);
        QCOMPARE(dialog->nameField()->text(), u"Mirzo Karimov"_s);
        dialog->aboutField()->clear();
        // Goes past the 500 ms delay, so a count of 0 shows that no lookup was waiting, not that
        // it was still to come.
        rig.advance(600);
        rig.settle();
        QCOMPARE(rig.count("POST", edittest::check), 0);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        rig.settle();
        const Json body = rig.lastBody("PUT", profiletest::clientPath());
        // Comparing the whole dumped text also fixes the key order, and shows that a cleared note
        // is sent as an empty string and that no coordinates are sent.
        QCOMPARE(
            QString::fromStdString(body.dump()),
            uR"({"shop_id":5,"name":"Mirzo Karimov","phone_number":"+998901234567","locale_id":"uz","about":""})"_s);
        QVERIFY(rig.host->dialogs().isEmpty());
        QCOMPARE(rig.host->toast()->text(), u"Mijoz profili muvaffaqiyatli yangilandi"_s);
    }

    void aDuplicatePhoneIsPointedOutHalfASecondAfterTyping() {
        profilepagetest::PageRig rig;
        // Id 8 belongs to another client. The name has spaces around it, which the warning is
        // expected to drop.
        rig.answer("POST", edittest::check, Json{{"data", {{"id", 8}, {"name", " Aziza "}}}});
        EditClientDialog* dialog = edittest::open(rig, edittest::storedClient());
        edittest::retype(dialog->phoneField(), u"901112233"_s);
        // 499 ms and then 1 ms pin the delay to exactly 500 ms; the single request also shows that
        // the nine keystrokes were merged.
        rig.advance(499);
        rig.settle();
        QCOMPARE(rig.count("POST", edittest::check), 0);
        rig.advance(1);
        rig.settle();
        QCOMPARE(rig.count("POST", edittest::check), 1);
        QCOMPARE(rig.lastBody("POST", edittest::check)["phone_number"].get<std::string>(), "+998901112233");
        QVERIFY(dialog->duplicateWarning()->isVisibleTo(dialog));
        QCOMPARE(dialog->warningText(), u"Bu raqam bilan boshqa mijozingiz ham saqlangan! (Aziza)"_s);

        // The client's own number found by the check is no duplicate.
        rig.answer("POST", edittest::check, Json{{"data", {{"id", profilepagetest::clientId}, {"name", "Mirzo"}}}});
        edittest::retype(dialog->phoneField(), u"901112234"_s);
        rig.advance(500);
        rig.settle();
        QVERIFY(!dialog->duplicateWarning()->isVisibleTo(dialog));
    }

    void aServiceUsersPhoneIsLockedAndSentAsStored() {
        profilepagetest::PageRig rig;
        rig.answer("PUT", profiletest::clientPath(), Json{{"message", "ok"}});
        // The stored phone has separators, so a rebuilt "+998901234567" in the request would be
        // noticed.
        EditClientDialog* dialog =
            edittest::open(rig, edittest::storedClient(Json{{"is_bexlora_user", true}, {"phone", "998 90 123-45-67"}}));
        QVERIFY(!dialog->phoneField()->isEnabled());
        // A disabled field refuses user input only; setText() still changes it.
        dialog->phoneField()->setText(QString());  // would fail the length check if it counted
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.lastBody("PUT", profiletest::clientPath())["phone_number"].get<std::string>(), "998 90 123-45-67");
    }

    void aClearedLocationIsSavedAsNullAndAFailedSaveShowsNoSuccess() {
        profilepagetest::PageRig rig;
        rig.service.reply("PUT", profiletest::clientPath(), testkit::Reply::json(422, Json{{"message", "Saqlanmadi"}}));
        EditClientDialog* dialog =
            edittest::open(rig, edittest::storedClient(Json{{"latitude", 41.3}, {"longitude", 69.25}}));
        QCOMPARE(dialog->locationText()->text(), u"41.300000, 69.250000"_s);
        QTest::mouseClick(dialog->clearLocationButton(), Qt::LeftButton);
        // No settle() is needed, as clearing the point redraws the row at once.
        QCOMPARE(dialog->locationText()->text(), u"Lokatsiya belgilanmagan"_s);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        rig.settle();
        Json body = rig.lastBody("PUT", profiletest::clientPath());
        // The key has to be present and null: that is how a removed point differs from one that
        // never existed.
        QVERIFY(body.contains("latitude") && body["latitude"].is_null());
        QVERIFY(body.contains("longitude") && body["longitude"].is_null());
        QCOMPARE(rig.host->dialogs().size(), 1);
        QCOMPARE(dialog->errorLine()->text(), u"Saqlanmadi"_s);
        QVERIFY(!rig.host->toast());
        // The button must work again after a failure so the user can retry.
        QVERIFY(dialog->saveButton()->isEnabled());

        // A client that never had a point sends neither key.
        rig.answer("PUT", profiletest::clientPath(), Json{{"message", "ok"}});
        // The first dialog is still open after its failed save, so this one opens on top of it.
        EditClientDialog* other = openEditClientDialog(rig.window.get(), rig.container(), profilepagetest::clientId,
                                                       edittest::storedClient());
        rig.settle();
        QTest::mouseClick(other->saveButton(), Qt::LeftButton);
        rig.settle();
        body = rig.lastBody("PUT", profiletest::clientPath());
        QVERIFY(!body.contains("latitude") && !body.contains("longitude"));
    }

    void anEmptyNameOrShortPhoneSendsNothing() {
        profilepagetest::PageRig rig;
        EditClientDialog* dialog = edittest::open(rig, edittest::storedClient());
        dialog->nameField()->setText(u"  "_s);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QCOMPARE(dialog->errorLine()->text(), u"Bu maydon to'ldirilishi shart."_s);
        // With the name now valid, the second click can only fail on the phone, which has 5
        // characters instead of 9.
        dialog->nameField()->setText(u"Ali"_s);
        edittest::retype(dialog->phoneField(), u"90123"_s);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // Lets any request that was wrongly started reach the count below.
        rig.settle();
        QVERIFY(dialog->errorLine()->isVisibleTo(dialog));
        QCOMPARE(rig.count("PUT", profiletest::clientPath()), 0);
    }
};

BEXLORA_TEST(EditClientDialogTest)
#include "edit_client_dialog_test.moc"

/*
 * Drives the phone code dialog with real key presses and clicks against scripted service replies.
 * VerifyRig opens the dialog through showPhoneVerifyDialog() and records its final bool, so a test
 * can tell a dialog still waiting (no value) from one that ended with true or false. Each test
 * scripts the reply before the key press or click that sends the request, then looks at the
 * request, the stored phone, the error under the field and the toasts.
 */
#include "features/settings/presentation/phone_verify_dialog.h"

#include "core/state/spawn.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "features/settings/presentation/settings_pages_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/text_field.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settings;

namespace {

const QString verifyRoute = u"api/mobile/users/{id}/verify-phone"_s;

struct VerifyRig {
    settingstest::UiRig ui;
    QWidget* view = nullptr;
    PhoneVerifyDialog* dialog = nullptr;
    // Shared with the completion callback, which keeps its own reference, so a dialog that ends
    // while the rig is being torn down still writes to live memory.
    std::shared_ptr<std::optional<bool>> answer = std::make_shared<std::optional<bool>>();

    VerifyRig() {
        view = ui.host.setContent(new QWidget);
        auto keep = answer;
        spawn(showPhoneVerifyDialog(view, ui.container(), u"+998901234567"_s, 1), view,
              [keep](bool verified) { *keep = verified; });
        ui.settle();
        // Null when no dialog opened or its content is of another type.
        dialog = ui.dialog() ? qobject_cast<PhoneVerifyDialog*>(ui.dialog()->content()) : nullptr;
    }
    // Typed into the focused field and sent with Enter.
    void enter(const QString& code) {
        QLineEdit* edit = dialog->codeField()->edit();
        QTest::keyClicks(edit, code);
        QTest::keyClick(edit, Qt::Key_Return);
        ui.settle();
    }
    // The number kept in local storage: a verified code should change it, a refused or cancelled
    // one should not.
    QString storedPhone() { return ui.container().read(localStorageProvider).getPhoneNumber(); }
};

}  // namespace

class PhoneVerifyDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The language is global, so a test that switched to Russian must not leave it for those that
    // compare Uzbek texts.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void codeLength_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("sent");
        QTest::newRow("three") << u"123"_s << false;
        QTest::newRow("four") << u"1234"_s << true;
        QTest::newRow("five") << u"12345"_s << true;
        QTest::newRow("six") << u"123456"_s << true;
        // The validator refuses the "a", "123456" fills the six places and the "7" no longer fits,
        // so one request goes out with 123456.
        QTest::newRow("letters dropped, seventh digit too") << u"12a34567"_s << true;
    }
    void codeLength() {
        QFETCH(QString, code);
        QFETCH(bool, sent);
        VerifyRig rig;
        QVERIFY(rig.dialog);
        // The dialog must open with the code field focused, so that the user can type at once.
        QCOMPARE(rig.dialog->codeField()->edit(), QApplication::focusWidget());
        rig.ui.rig.service.reply("POST", verifyRoute, devserver::Reply::json(200, Json{{"success", true}}));
        rig.enter(code);
        QCOMPARE(rig.ui.rig.service.count("POST", verifyRoute), sent ? 1 : 0);
        if (!sent) {
            QCOMPARE(rig.dialog->codeField()->error(), u"Bu maydon to'ldirilishi shart."_s);
            QVERIFY(!rig.answer->has_value());
            return;
        }
        // Works out what the field should have kept: "12a34567" becomes "1234567" without the
        // letter and "123456" after the cut, while "1234" stays as it is.
        const QString digits = QString(code).remove(QRegularExpression(u"\\D"_s)).left(6);
        // The body holds the code alone; the user id travels in the path, checked next.
        QCOMPARE(rig.ui.rig.bodyOf("POST", verifyRoute), R"({"otp":")" + digits.toStdString() + R"("})");
        QCOMPARE(rig.ui.rig.pathOf("POST", verifyRoute), u"api/mobile/users/1/verify-phone"_s);
        QCOMPARE(*rig.answer, std::optional<bool>(true));
        QCOMPARE(rig.storedPhone(), u"+998901234567"_s);
        QVERIFY(rig.ui.toasts().contains(u"So'rov muvofaqqiyatli bajarildi."_s));
    }

    // A refused code keeps the dialog open with the service's words under the field.
    void refusedCode() {
        l10n::setLanguage(u"ru");
        VerifyRig rig;
        const QString before = rig.storedPhone();
        rig.ui.rig.service.reply("POST", verifyRoute, devserver::Reply::json(422, Json{{"message", "Неверный код"}}));
        rig.enter(u"4321"_s);
        QCOMPARE(rig.dialog->codeField()->error(), u"Неверный код"_s);
        QVERIFY(!rig.answer->has_value());
        QCOMPARE(rig.storedPhone(), before);
        // An enabled button shows that busy was turned off after the refusal, so another code can
        // be tried.
        QVERIFY(rig.dialog->verifyButton()->isEnabled());
    }

    void cancelGivesFalse() {
        l10n::setLanguage(u"ru");
        VerifyRig rig;
        const QString before = rig.storedPhone();
        QCOMPARE(rig.dialog->cancelButton()->text(), u"Отменить"_s);
        QTest::mouseClick(rig.dialog->cancelButton(), Qt::LeftButton);
        rig.ui.settle();
        QCOMPARE(*rig.answer, std::optional<bool>(false));
        QCOMPARE(rig.storedPhone(), before);
        QVERIFY(!rig.ui.rig.service.lastRequest("POST", verifyRoute));
    }

    // A resend asks the update with the phone alone; the error under the field stays.
    void resend() {
        VerifyRig rig;
        // Two digits are too few, so this puts the error under the field without a request, for
        // the resend to leave in place.
        rig.enter(u"12"_s);
        rig.ui.rig.service.reply("POST", u"api/mobile/users/{id}"_s, devserver::Reply::json(200, Json::object()));
        QTest::mouseClick(rig.dialog->resendButton(), Qt::LeftButton);
        rig.ui.settle();
        QCOMPARE(rig.ui.rig.service.count("POST", u"api/mobile/users/{id}"_s), 1);
        QVERIFY(rig.ui.toasts().contains(u"Sizga sms kod qayta yubordik."_s));
        QCOMPARE(rig.dialog->codeField()->error(), u"Bu maydon to'ldirilishi shart."_s);
        // The same route now refuses. The second click also shows that the button came back after
        // the first resend, and the refusal must not end the dialog.
        rig.ui.rig.service.reply("POST", u"api/mobile/users/{id}"_s,
                                 devserver::Reply::json(422, Json{{"message", "Xato"}}));
        QTest::mouseClick(rig.dialog->resendButton(), Qt::LeftButton);
        rig.ui.settle();
        QVERIFY(rig.ui.toasts().contains(u"Xato"_s));
        QVERIFY(!rig.answer->has_value());
    }
};

BEXLORA_TEST(PhoneVerifyDialogTest)
#include "phone_verify_dialog_test.moc"

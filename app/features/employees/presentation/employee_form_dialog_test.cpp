/*
 * Drives the add and edit dialogs against scripted service replies. A test opens the dialog
 * through FormUi, fills the fields and saves, then compares the request bodies, error texts,
 * toasts and the dialog's answer. The phone rules are also checked directly, by a table. The
 * expected messages are the Uzbek wording, so these tests depend on that language being active.
 */
#include "features/employees/presentation/employee_form_dialog.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/employees/presentation/employees_pages_test_support.h"
#include "testkit/test_registry.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace employeestest;
using namespace employees;

namespace {

// The constructor sets the replies, starts the list, opens the dialog and leaves a coroutine
// waiting for its answer, so a test begins with the form on screen. Passing an employee opens the
// edit form, passing none the add form.
struct FormUi : UiRig {
    explicit FormUi(std::optional<Employee> employee = std::nullopt) {
        rig.service.reply("GET", listRoute, Reply::json(200, pageJson(Json::array({employeeJson(17, "Ali")}))));
        rig.service.reply("POST", listRoute, Reply::json(200, Json{{"employee", employeeJson(18, "Vali")}}));
        rig.service.reply("PUT", employeeRoute, Reply::json(200, Json{{"employee", employeeJson(17, "Ali")}}));
        // The list the dialog was opened over.
        list = container().listen(employeesProvider, [](const AsyncValue<Paged<Employee>>&) {});
        // Lets the list's first load run before the dialog opens, so that it is not taken for the
        // reload a test looks for.
        settle();
        QCoro::Task<bool> shown = employee ? showEditEmployeeDialog(host.page, container(), *employee)
                                           : showAddEmployeeDialog(host.page, container());
        // The lambda captures nothing on purpose: parameters are moved into the coroutine's frame,
        // while captures would die with the temporary lambda at the end of this statement, before
        // the dialog answers.
        QCoro::Task<void> t = [](std::shared_ptr<std::optional<bool>> out,
                                 QCoro::Task<bool> shown) -> QCoro::Task<void> {
            const bool saved = co_await std::move(shown);
            *out = saved;
        }(result, std::move(shown));
        spawn(std::move(t));
        settle();
        d = dialog();
    }
    QLineEdit* field(const char* name) const { return d->findChild<QLineEdit*>(QLatin1StringView(name)); }
    // setText does not emit textEdited, so the text skips the field's character filter and reaches
    // the checks in submit as given.
    void fill(const QString& name, const QString& phone) {
        field("employeeName")->setText(name);
        field("employeePhone")->setText(phone);
    }
    void save() {
        overlaytest::button(d, u"saveButton"_s)->click();
        settle();
    }
    int lists() const { return rig.service.count("GET", listRoute); }

    Subscription list;
    // Shared with the waiting coroutine, so a late answer can still be written after this struct
    // is gone. An empty inner optional means no answer yet, which is different from false.
    std::shared_ptr<std::optional<bool>> result = std::make_shared<std::optional<bool>>();
    QPointer<OverlayDialog> d;
};

// The id and name agree with the scripted replies; only the phone differs from test to test.
Employee stored(std::optional<QString> phone) {
    Employee e;
    e.id = 17;
    e.name = u"Ali"_s;
    e.phoneNumber = std::move(phone);
    return e;
}

}  // namespace

class EmployeeFormDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void normalizesPhones_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");  // empty: no usable number
        for (const QString& uz : {u"90 123 45 67"_s, u"901234567"_s, u"998901234567"_s, u"+998 90 123 45 67"_s,
                                  u"00998901234567"_s, u"(90) 123-45-67"_s, u"90.123.45.67"_s})
            QTest::newRow(qPrintable(uz)) << uz << u"+998901234567"_s;
        // Eleven digits after the plus fit the general range, and the number does not start with
        // 998, so the exact length rule leaves it alone.
        QTest::newRow("another country") << u"+7 (912) 345-67-89"_s << u"+79123456789"_s;
        // This row and the next have 11 and 13 digits, both within 8 to 15, so only the 998 rule
        // can refuse them.
        QTest::newRow("998 with 11 digits") << u"+99890123456"_s << QString();
        QTest::newRow("998 with 13 digits") << u"+9989012345678"_s << QString();
        QTest::newRow("7 after +") << u"+1234567"_s << QString();
        QTest::newRow("16 after +") << u"+1234567890123456"_s << QString();
        QTest::newRow("15 after +") << u"+123456789012345"_s << u"+123456789012345"_s;
        QTest::newRow("eleven plain digits") << u"89012345678"_s << QString();
        QTest::newRow("a letter") << u"90a1234567"_s << QString();
        QTest::newRow("+ inside") << u"90+1234567"_s << QString();
        // These spell 901234567, nine characters long, so the length would fit and only the ASCII
        // comparison refuses them.
        QTest::newRow("Arabic-Indic digits")
            << u"\u0669\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667"_s << QString();
        QTest::newRow("blank") << u"   "_s << QString();
    }
    void normalizesPhones() {
        QFETCH(QString, text);
        QFETCH(QString, sent);
        // A refused number is folded into an empty string. No accepted number can be mistaken for
        // it, as those start with "+".
        QCOMPARE(normalizeEmployeePhone(text).value_or(QString()), sent);
    }

    void fieldsAreCheckedFirst() {
        FormUi ui;
        // Both fields are wrong here, yet only the name is reported, because submit returns at its
        // first failed check.
        ui.fill(u"   "_s, u"90 123"_s);
        ui.save();
        QCOMPARE(ui.errors(ui.d), QStringList{u"Xodim ismini kiriting"_s});
        // With the name corrected its error must disappear, leaving the phone's alone.
        ui.fill(u"Vali"_s, u"90 123"_s);
        ui.save();
        QCOMPARE(ui.errors(ui.d), QStringList{u"Telefon raqamini tekshiring."_s});
        QCOMPARE(ui.rig.service.count("POST", listRoute), 0);
    }

    void thePhoneFieldDropsOtherCharacters() {
        FormUi ui;
        QLineEdit* phone = ui.field("employeePhone");
        phone->setFocus();
        // Typed key by key because the filter hangs on textEdited. The two letters and the dot are
        // dropped; the space, brackets and dash stay.
        QTest::keyClicks(phone, u"+998 a(90)b-1.2"_s);
        QCOMPARE(phone->text(), u"+998 (90)-12"_s);
        QGuiApplication::clipboard()->setText(u"x45y"_s);
        phone->paste();
        QCOMPARE(phone->text(), u"+998 (90)-1245"_s);
    }

    void addingSavesAndReloads() {
        FormUi ui;
        // Counted after the dialog has opened, so the check at the end means exactly one reload
        // caused by the save.
        const int lists = ui.lists();
        ui.fill(u"  Vali  "_s, u"90 123 45 67"_s);
        ui.save();
        QCOMPARE(ui.rig.bodyOf("POST", listRoute), R"({"name":"Vali","phone_number":"+998901234567"})");
        QVERIFY(ui.runUntil([&] { return ui.result->has_value(); }));
        QCOMPARE(**ui.result, true);
        QCOMPARE(ui.toasts(), QStringList{u"Xodim muvaffaqiyatli qo'shildi"_s});
        QCOMPARE(ui.lists(), lists + 1);
    }

    void addingWithoutPhoneSendsNone() {
        FormUi ui;
        // A blank phone on a new employee leaves the key out of the body; the empty string is sent
        // only when an existing number is cleared.
        ui.fill(u"Vali"_s, u"   "_s);
        ui.save();
        QCOMPARE(ui.rig.bodyOf("POST", listRoute), R"({"name":"Vali"})");
    }

    void editSendsThePhoneAsTheMatrixSays_data() {
        QTest::addColumn<QString>("typed");  // "<kept>": the field is left as it was
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("body");
        // This number would normalise to "+998901234567", so the spaces in the expected body show
        // that an untouched field bypasses the normaliser.
        QTest::newRow("kept, not normalised") << u"<kept>"_s << std::optional<QString>(u"90 123 45 67"_s)
                                              << uR"({"name":"Ali","phone_number":"90 123 45 67"})"_s;
        QTest::newRow("kept, none stored") << u"<kept>"_s << std::optional<QString>() << uR"({"name":"Ali"})"_s;
        QTest::newRow("cleared") << u""_s << std::optional<QString>(u"+998901234567"_s)
                                 << uR"({"name":"Ali","phone_number":""})"_s;
        QTest::newRow("changed") << u"(91) 123-45-67"_s << std::optional<QString>(u"+998901234567"_s)
                                 << uR"({"name":"Ali","phone_number":"+998911234567"})"_s;
    }
    void editSendsThePhoneAsTheMatrixSays() {
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, body);
        // The leading "::" is needed because the fetched variable of the same name hides the
        // helper function.
        FormUi ui(::stored(stored));
        QCOMPARE(ui.field("employeeName")->text(), u"Ali"_s);
        // An empty text is a case of its own, clearing the number, so "untouched" needs a separate
        // marker.
        if (typed != u"<kept>") ui.field("employeePhone")->setText(typed);
        ui.save();
        QCOMPARE(QString::fromStdString(ui.rig.bodyOf("PUT", employeeRoute)), body);
        QCOMPARE(ui.toasts(), QStringList{u"Xodim ma'lumotlari yangilandi"_s});
    }

    void aFailureKeepsTheDialog() {
        FormUi ui;
        ui.rig.service.reply("POST", listRoute, Reply::json(422, Json{{"message", "Bunday xodim bor"}}));
        ui.fill(u"Vali"_s, QString());
        ui.save();
        QCOMPARE(ui.toasts(), QStringList{u"Bunday xodim bor"_s});
        // The form stays open with its text and the caller has no answer yet, so the user can
        // correct it and try again.
        QVERIFY(ui.d && !ui.d->isFinished());
        QCOMPARE(ui.field("employeeName")->text(), u"Vali"_s);
        QVERIFY(!ui.result->has_value());
    }

    // While it saves, Esc does not close it; an answer that comes after its page closed still
    // reloads the list.
    void anEditWhosePageClosesStillReloads() {
        FormUi ui(stored(u"+998901234567"_s));
        ui.rig.service.reply("PUT", employeeRoute,
                             Reply::json(200, Json{{"employee", employeeJson(17, "Ali")}}).after(1000));
        const int lists = ui.lists();
        ui.field("employeeName")->setText(u"Alisher"_s);
        // The answer is held on the service's clock: only events are run meanwhile.
        overlaytest::button(ui.d, u"saveButton"_s)->click();
        ui.rig.tc->settle();
        // The request must be out before the page goes away, or there would be no late answer to
        // test.
        QVERIFY(ui.runUntil([&] { return ui.rig.service.count("PUT", employeeRoute) == 1; }));
        QTest::keyClick(ui.d, Qt::Key_Escape);
        ui.rig.tc->settle();
        QVERIFY(ui.d && !ui.d->isFinished());
        // Takes the page and the dialog away while the answer is still held; the clock is moved on
        // only afterwards.
        ui.host.window.reset();
        ui.rig.serviceClock.advance(1000);
        // The form can no longer act, so this reload has to come from the controller's side of the
        // request.
        QVERIFY(ui.runUntil([&] { return ui.lists() == lists + 1; }));
        // The caller hears false although the service accepted the change, because the dialog
        // ended before save could close it with true.
        QCOMPARE(*ui.result, std::optional<bool>(false));
    }
};

BEXLORA_TEST(EmployeeFormDialogTest)
#include "employee_form_dialog_test.moc"

/*
 * Drives the dialog through its widgets against a scripted service and checks both what was sent
 * and what the caller got back. AddUi opens the dialog on construction and runs its coroutine in
 * the background, storing the answer in a shared Outcome. A test scripts its own replies after
 * that and before submitting, types into fields found by object name, and waits for the outcome or
 * an error label. The cases follow the dialog's path: input, validation, lookup, failed create,
 * successful create.
 */
#include "features/clients/presentation/add_client_dialog.h"

#include "core/state/spawn.h"
#include "features/clients/clients_test_support.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using clientstest::Reply;

namespace {

const QString addClientCheckPath = u"api/mobile/clients/check"_s;
const QString addClientCreatePath = u"api/mobile/clients"_s;

// Opens the dialog as part of construction, so each test starts with an empty form and its own
// service.
struct AddUi : clientstest::UiRig<clientstest::Rig> {
    AddUi() {
        // By default the lookup finds no client, which sends a submit on to the create. A test for
        // a taken phone scripts this path again.
        rig.service.reply("POST", addClientCheckPath, Reply::json(200, Json{{"data", nullptr}}));
        // The outcome outlives this rig: the dialog answers when the window goes.
        QCoro::Task<void> t = [](std::shared_ptr<Outcome> out, QWidget* page,
                                 ProviderContainer& container) -> QCoro::Task<void> {
            // The lambda captures nothing: its closure dies at the end of the statement while the
            // coroutine is still waiting. Parameters are kept in the coroutine's frame, and the
            // shared pointer there keeps Outcome alive.
            out->result = co_await showAddClientDialog(page, container);
            out->finished = true;
        }(outcome, host.page, container());
        spawn(std::move(t));
        settle();
        d = dialog();
    }
    QLineEdit* field(const char* name) { return d->findChild<QLineEdit*>(QLatin1StringView(name)); }
    // Counts only visible error labels, so an index is not tied to a field: with a valid name, the
    // phone's error is number 0. Past the last one the answer is an empty string.
    QString error(int index) {
        QStringList errors;
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->property("role").toString() == u"error"_s && l->isVisible()) errors << l->text();
        return errors.value(index);
    }
    void submit() {
        overlaytest::button(d, u"submitButton"_s)->click();
        settle();
    }
    int posts(const QString& path) { return int(rig.service.requests("POST", path).size()); }

    struct Outcome {
        std::optional<AddClientResult> result;
        bool finished = false;
    };
    // Must stay declared above result and finished, which are references into it and are bound in
    // declaration order.
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
    OverlayDialog* d = nullptr;
    std::optional<AddClientResult>& result = outcome->result;
    bool& finished = outcome->finished;
};

}  // namespace

class AddClientDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // The country code is not stripped: the pasted digits are 998901234567, the first nine are
    // 998901234, and grouping gives "99 890 12 34".
    void aPastedNumberKeepsItsFirstNineDigits() {
        AddUi ui;
        QLineEdit* phone = ui.field("clientPhone");
        QGuiApplication::clipboard()->setText(u"+998 (90) 123-45-67"_s);
        phone->setFocus();
        phone->paste();
        QCOMPARE(phone->text(), u"99 890 12 34"_s);
    }

    void fieldsAreCheckedBeforeAnyRequest_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("nameError");
        QTest::addColumn<bool>("phoneError");
        // One digit short of the nine that submit() asks for.
        QTest::newRow("eight digits") << u"Ali"_s << u"90123456"_s << false << true;
        // Spaces count as no name, because the dialog trims before it checks.
        QTest::newRow("blank name") << u"   "_s << u"901234567"_s << true << false;
        QTest::newRow("both") << u""_s << u""_s << true << true;
    }
    void fieldsAreCheckedBeforeAnyRequest() {
        QFETCH(QString, name);
        QFETCH(QString, digits);
        QFETCH(bool, nameError);
        QFETCH(bool, phoneError);
        AddUi ui;
        QTest::keyClicks(ui.field("clientName"), name);
        QTest::keyClicks(ui.field("clientPhone"), digits);
        ui.submit();
        // The lookup precedes the create, so no lookup means that nothing was sent for this client
        // at all.
        QCOMPARE(ui.posts(addClientCheckPath), 0);
        const QStringList errors{ui.error(0), ui.error(1)};
        // Counts the messages instead of matching positions, as a lone phone error moves up to
        // index 0. For "eight digits" the list is the message and an empty string: 1 = 0 + 1.
        QCOMPARE(errors.count(u"Bu maydon to'ldirilishi shart."_s), int(nameError) + int(phoneError));
        QVERIFY(!ui.finished);
    }

    void aTakenPhoneGivesTheClientBackWithoutCreating() {
        AddUi ui;
        ui.rig.service.reply(
            "POST", addClientCheckPath,
            Reply::json(200, Json{{"data", {{"id", 12}, {"name", "Ali"}, {"phone", "+998901234567"}}}}));
        QTest::keyClicks(ui.field("clientName"), u"Ali Valiyev"_s);
        QTest::keyClicks(ui.field("clientPhone"), u"901234567"_s);
        // Submits with Enter in the phone field, the path that the button clicks in the other
        // tests do not cover.
        QTest::keyClick(ui.field("clientPhone"), Qt::Key_Return);
        QVERIFY(ui.runUntil([&] { return ui.finished; }));
        QVERIFY(ui.result && ui.result->existed);
        QCOMPARE(ui.result->client.id, 12);
        QCOMPARE(ui.posts(addClientCreatePath), 0);
        // The nine typed digits go out with +998 in front and without spaces.
        QVERIFY(ui.rig.service.lastRequest("POST", addClientCheckPath)->json()["phone_number"] ==
                Json("+998901234567"));
    }

    void aFailedCreateKeepsTheDialogAndShowsWhy() {
        AddUi ui;
        ui.rig.service.reply("POST", addClientCreatePath,
                             Reply::json(422, Json{{"message", "Bu raqamli mijoz allaqachon bor"}}));
        QTest::keyClicks(ui.field("clientName"), u" Ali "_s);
        QTest::keyClicks(ui.field("clientPhone"), u"901234567"_s);
        ui.d->findChild<QPlainTextEdit*>(u"clientAbout"_s)->setPlainText(u" doimiy "_s);
        ui.submit();
        QVERIFY(ui.runUntil([&] { return !ui.error(0).isEmpty(); }));
        // Both field errors are empty after a valid submit, so index 0 is the form's own error.
        QCOMPARE(ui.error(0), u"Bu raqamli mijoz allaqachon bor"_s);
        QVERIFY(!ui.finished);
        // Enabled inputs show that the busy state was lifted after the failure and a retry is
        // possible.
        QVERIFY(ui.field("clientPhone")->isEnabled());
        QVERIFY(overlaytest::button(ui.d, u"submitButton"_s)->isEnabled());
        const Json sent = ui.rig.service.lastRequest("POST", addClientCreatePath)->json();
        // Comparing the dumped text fixes the order of the keys as well as their values. The
        // dialog trims the name itself but passes the note on as typed, so " doimiy " loses its
        // spaces further down.
        QCOMPARE(sent.dump(), std::string("{\"shop_id\":3,\"name\":\"Ali\",\"phone_number\":\"+998901234567\","
                                          "\"address\":\"\",\"about\":\"doimiy\",\"locale_id\":\"0\"}"));
    }

    void aCreatedClientReloadsTheListsAndComesBack() {
        AddUi ui;
        ui.rig.service.reply(
            "POST", addClientCreatePath,
            Reply::json(201, Json{{"data", {{"id", 77}, {"name", "Ali"}, {"phone", "+998901234567"}}}}));
        // Someone shows the clients page: its list reloads after the create.
        Subscription keep = ui.container().listen(clientsProvider, [] {});
        // Lets the list's first load finish before the count is taken, or it could pass for the
        // reload.
        ui.settle();
        const int before = ui.rig.count(u"api/mobile/clients/search"_s);
        QTest::keyClicks(ui.field("clientName"), u"Ali"_s);
        QTest::keyClicks(ui.field("clientPhone"), u"901234567"_s);
        ui.submit();
        QVERIFY(ui.runUntil([&] { return ui.finished; }));
        QVERIFY(ui.result && !ui.result->existed);
        QCOMPARE(ui.result->client, (ClientCheckData{77, u"Ali"_s, u"+998901234567"_s}));
        ui.settle();
        // Exactly one more search: none would mean a stale list, two a doubled reload.
        QCOMPARE(ui.rig.count(u"api/mobile/clients/search"_s), before + 1);
    }
};

// The test class has Q_OBJECT in a .cpp, so the generated moc code has to be included below, after
// the class.
BEXLORA_TEST(AddClientDialogTest)
#include "add_client_dialog_test.moc"

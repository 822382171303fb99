/*
 * Drives the goods-receipt actions from start to finish against a scripted service, a recording
 * navigator and a fake file picker. ActionsFixture signs in, selects shop 3 and holds the screen.
 * A test scripts the answer it needs, starts an action, and then looks at the requests, the toasts
 * and the pushed form arguments. The form itself is never shown: formLeaves completes the recorded
 * push, and only then can an action waiting on the form end. Delayed answers arrive when a test
 * advances the service's clock, which lets a screen be deleted in the middle of a request.
 */
#include "features/kirim/presentation/kirim_actions.h"

#include "core/permissions/capabilities.h"
#include "core/printer/printer_texts.h"
#include "core/state/spawn.h"
#include "features/kirim/data/kirim_line.h"
#include "features/kirim/kirim_controller.h"
#include "features/kirim/kirim_test_support.h"
#include "router/navigator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/recording_navigator.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using kirimtest::Reply;

namespace {

// Route templates rather than paths: the same string scripts the reply and counts the requests,
// while the real path with its shop and token is read from the recorded request.
const QString importRoute = u"api/mobile/shops/{shop}/supplier-invoices/nakladnoy/{token}"_s;
const QString scanRoute = u"api/mobile/shops/{shop}/supplier-invoices/scan"_s;
const QString draftRoute = u"api/mobile/shops/{shop}/supplier-invoices/drafts/{id}"_s;
const QString draftsRoute = u"api/mobile/shops/{shop}/supplier-invoices/drafts"_s;
const QString permissionsRoute = u"api/mobile/shops/{shop}/permissions"_s;

// Ends at once with the given path, in place of a dialog that waits for the user.
QCoro::Task<std::optional<QString>> actionsPicked(std::optional<QString> path) { co_return path; }

// Keeps the answer of a task; out stays empty until the task has ended, which lets a test tell
// "still waiting" from an answer of false.
template <class T>
QCoro::Task<void> actionsKeep(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out) {
    *out = co_await std::move(task);
}
QCoro::Task<void> actionsKeepDone(QCoro::Task<void> task, std::shared_ptr<bool> done) {
    co_await std::move(task);
    *done = true;
}

// Shop 3 selected, as its owner or as a seller with or without the AI scan; the drafts list and
// the rights are listened to, so that an invalidation reads them again at once.
struct ActionsFixture {
    // The order matters. The overrides go in before anything reads their providers, and a late one
    // stops the run. The replies are scripted before the shop is selected, so that the reads this
    // sets off find their answers. The listeners come last, once the rights have settled.
    explicit ActionsFixture(const char* role = "OWNER", bool aiRight = false) {
        if (!rig.container().addOverride(navigatorProvider.overrideWithInstance(nav)) ||
            !rig.container().addOverride(kirim::kirimInvoicePickerProvider.overrideWithValue(
                kirim::KirimInvoicePicker{[asked = asked, picked = picked](QWidget*, QStringList extensions) {
                    // asked and picked are shared with the fixture, not copied by value, so a test
                    // can set *picked after construction and the next pick sees it.
                    asked->push_back(extensions);
                    return actionsPicked(*picked);
                }})))
            qFatal("actions test: an override came too late");
        rig.signIn();
        rig.service.reply("GET", u"api/mobile/shops/{shop}"_s,
                          Reply::json(200, Json{{"user_type", role}, {"data", {{"id", 3}, {"currency_id", 1}}}}));
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                          Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}}}}}));
        // The right is scripted apart from the role, so an owner can be tested without it.
        rig.service.reply("GET", permissionsRoute,
                          Reply::json(200, Json{{"data", {{"permissions", {{"ai-scan-invoice", aiRight}}}}}}));
        rig.service.reply("GET", draftsRoute, Reply::json(200, Json{{"data", Json::array()}}));
        rig.selectShop(3);
        (void)rig.tc->waitForSettled(capabilitiesProvider);
        keepDrafts = rig.container().listen(kirimDraftsProvider, [] {});
        keepRights = rig.container().listen(capabilitiesProvider, [] {});
        settle();
    }
    // The window goes first and the events this leaves behind are processed while the navigator
    // and the rig still exist; members are destroyed only after this body.
    ~ActionsFixture() {
        screen.window.reset();
        QCoreApplication::processEvents();
    }

    // A reply held back by the service's clock stays in flight until a test advances that clock,
    // so waiting for zero would not end. With one delayed reply, 1 <= 1 lets the wait finish.
    void settle() {
        testkit::waitFor([this] { return rig.tc->clock().realWorkInFlight() <= rig.service.pendingReplies(); });
        rig.tc->settle();
    }
    QWidget* context() const { return screen.page; }
    QStringList toasts() const { return overlaytest::toastTexts(*screen.host); }
    // Null when no dialog is open and also when the top one is something else, such as the
    // spinner.
    kirim::NakladnoyCodeDialog* codeDialog() const {
        OverlayDialog* top = screen.host->topDialog();
        return top ? qobject_cast<kirim::NakladnoyCodeDialog*>(top->content()) : nullptr;
    }
    // The form's arguments of the only push so far.
    KirimFormArgs pushedArgs() const {
        // No push, a second push or another location gives default arguments instead of reading a
        // call that is not there.
        if (nav.calls.size() != 1 || nav.calls[0].location != u"/kirim/new") return {};
        return nav.calls[0].extra.value<KirimFormArgs>();
    }
    // The form leaves with value.
    void formLeaves(const QVariant& value) {
        nav.calls.back().result->complete(value);
        settle();
    }
    int count(const QString& route, QByteArrayView method = "GET") const { return rig.service.count(method, route); }

    // Starts the task and settles before returning, so an action that needs neither the user nor a
    // delayed answer is already done when the caller looks at the flag.
    std::shared_ptr<bool> start(QCoro::Task<void> task) {
        auto done = std::make_shared<bool>(false);
        spawn(actionsKeepDone(std::move(task), done));
        settle();
        return done;
    }

    // Declared before rig because the rig's container refers to it: members are destroyed in
    // reverse order, so the navigator outlives the container.
    testkit::RecordingNavigator nav;
    kirimtest::Rig rig;
    widgettest::HostFixture screen;
    // One entry for each time the picker was opened, holding the extensions it was given.
    std::shared_ptr<QList<QStringList>> asked = std::make_shared<QList<QStringList>>();
    // Empty unless a test sets it, which the action takes as a cancelled picker.
    std::shared_ptr<std::optional<QString>> picked = std::make_shared<std::optional<QString>>();
    // Both subscriptions come after rig, so they are released before the container they listen to.
    Subscription keepDrafts;
    Subscription keepRights;
};

// A file to scan; the service does not look into it.
struct InvoiceFile {
    InvoiceFile() {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("JPEG") != 4) qFatal("actions test: no invoice file");
    }
    // dir has to stand before path, which is built from it. Both are ready when the constructor's
    // body writes the file, and the directory is removed together with this object.
    QTemporaryDir dir;
    QString path = dir.filePath(u"nakladnoy.jpg"_s);
};

// What a resumed draft opens the form with, one field a line.
QStringList describeArgs(const KirimFormArgs& a) {
    // A dash marks an absent value, which keeps it apart from an empty text.
    const auto text = [](const std::optional<QString>& t) { return t.value_or(u"-"_s); };
    QStringList names;
    for (const KirimLine& l : a.lines) names << l.name + u'*' + l.quantity;
    const ScanResult s = a.scan.value_or(ScanResult{});
    QString supplier = u"-"_s;
    // The fields are id, name, phone, balance and the number of balances, so a supplier known only
    // by id, name and phone ends in ":0:0".
    if (a.supplier)
        supplier = QString::number(a.supplier->id) + u':' + a.supplier->name + u':' + text(a.supplier->phoneNumber) +
                   u':' + QString::number(a.supplier->balance) + u':' + QString::number(a.supplier->balances.size());
    // The order of the entries is part of the comparison, and the data below replaces the source
    // by its index 7.
    return {u"lines="_s + names.join(u','),
            u"supplier="_s + supplier,
            u"scan="_s + (a.scan ? s.supplierName + u';' + text(s.supplierPhone) + u';' + text(s.deliveryDate) + u';' +
                                       (s.isServiceReceipt ? u"service"_s : u"other"_s) + u';' +
                                       text(s.nakladnoyToken) + u';' + text(s.orderSettlement) + u';' +
                                       QString::number(s.lines.size()) + (s.supplierLocked ? u";locked"_s : u""_s)
                                 : u"-"_s),
            u"draft="_s + (a.draftId ? QString::number(*a.draftId) : u"-"_s),
            u"revision="_s + (a.revisionGroupId ? QString::number(*a.revisionGroupId) : u"-"_s),
            u"payment="_s + text(a.paymentMethod),
            u"paid="_s + text(a.paidAmount),
            u"source="_s + a.source,
            u"opening="_s + (a.openingStock ? u"yes"_s : u"no"_s)};
}

Json scanAnswer(Json products) {
    return Json{{"data", {{"supplier_name", "Baraka Savdo"}, {"products", std::move(products)}}}};
}

}  // namespace

class KirimActionsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The expected messages are written in Uzbek, so each test leaves that language set for the
    // next one.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void theTokenOfALinkOrABareCode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("token");  // empty: none
        QTest::newRow("link with query") << u"https://host/n/AbC123?utm=x"_s << u"AbC123"_s;
        QTest::newRow("link without scheme") << u"host/n/AbC123#top"_s << u"AbC123"_s;
        QTest::newRow("bare, blanks around") << u"  AbC123 \n"_s << u"AbC123"_s;
        // The minimum of six holds for bare codes only; behind "/n/" two characters are enough.
        QTest::newRow("short link") << u"https://host/n/ab"_s << u"ab"_s;
        QTest::newRow("bare of five") << u"ab12c"_s << QString();
        QTest::newRow("bare of six") << u"ab12cd"_s << u"ab12cd"_s;
        // A dash follows the first "/n/", so no token starts there and the search moves on.
        QTest::newRow("second /n/ has the token") << u"x/n/-y/n/Q1"_s << u"Q1"_s;
        QTest::newRow("the run ends at another character") << u"/n/Ab\u0661\u0662"_s << u"Ab"_s;
        QTest::newRow("dash") << u"ab-12cd"_s << QString();
        QTest::newRow("space") << u"ab 12cd"_s << QString();
        // Seven characters are long enough for a bare code, so it is the one letter outside ASCII
        // that refuses the text.
        QTest::newRow("non-ASCII letter") << u"abc\u00e712d"_s << QString();
        // Six digits by Unicode's reckoning, yet none of them lies between 0 and 9.
        QTest::newRow("Arabic-Indic digits") << u"\u0661\u0662\u0663\u0664\u0665\u0666"_s << QString();
        QTest::newRow("link to Arabic-Indic digits") << u"https://host/n/\u0661\u0662"_s << QString();
        QTest::newRow("fullwidth letters") << u"\uff41\uff42\uff43\uff44\uff45\uff46"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void theTokenOfALinkOrABareCode() {
        QFETCH(QString, text);
        QFETCH(QString, token);
        QCOMPARE(kirim::parseNakladnoyToken(text), token.isEmpty() ? std::nullopt : std::optional<QString>(token));
    }

    // Nothing is asked until a submit finds a token; typing leaves the refusal shown; Enter (what
    // a scanner sends) submits, and the form opens with the imported waybill.
    void theCodeDialogRefusesUntilAGoodCode() {
        ActionsFixture f;
        f.rig.service.reply("GET", importRoute,
                            Reply::json(200, Json{{"data",
                                                   {{"supplier_name", "Demo Do'kon"},
                                                    {"is_bexlora_receipt", true},
                                                    {"supplier_locked", true},
                                                    {"products", {{{"name", "Cola"}, {"quantity", 3}}}}}}}));
        const std::shared_ptr<bool> done = f.start(kirim::startNakladnoyImport(f.rig.container(), f.context()));
        kirim::NakladnoyCodeDialog* dialog = f.codeDialog();
        QVERIFY(dialog);
        // A scanner types wherever the focus is, so the field must have it without a click.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->codeEdit()));
        QCOMPARE(dialog->codeEdit()->placeholderText(), printsites::serviceWebBase() + u"/n/…"_s);
        QVERIFY(!dialog->errorLabel()->isVisible());

        // The field is still empty, and an empty text is refused like any other without a token.
        dialog->importButton()->click();
        QVERIFY(dialog->errorLabel()->isVisible());
        QCOMPARE(dialog->errorLabel()->text(), u"Bu QR kod Bexlora nakladnoyi emas"_s);
        // One character short of a bare code, so the submit below is refused again.
        QTest::keyClicks(dialog->codeEdit(), u"ab12c"_s);
        QVERIFY(dialog->errorLabel()->isVisible());
        f.settle();
        testkit::saveScreenshot(f.screen.window.get(), u"kirim_nakladnoy_code_refused"_s);
        QTest::keyClick(dialog->codeEdit(), Qt::Key_Return);
        f.settle();
        // The same object as before: the refusal left the dialog open instead of opening a new
        // one.
        QCOMPARE(f.codeDialog(), dialog);
        QVERIFY(dialog->errorLabel()->isVisible());
        QCOMPARE(f.count(importRoute), 0);

        // Even an emptied field keeps the refusal, since only a submit takes it away.
        dialog->codeEdit()->clear();
        QVERIFY(dialog->errorLabel()->isVisible());
        // The query after the token must not become part of it: "Tok3n9" is what reaches the
        // service.
        QTest::keyClicks(dialog->codeEdit(), u"https://bexlora.uz/n/Tok3n9?src=qr"_s);
        QTest::keyClick(dialog->codeEdit(), Qt::Key_Return);
        f.settle();
        QVERIFY(!f.codeDialog());
        QCOMPARE(f.count(importRoute), 1);
        QVERIFY(f.rig.last("GET", importRoute)->path.endsWith(u"/shops/3/supplier-invoices/nakladnoy/Tok3n9"_s));
        const KirimFormArgs args = f.pushedArgs();
        QCOMPARE(args.source, u"qr_import"_s);
        // Imported goods stay in the scan, and the form's own lines remain empty.
        QVERIFY(args.lines.isEmpty());
        QVERIFY(!args.openingStock && !args.draftId && !args.supplier);
        QVERIFY(args.scan);
        // The scripted answer holds no token, so this one can only stem from the code that was
        // submitted.
        QCOMPARE(args.scan->nakladnoyToken, std::optional<QString>(u"Tok3n9"_s));
        QVERIFY(args.scan->isServiceReceipt && args.scan->supplierLocked);
        QCOMPARE(args.scan->lines.size(), 1);
        // The import lasts as long as the form is open.
        QVERIFY(!*done);
        f.formLeaves(true);
        QVERIFY(*done);
        QVERIFY(f.toasts().isEmpty());
    }

    void leavingTheCodeDialogSendsNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << u"cancel"_s;
        QTest::newRow("Esc") << u"esc"_s;
        QTest::newRow("outside") << u"outside"_s;
    }
    void leavingTheCodeDialogSendsNothing() {
        QFETCH(QString, how);
        ActionsFixture f;
        const std::shared_ptr<bool> done = f.start(kirim::startNakladnoyImport(f.rig.container(), f.context()));
        kirim::NakladnoyCodeDialog* dialog = f.codeDialog();
        QVERIFY(dialog);
        // The field holds a valid code, so it is the way of leaving alone that keeps the import
        // from starting.
        QTest::keyClicks(dialog->codeEdit(), u"AbC123"_s);
        if (how == u"cancel")
            dialog->cancelButton()->click();
        else if (how == u"esc")
            QTest::keyClick(dialog->codeEdit(), Qt::Key_Escape);
        else
            overlaytest::clickOutside(dialog->dialog());
        f.settle();
        QVERIFY(!f.codeDialog());
        QVERIFY(*done);
        QCOMPARE(f.count(importRoute), 0);
        QVERIFY(f.nav.calls.empty());
    }

    void theImportAnswersWhetherTheFormPosted_data() {
        QTest::addColumn<QVariant>("left");
        QTest::addColumn<bool>("posted");
        QTest::newRow("posted") << QVariant(true) << true;
        QTest::newRow("closed") << QVariant(false) << false;
        QTest::newRow("back") << QVariant() << false;
    }
    void theImportAnswersWhetherTheFormPosted() {
        QFETCH(QVariant, left);
        QFETCH(bool, posted);
        ActionsFixture f;
        // No goods in the answer: an import opens the form even so, where a scan would stop with a
        // message.
        f.rig.service.reply("GET", importRoute, Reply::json(200, scanAnswer(Json::array())));
        auto out = std::make_shared<std::optional<bool>>();
        spawn(actionsKeep(kirim::openNakladnoyKirim(f.rig.container(), f.context(), u"Tok3n9"_s), out));
        f.settle();
        QCOMPARE(f.pushedArgs().source, u"qr_import"_s);
        // Still empty rather than false, because the form has not been left yet.
        QVERIFY(!*out);
        f.formLeaves(left);
        QCOMPARE(*out, std::optional<bool>(posted));
    }

    void aFailedImportShowsItsMessage() {
        ActionsFixture f;
        f.rig.service.reply("GET", importRoute, Reply::json(404, Json{{"message", "Nakladnoy topilmadi"}}));
        auto out = std::make_shared<std::optional<bool>>();
        spawn(actionsKeep(kirim::openNakladnoyKirim(f.rig.container(), f.context(), u"Tok3n9"_s), out));
        f.settle();
        // A failure is an answer of false, not a missing one.
        QCOMPARE(*out, std::optional<bool>(false));
        QCOMPARE(f.toasts(), QStringList{u"Nakladnoy topilmadi"_s});
        QVERIFY(f.nav.calls.empty());
        // The spinner has to be gone after a failure as well, or the screen would stay blocked.
        QVERIFY(f.screen.host->dialogs().isEmpty());
    }

    void theScanNeedsItsRight_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("seller without it") << u"SELLER"_s << false << false;
        QTest::newRow("seller with it") << u"SELLER"_s << true << true;
        // The role alone is enough: the right itself is off in this row.
        QTest::newRow("owner") << u"OWNER"_s << false << true;
    }
    void theScanNeedsItsRight() {
        QFETCH(QString, role);
        QFETCH(bool, right);
        QFETCH(bool, allowed);
        // The temporary byte array lives until the constructor returns, and by then the role has
        // been copied into the scripted reply.
        ActionsFixture f(role.toLatin1().constData(), right);
        const std::shared_ptr<bool> done = f.start(kirim::startAiInvoiceScan(f.rig.container(), f.context()));
        // Done in every row: without the right the action stops at the refusal, and with it the
        // fake picker returns no path, which ends the action before an upload.
        QVERIFY(*done);
        QCOMPARE(f.asked->size(), allowed ? 1 : 0);
        QCOMPARE(f.toasts(), allowed ? QStringList() : QStringList{u"AI skanerlashga ruxsat yo'q"_s});
        if (allowed)
            QCOMPARE(f.asked->first(), (QStringList{u"jpg"_s, u"jpeg"_s, u"png"_s, u"webp"_s, u"heic"_s, u"pdf"_s}));
        QCOMPARE(f.count(scanRoute, "POST"), 0);
    }

    void theScanOpensTheFormOnlyWithLines_data() {
        QTest::addColumn<bool>("pick");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("toast");  // empty: none
        QTest::addColumn<bool>("opens");
        const QByteArray withLines = QByteArray::fromStdString(
            scanAnswer(Json::array({Json{{"name", "Cola"}, {"quantity", 24}, {"unit_price", "9500"}}})).dump());
        // The scripted answer is a good one, so only the missing file can keep the form closed.
        QTest::newRow("nothing picked") << false << 200 << withLines << QString() << false;
        QTest::newRow("no lines") << true << 200 << QByteArray::fromStdString(scanAnswer(Json::array()).dump())
                                  << u"Nakladnoyda mahsulot topilmadi"_s << false;
        // The service's own message is expected in the toast, word for word.
        QTest::newRow("refused") << true << 422 << QByteArray::fromStdString(Json{{"message", "Rasm o'qilmadi"}}.dump())
                                 << u"Rasm o'qilmadi"_s << false;
        QTest::newRow("lines") << true << 200 << withLines << QString() << true;
    }
    void theScanOpensTheFormOnlyWithLines() {
        QFETCH(bool, pick);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, toast);
        QFETCH(bool, opens);
        ActionsFixture f("SELLER", true);
        InvoiceFile file;
        if (pick) *f.picked = file.path;
        f.rig.service.reply("POST", scanRoute, Reply::json(status, Json::parse(answer.begin(), answer.end())));
        // The fixture has already read the rights, so the test compares against this count and not
        // against zero.
        const int rightsRead = f.count(permissionsRoute);
        const std::shared_ptr<bool> done = f.start(kirim::startAiInvoiceScan(f.rig.container(), f.context()));
        QCOMPARE(f.count(scanRoute, "POST"), pick ? 1 : 0);
        QCOMPARE(f.toasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(f.nav.calls.size(), size_t(opens ? 1 : 0));
        // The rights are read again once a scan found lines.
        QCOMPARE(f.count(permissionsRoute), rightsRead + (opens ? 1 : 0));
        QVERIFY(f.screen.host->dialogs().isEmpty());
        if (!opens) {
            QVERIFY(*done);
            return;
        }
        const KirimFormArgs args = f.pushedArgs();
        QCOMPARE(args.source, u"ai_scan"_s);
        QVERIFY(args.lines.isEmpty() && !args.openingStock && !args.draftId);
        QCOMPARE(args.scan->supplierName, u"Baraka Savdo"_s);
        QCOMPARE(args.scan->lines.size(), 1);
        QVERIFY(!*done);
        // A scan reports no outcome, so it ends the same way whether or not the receipt was
        // posted.
        f.formLeaves(false);
        QVERIFY(*done);
    }

    void aResumedDraftOpensTheForm_data() {
        QTest::addColumn<bool>("byId");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("args");
        // Two values test the reading: supplier_id comes as the text "12" and still gives supplier
        // 12, and the bare 5 among the products is skipped, which leaves the two lines Olma and
        // Non.
        const Json everything{{"id", 15},
                              {"source", "qr_import"},
                              {"supplier_id", "12"},
                              {"supplier_name", "Baraka Savdo"},
                              {"supplier_phone", "+998901112233"},
                              {"delivery_date", "2026-01-05"},
                              {"payload",
                               {{"products",
                                 {{{"name", "Olma"}, {"quantity", "3"}, {"unit_price", "1200"}},
                                  5,
                                  {{"name", "Non"}, {"quantity", "2"}, {"unit_price", "3000"}}}},
                                {"revision_group_id", 7},
                                {"payment_method", "naqd"},
                                {"opening_stock", true},
                                {"nakladnoy_token", "Tok3n9"},
                                {"order_settlement", "debt"}}}};
        QTest::newRow("everything") << false << QByteArray::fromStdString(everything.dump())
                                    << QStringList{
                                           u"lines=Olma*3,Non*2"_s,
                                           u"supplier=12:Baraka Savdo:+998901112233:0:0"_s,
                                           u"scan=Baraka Savdo;+998901112233;2026-01-05;service;Tok3n9;debt;0"_s,
                                           u"draft=15"_s,
                                           u"revision=7"_s,
                                           u"payment=naqd"_s,
                                           u"paid=-"_s,
                                           u"source=qr_import"_s,
                                           u"opening=yes"_s};
        // A name and phone without a supplier id make no supplier; they reach the form through the
        // scan alone.
        const Json bare{{"id", 15}, {"supplier_name", "Baraka Savdo"}, {"supplier_phone", "+998901112233"}};
        const QStringList bareArgs{u"lines="_s,   u"supplier=-"_s, u"scan=Baraka Savdo;+998901112233;-;other;-;-;0"_s,
                                   u"draft=15"_s, u"revision=-"_s, u"payment=-"_s,
                                   u"paid=-"_s,   u"source=%1"_s,  u"opening=no"_s};
        // The two lists differ only in the source put into "%1": the row's own for a resumed row,
        // "manual" for a draft opened by id.
        QStringList fromRow = bareArgs;
        fromRow[7] = fromRow[7].arg(u"ai_scan"_s);
        QStringList fromLink = bareArgs;
        fromLink[7] = fromLink[7].arg(u"manual"_s);
        QTest::newRow("no payload, supplier id or source: the row's source")
            << false << QByteArray::fromStdString(bare.dump()) << fromRow;
        QTest::newRow("the same by id: manual") << true << QByteArray::fromStdString(bare.dump()) << fromLink;
        // Each wrong type falls back on its own: "abc" gives no supplier, the text "true" is not
        // the flag true, and products that are no list give no lines.
        const Json loose{{"id", 15},
                         {"source", "manual"},
                         {"supplier_id", "abc"},
                         {"payload", {{"opening_stock", "true"}, {"products", "none"}}}};
        QTest::newRow("an id that is no integer, a flag that is no true")
            << false << QByteArray::fromStdString(loose.dump())
            << QStringList{u"lines="_s,    u"supplier=-"_s, u"scan=;-;-;other;-;-;0"_s, u"draft=15"_s,  u"revision=-"_s,
                           u"payment=-"_s, u"paid=-"_s,     u"source=manual"_s,         u"opening=no"_s};
    }
    // Whatever the form leaves with, the drafts list is read again.
    void aResumedDraftOpensTheForm() {
        QFETCH(bool, byId);
        QFETCH(QByteArray, data);
        QFETCH(QStringList, args);
        ActionsFixture f;
        f.rig.service.reply("GET", draftRoute, Reply::json(200, Json{{"data", Json::parse(data.begin(), data.end())}}));
        KirimDraftSummary row;
        row.id = 15;
        // Shows up in the arguments only when the draft has no source; in the first row the
        // draft's "qr_import" wins over it.
        row.source = u"ai_scan"_s;
        const int listed = f.count(draftsRoute);
        const std::shared_ptr<bool> done = f.start(byId ? kirim::openKirimDraftById(f.rig.container(), f.context(), 15)
                                                        : kirim::resumeKirimDraft(f.rig.container(), f.context(), row));
        QVERIFY(f.rig.last("GET", draftRoute)->path.endsWith(u"/shops/3/supplier-invoices/drafts/15"_s));
        QCOMPARE(describeArgs(f.pushedArgs()), args);
        // The list is left alone while the form is open and is read once more only after the form
        // was left.
        QCOMPARE(f.count(draftsRoute), listed);
        f.formLeaves(false);
        QVERIFY(*done);
        QCOMPARE(f.count(draftsRoute), listed + 1);
        QVERIFY(f.toasts().isEmpty());
    }

    void aDraftThatCannotBeResumed_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("409") << 409 << u"Bu kirim allaqachon qabul qilingan"_s << true;
        QTest::newRow("410") << 410 << u"Qoralama muddati tugagan"_s << true;
        QTest::newRow("404") << 404 << u"Qoralama topilmadi — u o'chirilgan bo'lishi mumkin"_s << true;
        // A refusal that says nothing about the draft's state: the service's message is shown and
        // the list is not read again.
        QTest::newRow("403") << 403 << u"Sizga ruxsat yo'q"_s << false;
    }
    void aDraftThatCannotBeResumed() {
        QFETCH(int, status);
        QFETCH(QString, toast);
        QFETCH(bool, reloads);
        ActionsFixture f;
        // Every status carries the same message, so the first three rows also show that the
        // action's own text takes its place for 409, 410 and 404.
        f.rig.service.reply("GET", draftRoute, Reply::json(status, Json{{"message", "Sizga ruxsat yo'q"}}));
        KirimDraftSummary row;
        row.id = 15;
        const int listed = f.count(draftsRoute);
        const std::shared_ptr<bool> done = f.start(kirim::resumeKirimDraft(f.rig.container(), f.context(), row));
        QVERIFY(*done);
        QCOMPARE(f.count(draftRoute), 1);
        QCOMPARE(f.toasts(), QStringList{toast});
        QCOMPARE(f.count(draftsRoute), listed + (reloads ? 1 : 0));
        QVERIFY(f.nav.calls.empty());
    }

    void aConfirmedRowAsksNothing() {
        ActionsFixture f;
        KirimDraftSummary row;
        row.id = 15;
        // Only the presence of a time matters to the action, not its value.
        row.confirmedAt = QDateTime::fromSecsSinceEpoch(1767225600);
        const std::shared_ptr<bool> done = f.start(kirim::resumeKirimDraft(f.rig.container(), f.context(), row));
        QVERIFY(*done);
        QCOMPARE(f.toasts(), QStringList{u"Bu kirim allaqachon qabul qilingan"_s});
        // The row alone settles it, so the service is not asked.
        QCOMPARE(f.count(draftRoute), 0);
        QVERIFY(f.nav.calls.empty());
    }

    void aClosedScreenEndsTheActionQuietly_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("import") << u"import"_s;
        QTest::newRow("scan") << u"scan"_s;
        QTest::newRow("resume") << u"resume"_s;
    }
    // The answer arrives after its screen went: no form, no toast.
    void aClosedScreenEndsTheActionQuietly() {
        QFETCH(QString, action);
        ActionsFixture f;
        InvoiceFile file;
        *f.picked = file.path;
        const Reply lines = Reply::json(200, scanAnswer(Json::array({Json{{"name", "Cola"}, {"quantity", 1}}})));
        // Held back until the service's clock has advanced by 1000, which leaves time to delete
        // the screen while the request is open.
        f.rig.service.reply("GET", importRoute, lines.after(1000));
        f.rig.service.reply("POST", scanRoute, lines.after(1000));
        f.rig.service.reply("GET", draftRoute, Reply::json(200, Json{{"data", {{"id", 15}}}}).after(1000));
        KirimDraftSummary row;
        row.id = 15;
        std::shared_ptr<bool> done;
        if (action == u"import")
            done = f.start(kirim::startNakladnoyImport(f.rig.container(), f.context()));
        else if (action == u"scan")
            done = f.start(kirim::startAiInvoiceScan(f.rig.container(), f.context()));
        else
            done = f.start(kirim::resumeKirimDraft(f.rig.container(), f.context(), row));
        // The import has to get past its code dialog before it sends anything; the other two
        // actions have their request open right after the start.
        if (action == u"import") {
            QTest::keyClicks(f.codeDialog()->codeEdit(), u"AbC123"_s);
            QTest::keyClick(f.codeDialog()->codeEdit(), Qt::Key_Return);
            f.settle();
        }
        // Proves that the action really is waiting for its answer; without this the checks below
        // could pass with nothing under way.
        QCOMPARE(f.rig.service.pendingReplies(), 1);
        QVERIFY(!f.screen.host->dialogs().isEmpty());  // the spinner
        // Deleting the page outright clears the QPointer the action holds, as a closed screen
        // would.
        delete f.screen.page;
        // The fixture keeps a raw pointer to the page, which must not go on naming a deleted
        // object.
        f.screen.page = nullptr;
        // Now the answer arrives and the action resumes, only to find its screen gone.
        testkit::advance(f.rig.serviceClock, 1000);
        f.settle();
        QVERIFY(*done);
        QVERIFY(f.nav.calls.empty());
        QVERIFY(f.toasts().isEmpty());
        // The spinner sits on the host, not on the page, so it has to close even though the page
        // went first.
        QVERIFY(f.screen.host->dialogs().isEmpty());
    }
};

BEXLORA_TEST(KirimActionsTest)
#include "kirim_actions_test.moc"

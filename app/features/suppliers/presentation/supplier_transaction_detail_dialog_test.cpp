/*
 * Drives the supplier record dialog and the editor it opens against a scripted service, checking
 * what is offered, what is sent and what the dialog answers when it closes. A case scripts its
 * replies, opens record 11 of supplier 7 through DetailFixture, clicks buttons by object name,
 * then reads the dialog, the service's request log, the toasts or the kept answer. A reply has to
 * be scripted before the step that asks for it, and settle() has to run before a result is read;
 * the fixture's open(), click() and release() do that themselves. The demo case builds its own rig
 * on the demo data instead.
 */
#include "features/suppliers/presentation/supplier_transaction_detail_dialog.h"

#include "core/desktop/url_opener.h"
#include "core/permissions/capabilities.h"
#include "core/state/spawn.h"
#include "features/suppliers/presentation/supplier_transaction_edit_dialog.h"
#include "features/suppliers/supplier_record_edits.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using supplierstest::Reply;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// The id in these routes is a placeholder, so one scripted reply serves whichever id is asked for.
// A case that moves the record from receipt 5 to 6 and 8 therefore scripts the invoice route again
// for each. Reading, editing and deleting a record share this first address and differ by method
// only.
const QString detailRoute = u"api/mobile/shops/{shop}/supplier-transactions/{id}"_s;
const QString detailCancelRoute = u"api/mobile/shops/{shop}/supplier-transactions/{id}/cancel"_s;
const QString detailInvoiceRoute = u"api/mobile/shops/{shop}/supplier-invoices/{id}"_s;

// Turns a request body into one compact string, so a test compares the whole body at once. A field
// too many fails the comparison just as a missing one does, which is how the "only what changed
// goes out" cases work.
QString detailJson(const Json& j) { return QString::fromStdString(j.dump()); }

// Record 11 of supplier 7: 150 000 so'm on 4 March 2025, by card.
Json detailRecord(const char* type, std::optional<int> invoice = std::nullopt, bool cancelled = false) {
    Json j{{"id", 11},
           {"type", type},
           {"amount", 150000},
           {"currency", {{"code", "UZS"}}},
           {"description", "Un 10 qop"},
           {"is_cancelled", cancelled},
           {"created_at", "2025-03-04T10:00:00"},
           {"business_date", "2025-03-04T10:00:00"},
           {"payment_method", "karta"},
           {"user", {{"name", "Aziz"}, {"phone_number", "998901112233"}}},
           {"supplier", {{"name", "Nur"}, {"phone_number", "998935554433"}}}};
    // Without a receipt the key is left out altogether, not set to null.
    if (invoice) j["supplier_invoice_id"] = *invoice;
    return j;
}

Json detailInvoice(int id, std::optional<int> group, bool cancelled = false) {
    // The delivery key is present in either case here: a number when the receipt belongs to a
    // delivery, null when it does not.
    return Json{
        {"data", {{"id", id}, {"is_cancelled", cancelled}, {"delivery_group_id", group ? Json(*group) : Json()}}}};
}

// The word "owner" must match exactly and sets ownership alone; the three supplier permissions
// stay false. The others are searched for inside the string, so "income delivery" grants two
// rights. An owner row in the tables thus shows that ownership is enough without the single
// permissions.
Capabilities detailRights(const QString& rights) {
    Capabilities c;
    c.isOwner = rights == u"owner";
    c.permissions.manageSupplierIncome = rights.contains(u"income");
    c.permissions.manageSupplierExpense = rights.contains(u"expense");
    c.permissions.manageSupplierDelivery = rights.contains(u"delivery");
    return c;
}

// Waits for the dialog to close and stores its answer. Both parameters are taken by value because
// they live in the coroutine's frame: the shared pointer keeps the target valid even if the
// fixture is destroyed while the dialog is still open.
QCoro::Task<void> detailKeepAnswer(QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> out) {
    *out = co_await std::move(task);
}

// Stands in for the goods receipt and delivery dialogs: keeps the ids they were asked to open, in
// order, and hands back the chosen answer at once without showing a window.
struct ReceiptCalls {
    QList<qint64> invoices;
    QList<qint64> groups;
    // What the replaced dialogs report on closing: true means something was changed there, which
    // makes the record dialog load again. A test sets it before the click.
    bool answer = false;
};

// Shop 3 selected; what the system opener and the goods-receipt dialogs were handed is kept.
struct DetailFixture {
    // Sets up the replies that the cases share; a test overrides one by scripting the same method
    // and route again. The window size is passed in for the layout cases, which need small and
    // wide ones.
    explicit DetailFixture(const QString& rights = u"owner"_s, QSize window = {1280, 800}) : screen(window) {
        auto openedList = opened;
        auto calls = receipts;
        // The overrides have to be in place before start() brings the rig up. Their lambdas hold
        // copies of the shared pointers, not the fixture itself, because the rig is declared first
        // and so is destroyed after the lists it writes to.
        rig.extraOverrides = {currentCapabilitiesProvider.overrideWithValue(detailRights(rights)),
                              urlOpenerProvider.overrideWithValue(UrlOpener([openedList](const QUrl& url) {
                                  openedList->push_back(url.toString());
                                  return true;
                              })),
                              supplierReceiptDialogsProvider.overrideWithValue(SupplierReceiptDialogs{
                                  [calls](QWidget*, ProviderContainer&, qint64 id) -> QCoro::Task<bool> {
                                      calls->invoices << id;
                                      co_return calls->answer;
                                  },
                                  [calls](QWidget*, ProviderContainer&, qint64 id) -> QCoro::Task<bool> {
                                      calls->groups << id;
                                      co_return calls->answer;
                                  }})};
        rig.start();
        rig.signIn();
        // The shop list has to be scripted before selectShop(3) below, since shop 3 comes from
        // this reply.
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                          Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}}}}}));
        rig.service.reply("GET", detailInvoiceRoute, Reply::json(200, detailInvoice(5, std::nullopt)));
        rig.service.reply("POST", detailCancelRoute, Reply::json(200, Json{{"message", "Yozuv bekor qilindi"}}));
        // The null message is deliberate input: with nothing from the service to show, the dialog
        // falls back on its own text after a deletion. The cancel reply above carries a message,
        // so the two toast sources are both covered.
        rig.service.reply("DELETE", detailRoute, Reply::json(200, Json{{"message", nullptr}}));
        rig.service.reply("PATCH", detailRoute, Reply::json(200, Json{{"message", "ok"}}));
        rig.selectShop(3);
    }
    ~DetailFixture() {
        // The window goes first, with any dialog still on it, because the dialogs keep a reference
        // to the rig's container. The events posted by that teardown then run while the rig and
        // the other members still exist.
        screen.window.reset();
        QCoreApplication::processEvents();
    }

    // Scripts what the next read of the record returns. A dialog that is already open keeps what
    // it shows until its provider is invalidated, its retry is pressed or a change makes it read
    // again.
    void record(const Json& data) { rig.service.reply("GET", detailRoute, Reply::json(200, Json{{"data", data}})); }

    // Opens the dialog and keeps its answer for later. The dialog is already on top of the host
    // when spawn() returns, before its record has loaded, so it can be picked up here; settle()
    // then lets the load and the delivery lookup run as far as the scripted replies allow.
    SupplierTransactionDetailDialog* open() {
        spawn(
            detailKeepAnswer(showSupplierTransactionDetailDialog(screen.window.get(), rig.container(), 7, 11), answer));
        d = qobject_cast<SupplierTransactionDetailDialog*>(screen.host->topDialog()->content());
        settle();
        return d;
    }
    // Waits for the work in flight to fall to the number of replies the service is holding back,
    // not to zero. A reply scripted with after(1000) stays pending until release() moves the
    // service's clock, so waiting for zero would not end. With one such reply, one piece of work
    // may remain.
    void settle() {
        testkit::waitFor([this] { return rig.tc->clock().realWorkInFlight() <= rig.service.pendingReplies(); });
        rig.tc->settle();
    }
    // The service's delayed answers go out.
    void release(qint64 ms) {
        rig.serviceClock.advance(ms);
        settle();
    }
    // The visible buttons without "close" and "voice", in their order on screen, so the tables
    // list just the actions that depend on kind, receipt and rights.
    QStringList actions() const {
        QStringList out = d->visibleButtons();
        out.removeAll(u"close"_s);
        out.removeAll(u"voice"_s);
        return out;
    }
    OverlayDialog* top() const { return screen.host->topDialog(); }
    // Null when no dialog is open or when the top one is something else, such as the record
    // itself; callers check it before searching inside.
    QWidget* question() const {
        OverlayDialog* t = top();
        return t && t->content()->objectName() == u"supplierRecordQuestion"_s ? t->content() : nullptr;
    }
    // Clicks a button found by object name anywhere below root. When there is none, the check
    // records the failure but returns from this helper only, so the calling test goes on to its
    // next line.
    void click(QWidget* root, const QString& name) {
        auto* b = root->findChild<QAbstractButton*>(name);
        QVERIFY2(b, qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    QStringList toasts() const { return overlaytest::toastTexts(*screen.host); }

    // Declared first so that it is destroyed last: the window, its dialogs and the running
    // coroutines use its container and service.
    supplierstest::Rig rig{false};
    widgettest::HostFixture screen;
    std::shared_ptr<QStringList> opened = std::make_shared<QStringList>();
    std::shared_ptr<ReceiptCalls> receipts = std::make_shared<ReceiptCalls>();
    // Not owned; null until open(). Once the dialog has been dismissed, read the kept answer, the
    // service or the host instead of this pointer.
    SupplierTransactionDetailDialog* d = nullptr;
    // Three states: none while the dialog is open, then false when it closed without a change, or
    // true when the caller should reload.
    std::shared_ptr<std::optional<bool>> answer = std::make_shared<std::optional<bool>>();
};

}  // namespace

class SupplierTransactionDetailTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after each case and each table row, also when a check has returned early, so a case
    // that switched to Russian cannot change the texts the next one expects.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Which actions a record offers, by its kind, its goods receipt and the user's rights.
    void theActionsOnOffer_data() {
        // Zero stands for "none" in the two number columns and is turned into an empty optional by
        // the test. The expected list is compared with its order, so moving a button in the dialog
        // fails these rows too.
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("invoice");  // 0: none
        QTest::addColumn<int>("group");    // of that receipt; 0: none
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QStringList>("offered");
        const QStringList all{u"cancel"_s, u"edit"_s, u"delete"_s};
        QTest::newRow("owner, income") << u"kirim"_s << 0 << 0 << false << u"owner"_s << all;
        QTest::newRow("seller, expense") << u"chiqim"_s << 0 << 0 << false << u"expense"_s << all;
        // The kind is in capitals on purpose. The user holds the expense right only, so a
        // comparison that missed the capitals and took the record for an expense would offer
        // cancel, edit and delete here instead of nothing.
        QTest::newRow("seller, income without the right")
            << u"KIRIM"_s << 0 << 0 << false << u"expense"_s << QStringList();
        QTest::newRow("seller, expense without the right")
            << u"chiqim"_s << 0 << 0 << false << u"income"_s << QStringList();
        // A linked income has no "edit": its content is changed in the goods receipt, which is why
        // "receipt" comes first. The expense in the next row has the same link and still keeps its
        // edit.
        QTest::newRow("linked income: through the receipt")
            << u"kirim"_s << 5 << 0 << false << u"income"_s << QStringList{u"receipt"_s, u"cancel"_s, u"delete"_s};
        QTest::newRow("linked expense keeps its edit")
            << u"chiqim"_s << 5 << 0 << false << u"expense"_s
            << QStringList{u"receipt"_s, u"cancel"_s, u"edit"_s, u"delete"_s};
        // A delivery takes the place of the receipt: "group" replaces "receipt", and a linked
        // income loses cancel and delete as well. An expense in the same delivery, in the next
        // row, keeps its three actions after "group".
        QTest::newRow("linked income in a delivery")
            << u"kirim"_s << 5 << 9 << false << u"owner"_s << QStringList{u"group"_s};
        QTest::newRow("linked expense in a delivery") << u"chiqim"_s << 5 << 9 << false << u"owner"_s
                                                      << QStringList{u"group"_s, u"cancel"_s, u"edit"_s, u"delete"_s};
        QTest::newRow("cancelled") << u"kirim"_s << 0 << 0 << true << u"owner"_s << QStringList();
        // Cancelling removes the way to the receipt too, although the record still names it; only
        // the way to a delivery survives, as the next row shows.
        QTest::newRow("cancelled, linked") << u"kirim"_s << 5 << 0 << true << u"owner"_s << QStringList();
        QTest::newRow("cancelled, in a delivery")
            << u"kirim"_s << 5 << 9 << true << u"owner"_s << QStringList{u"group"_s};
    }
    void theActionsOnOffer() {
        QFETCH(QString, type);
        QFETCH(int, invoice);
        QFETCH(int, group);
        QFETCH(bool, cancelled);
        QFETCH(QString, rights);
        QFETCH(QStringList, offered);
        DetailFixture f(rights);
        f.record(
            detailRecord(type.toUtf8().constData(), invoice ? std::optional<int>(invoice) : std::nullopt, cancelled));
        f.rig.service.reply("GET", detailInvoiceRoute,
                            Reply::json(200, detailInvoice(5, group ? std::optional<int>(group) : std::nullopt)));
        f.open();
        QCOMPARE(f.actions(), offered);
        // The lookup is made once for a linked record, cancelled or not, and not at all without a
        // receipt. The reply is scripted in each row, so a needless request would show up in this
        // count and not as an error.
        QCOMPARE(f.rig.service.count("GET", detailInvoiceRoute), invoice ? 1 : 0);
        QCOMPARE(f.d->rows().contains(u"Bekor qilingan"_s), cancelled);
    }

    // The actions wait for the delivery lookup; an answer for a receipt the record no longer
    // names is dropped, and a failed lookup assumes no delivery.
    void theDeliveryLookup() {
        DetailFixture f;
        f.record(detailRecord("kirim", 5));
        f.rig.service.reply("GET", detailInvoiceRoute, Reply::json(200, detailInvoice(5, 9)).after(1000));
        f.open();
        QVERIFY(!f.d->isGroupResolved());
        // The receipt can be offered at once because the record itself names it. Cancel and delete
        // have to wait: the held answer says delivery 9, and a linked income in a delivery must
        // not offer them.
        QCOMPARE(f.actions(), QStringList{u"receipt"_s});

        // The record now names receipt 6 while the answer for receipt 5 is still held, so two
        // lookups overlap.
        f.record(detailRecord("kirim", 6));
        f.rig.service.reply("GET", detailInvoiceRoute, Reply::json(404, Json{{"message", "Topilmadi"}}));
        // The refused request is expected to log one debug line. Qt fails the test if an ignored
        // message does not arrive, so this also proves that the request was refused, and it must
        // be set before the step that logs.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        f.rig.container().invalidate(supplierTransactionDetailProvider(11));
        f.settle();
        QVERIFY(f.d->isGroupResolved());
        QCOMPARE(f.actions(), (QStringList{u"receipt"_s, u"cancel"_s, u"delete"_s}));
        // Lets the late answer for receipt 5 go out. Had it been accepted, the dialog would show
        // delivery 9 and only "group"; the count of 2 shows that it triggered no further lookup
        // either.
        f.release(1000);
        QCOMPARE(f.rig.service.count("GET", detailInvoiceRoute), 2);
        QCOMPARE(f.d->deliveryGroupId(), std::nullopt);
        QCOMPARE(f.actions(), (QStringList{u"receipt"_s, u"cancel"_s, u"delete"_s}));

        // Another receipt, in a delivery; once its dialog changed something, the record and
        // its delivery are read again.
        f.record(detailRecord("kirim", 8));
        f.rig.service.reply("GET", detailInvoiceRoute, Reply::json(200, detailInvoice(8, 4)));
        f.rig.container().invalidate(supplierTransactionDetailProvider(11));
        f.settle();
        QCOMPARE(f.d->deliveryGroupId(), std::optional<qint64>(4));
        QCOMPARE(f.actions(), QStringList{u"group"_s});
        QCOMPARE(f.d->button(u"group"_s)->text(), u"Yetkazib berishni ochish"_s);
        const qsizetype loads = f.rig.service.count("GET", detailRoute);
        f.receipts->answer = true;
        f.click(f.d, u"record_group"_s);
        QCOMPARE(f.receipts->groups, QList<qint64>{4});
        QCOMPARE(f.rig.service.count("GET", detailRoute), loads + 1);
        // Four lookups: receipts 5, 6 and 8, then 8 once more. The receipt's id did not change in
        // the last reload, so the dialog has to ask again on purpose after a change; keeping the
        // earlier result would miss a receipt moved to another delivery.
        QCOMPARE(f.rig.service.count("GET", detailInvoiceRoute), 4);
        QVERIFY(f.d->hasChanged());
        f.click(f.d, u"record_close"_s);
        QCOMPARE(*f.answer, std::optional<bool>(true));
    }

    // The goods receipt opens by its id; an unchanged receipt reloads nothing.
    void theReceiptOpens() {
        DetailFixture f;
        f.record(detailRecord("kirim", 5));
        f.open();
        const qsizetype loads = f.rig.service.count("GET", detailRoute);
        f.click(f.d, u"record_receipt"_s);
        QCOMPARE(f.receipts->invoices, QList<qint64>{5});
        QCOMPARE(f.rig.service.count("GET", detailRoute), loads);
        QVERIFY(!f.d->hasChanged());
        f.top()->dismiss();
        f.settle();
        // Dismissing answers false, not none: the caller learns that the dialog has closed and
        // that nothing needs reloading.
        QCOMPARE(*f.answer, std::optional<bool>(false));
    }

    // The linked-receipt box: offered only for a linked income to a user who may manage
    // deliveries, ticked at first; what it says goes out.
    void theLinkedReceiptQuestion_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("untick");
        QTest::addColumn<bool>("box");
        QTest::addColumn<QString>("body");
        // Without the delivery right the box is missing and the request says false outright, so
        // the linked receipt stays whatever the box would have started with.
        QTest::newRow("cancel without the delivery right")
            << u"kirim"_s << u"income"_s << false << false << false
            << u"{\"cancel_linked_invoice\":false,\"sold_lock_aware\":true}"_s;
        QTest::newRow("cancel, ticked") << u"kirim"_s << u"income delivery"_s << false << false << true
                                        << u"{\"cancel_linked_invoice\":true,\"sold_lock_aware\":true}"_s;
        QTest::newRow("cancel, unticked") << u"kirim"_s << u"income delivery"_s << false << true << true
                                          << u"{\"cancel_linked_invoice\":false,\"sold_lock_aware\":true}"_s;
        QTest::newRow("an expense is never asked") << u"chiqim"_s << u"expense delivery"_s << false << false << false
                                                   << u"{\"cancel_linked_invoice\":false,\"sold_lock_aware\":true}"_s;
        QTest::newRow("delete, ticked") << u"kirim"_s << u"owner"_s << true << false << true
                                        << u"{\"cancel_linked_invoice\":true,\"sold_lock_aware\":true}"_s;
        // The two requests say "keep the receipt" differently: an unticked deletion leaves the
        // field out, whereas an unticked cancel sends it as false.
        QTest::newRow("delete, unticked")
            << u"kirim"_s << u"owner"_s << true << true << true << u"{\"sold_lock_aware\":true}"_s;
    }
    void theLinkedReceiptQuestion() {
        QFETCH(QString, type);
        QFETCH(QString, rights);
        QFETCH(bool, remove);
        QFETCH(bool, untick);
        QFETCH(bool, box);
        QFETCH(QString, body);
        DetailFixture f(rights);
        f.record(detailRecord(type.toUtf8().constData(), 5));
        f.open();
        f.click(f.d, remove ? u"record_delete"_s : u"record_cancel"_s);
        QWidget* question = f.question();
        QVERIFY(question);
        auto* check = question->findChild<QCheckBox*>(u"linkedReceiptBox"_s);
        QCOMPARE(check != nullptr, box);
        // The box must be ticked before the test touches it; the unticked rows then click it once.
        // Rows without a box go straight to confirming.
        if (check) {
            QVERIFY(check->isChecked());
            if (untick) check->click();
        }
        f.click(question, u"questionConfirm"_s);
        const auto sent =
            f.rig.service.lastRequest(remove ? "DELETE" : "POST", remove ? detailRoute : detailCancelRoute);
        QVERIFY(sent);
        QCOMPARE(detailJson(sent->json()), body);
        // The dialog closes itself with a change, after the service's message or its own.
        QCOMPARE(*f.answer, std::optional<bool>(true));
        // The deletion's text is the dialog's own, because its reply has a null message; the
        // cancel's text is the one the service sent.
        QCOMPARE(f.toasts(), QStringList{remove ? u"Tranzaksiya o'chirildi"_s : u"Yozuv bekor qilindi"_s});
    }

    // The questions in Russian: the filled button cancels the record, the other one says no.
    void theQuestionsInRussian() {
        l10n::setLanguage(u"ru");
        DetailFixture f(u"owner"_s);
        f.record(detailRecord("kirim", 5));
        f.open();
        QCOMPARE(f.d->button(u"cancel"_s)->text(), u"Отменить"_s);
        QCOMPARE(f.d->button(u"receipt"_s)->text(), u"Просмотреть / изменить приход"_s);
        f.click(f.d, u"record_cancel"_s);
        QWidget* question = f.question();
        QVERIFY(question);
        QStringList texts = overlaytest::labelTexts(question);
        QVERIFY2(texts.contains(u"Отменить транзакцию?"_s), qPrintable(texts.join(u'|')));
        QVERIFY(texts.contains(u"Транзакция будет отменена, баланс поставщика будет пересчитан."_s));
        QCOMPARE(question->findChild<QCheckBox*>()->text(), u"Отменить также приход на склад"_s);
        QCOMPARE(question->findChild<AppButton*>(u"questionDecline"_s)->text(), u"Нет"_s);
        QCOMPARE(question->findChild<AppButton*>(u"questionConfirm"_s)->text(), u"Отменить"_s);
        f.click(question, u"questionDecline"_s);
        // Declining sends nothing and releases the dialog again, so the deletion can be tried on
        // the same dialog next. Dismissing that second question, further down, has to be treated
        // the same way as the "no" button.
        QCOMPARE(f.rig.service.count("POST", detailCancelRoute), 0);
        QVERIFY(!f.d->isBusy());

        f.click(f.d, u"record_delete"_s);
        question = f.question();
        texts = overlaytest::labelTexts(question);
        QVERIFY(texts.contains(u"Вы уверены, что хотите отменить это действие?"_s));
        QCOMPARE(question->findChild<QCheckBox*>()->text(),
                 u"Отменить и приход: остатки товара и оплаты за этот приход будут возвращены"_s);
        QCOMPARE(question->findChild<AppButton*>(u"questionConfirm"_s)->text(), u"Да, удалю"_s);
        f.top()->dismiss();
        f.settle();
        QCOMPARE(f.rig.service.count("DELETE", detailRoute), 0);
    }

    // A refused cancel shows why and leaves the dialog as it was; a dialog closed while its
    // request runs takes no answer (no toast, nothing marked).
    void aFailedOrOrphanedCancel() {
        DetailFixture f(u"owner"_s);
        f.record(detailRecord("chiqim"));
        f.open();
        f.rig.service.reply("POST", detailCancelRoute, Reply::json(422, Json{{"message", "Kassa yopilgan"}}));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        f.click(f.d, u"record_cancel"_s);
        f.click(f.question(), u"questionConfirm"_s);
        QCOMPARE(f.toasts(), QStringList{u"Kassa yopilgan"_s});
        // The question is gone and the record is on top again, with its buttons usable, so the
        // user can try once more; the second half of this test does so.
        QVERIFY(f.top() && f.top()->content() == f.d);
        QVERIFY(!f.d->isBusy() && !f.d->hasChanged());
        QVERIFY(f.d->button(u"cancel"_s)->isEnabled());

        // Held for 500 ms of the service's clock, which leaves the dialog busy until release() and
        // gives the test time to close it in between.
        f.rig.service.reply("POST", detailCancelRoute, Reply::json(200, Json{{"message", "ok"}}).after(500));
        f.click(f.d, u"record_cancel"_s);
        f.click(f.question(), u"questionConfirm"_s);
        QVERIFY(f.d->isBusy());
        QVERIFY(!f.d->button(u"delete"_s)->isEnabled());
        QVERIFY(f.d->titleSpinner()->isVisibleTo(f.d));
        // Clears the toast of the refused attempt. Otherwise the last check could not tell it from
        // one raised by the late answer.
        f.screen.host->hideToast();
        f.top()->dismiss();
        f.settle();
        // False although the service will accept the cancel: the change is marked only when the
        // answer arrives, and by then the dialog has closed.
        QCOMPARE(*f.answer, std::optional<bool>(false));
        f.release(500);
        QCOMPARE(f.rig.service.count("POST", detailCancelRoute), 2);
        QVERIFY(f.toasts().isEmpty());
    }

    // A failed load shows its message with a retry, and only the close button.
    void aFailedLoad() {
        DetailFixture f;
        f.rig.service.reply("GET", detailRoute, Reply::json(404, Json{{"message", "Yozuv topilmadi"}}));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        f.open();
        QVERIFY(f.d->errorView()->isVisible());
        QCOMPARE(f.d->errorView()->message(), u"Yozuv topilmadi"_s);
        QCOMPARE(f.d->visibleButtons(), QStringList{u"close"_s});
        // The good reply has to be in place before the retry is pressed, since the retry reads the
        // same route again.
        f.record(detailRecord("chiqim"));
        f.d->errorView()->retryButton()->click();
        f.settle();
        QVERIFY(!f.d->errorView()->isVisible());
        QCOMPARE(f.actions(), (QStringList{u"cancel"_s, u"edit"_s, u"delete"_s}));
        QVERIFY(f.d->rows().contains(u"Yetkazib beruvchi: Nur"_s));
        QVERIFY(f.d->rows().contains(u"Telefon: +998 93 555 44 33"_s));
    }

    // Voice and photo addresses from the service reach the system opener only on the web.
    void mediaOpenOnlyOnTheWeb_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << u"https://cdn.example.uz/v/1.m4a"_s << true;
        QTest::newRow("http") << u"http://cdn.example.uz/v/1.m4a"_s << true;
        QTest::newRow("a local file") << u"file:///home/user/.bashrc"_s << false;
        QTest::newRow("a program") << u"smb://host/run.exe"_s << false;
        // The scheme is right but there is no host, so checking the scheme alone would let this
        // address through.
        QTest::newRow("no host") << u"https:relative"_s << false;
    }
    void mediaOpenOnlyOnTheWeb() {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        DetailFixture f;
        Json record = detailRecord("chiqim");
        // One address is used for both the voice note and the photo, so an accepted row must reach
        // the opener twice and a refused row not at all.
        record["voice"] = {{"voice_url", address.toStdString()}, {"text", "Keyingi haftada"}};
        record["image"] = {{"image_url", address.toStdString()}};
        f.record(record);
        f.open();
        // What the voice note says is shown as a line of its own, and its button is present, even
        // when the address will be refused; only the opening is held back.
        QVERIFY(f.d->rows().contains(u"Keyingi haftada"_s));
        f.click(f.d, u"record_voice"_s);
        QTest::mouseClick(f.d->photo(), Qt::LeftButton);
        QCOMPARE(*f.opened, opens ? (QStringList{address, address}) : QStringList());
    }

    // Every row of a full record, and the editor of an unlinked one: an amount and a method
    // changed go out alone, the record is read again and the close button reports the change.
    void anEditReloadsTheRecord() {
        l10n::setLanguage(u"ru");
        DetailFixture f;
        Json record = detailRecord("kirim");
        record["synced_source_created_at"] = "2025-03-01T09:00:00";
        record["transaction_confirmation_id"] = 42;
        record["deadline"] = "2025-04-01";
        // A description in this fixed English form is put into the user's language, keeping the
        // number and the name: "#12 - debt from Ali" becomes the last expected line below. Other
        // descriptions, such as the one in detailRecord, are free text.
        record["description"] = "Transaction confirmation #12 - debt from Ali";
        f.record(record);
        f.open();
        QStringList expected{u"Приход"_s,
                             u"150 000 UZS"_s,
                             u"Поставщик: Nur"_s,
                             u"Телефон номер: +998 93 555 44 33"_s,
                             u"Запись внесена: Aziz"_s,
                             u"Телефон номер: +998 90 111 22 33"_s,
                             u"Время: 04.03.2025 10:00"_s,
                             u"Крайний срок: 01.04.2025"_s,
                             u"Способ оплаты: Карта"_s,
                             u"Источник: Синхронизировано"_s,
                             u"Подтверждение: #42"_s,
                             u"Зачем? Подтверждение транзакции №12 — Ali: приход"_s};
        QCOMPARE(f.d->rows(), expected);

        const qsizetype loads = f.rig.service.count("GET", detailRoute);
        f.click(f.d, u"record_edit"_s);
        auto* edit = qobject_cast<SupplierTransactionEditDialog*>(f.top()->content());
        QVERIFY(edit);
        QCOMPARE(edit->amountField()->text(), u"150 000"_s);
        QCOMPARE(edit->method(), u"karta"_s);
        QCOMPARE(edit->dateField()->value(), std::optional<QDate>(QDate(2025, 3, 4)));
        // The old amount is selected first so that typing replaces it. The field groups the digits
        // while typing: 200000 reads as "200 000", yet goes out as a plain number.
        edit->amountField()->selectAll();
        QTest::keyClicks(edit->amountField(), u"200000"_s);
        QCOMPARE(edit->amountField()->text(), u"200 000"_s);
        f.click(edit, u"method_terminal"_s);
        f.click(edit, u"recordSave"_s);
        // The day is absent because it was not touched. The amount is sent as a floating-point
        // number, hence the ".0" in the expected text.
        QCOMPARE(detailJson(f.rig.service.lastRequest("PATCH", detailRoute)->json()),
                 u"{\"amount\":200000.0,\"payment_method\":\"terminal\"}"_s);
        QCOMPARE(f.toasts(), QStringList{u"Транзакция обновлена"_s});
        QCOMPARE(f.top()->content(), f.d);
        QCOMPARE(f.rig.service.count("GET", detailRoute), loads + 1);
        f.click(f.d, u"record_close"_s);
        QCOMPARE(*f.answer, std::optional<bool>(true));
    }

    // Saving unchanged sends nothing, unless no method was stored; a refused save keeps the
    // form and shows why under it.
    void theEditorsSave_data() {
        QTest::addColumn<QString>("method");  // stored; empty: none
        QTest::addColumn<QString>("body");    // sent; empty: nothing
        QTest::newRow("karta stored") << u"karta"_s << QString();
        QTest::newRow("none stored") << QString() << u"{\"payment_method\":\"naqd\"}"_s;
    }
    void theEditorsSave() {
        QFETCH(QString, method);
        QFETCH(QString, body);
        DetailFixture f;
        Json record = detailRecord("chiqim");
        // An empty cell in the table becomes a null method, the case in which the editor has to
        // pick one itself: it preselects "naqd", which then counts as a change and is sent.
        record["payment_method"] = method.isEmpty() ? Json() : Json(method.toStdString());
        f.record(record);
        f.open();
        f.click(f.d, u"record_edit"_s);
        auto* edit = qobject_cast<SupplierTransactionEditDialog*>(f.top()->content());
        QCOMPARE(edit->method(), method.isEmpty() ? u"naqd"_s : method);
        f.rig.service.reply("PATCH", detailRoute, Reply::json(422, Json{{"message", "Sana noto'g'ri"}}));
        // Expected only in the row that sends something: the other one makes no request, and an
        // ignored message that does not arrive would fail it.
        if (!body.isEmpty()) QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        f.click(edit, u"recordSave"_s);
        QCOMPARE(f.rig.service.count("PATCH", detailRoute), body.isEmpty() ? 0 : 1);
        // Nothing to send: the editor closes as if saved, but the record is not marked as changed,
        // so its caller will not reload.
        if (body.isEmpty()) {
            QCOMPARE(f.top()->content(), f.d);
            QVERIFY(!f.d->hasChanged());
            return;
        }
        QCOMPARE(detailJson(f.rig.service.lastRequest("PATCH", detailRoute)->json()), body);
        QCOMPARE(f.top()->content(), edit);
        QVERIFY(edit->errorLine()->isVisible());
        QCOMPARE(edit->errorLine()->text(), u"Sana noto'g'ri"_s);
        QVERIFY(!edit->isBusy() && edit->saveButton()->isEnabled());
        QCOMPARE(edit->amountField()->text(), u"150 000"_s);
    }

    // A day stored before the editor's range is shown and kept as it is; the picker opens at
    // the nearest day it offers, and an unchanged save sends no date.
    void aDayOutsideTheRangeStays() {
        DetailFixture f;
        Json record = detailRecord("chiqim");
        record["business_date"] = "2019-06-01";
        f.record(record);
        f.open();
        f.click(f.d, u"record_edit"_s);
        auto* edit = qobject_cast<SupplierTransactionEditDialog*>(f.top()->content());
        QCOMPARE(edit->dateField()->shownText(), u"01.06.2019"_s);
        // Today comes from the rig's clock, not the machine's, so the picker's upper end is the
        // same day the dialogs work with.
        const QDate today = f.rig.tc->clock().now().date();
        // The stored 1 June 2019 lies before the first day on offer, so the picker starts at 1
        // January 2020. That is only where it opens; the field keeps the stored day until another
        // one is picked.
        QCOMPARE(edit->dateField()->pickerInitial(today), QDate(2020, 1, 1));
        QCOMPARE(edit->dateField()->pickerLast(today), today);
        QVERIFY(!edit->dateField()->clearButton()->isVisibleTo(edit->dateField()));
        f.click(edit, u"recordSave"_s);
        QCOMPARE(f.rig.service.count("PATCH", detailRoute), 0);
        f.click(f.d, u"record_edit"_s);
        edit = qobject_cast<SupplierTransactionEditDialog*>(f.top()->content());
        // Picks the very day the picker opened at. It differs from the stored day, so this time it
        // is sent, and it shows that the first day of the range is itself allowed.
        edit->setDate(QDate(2020, 1, 1));
        f.click(edit, u"recordSave"_s);
        QCOMPARE(detailJson(f.rig.service.lastRequest("PATCH", detailRoute)->json()),
                 u"{\"business_date\":\"2020-01-01\"}"_s);
    }

    // Over the demo: the bread Oqtepa delivered with a receipt in a shared delivery opens that
    // delivery and offers nothing else; Baraka's voice note shows what it says.
    void theDemosRecords() {
        supplierstest::Rig rig(true);
        rig.signIn();
        rig.selectShop(1);
        (void)rig.tc->waitForSettled(capabilitiesProvider);
        widgettest::HostFixture screen;
        // Finds the id of an income by its exact amount in the supplier's history. It gives 0 when
        // the history cannot be read, nothing matches or the match has no id; the callers check
        // for 0 before opening.
        const auto recordOf = [&](qint64 supplierId, double amount) -> qint64 {
            const auto history = rig.run(rig.repository().history(1, supplierId, 1, false));
            if (!history || history->isFailure()) return 0;
            for (const SupplierTransaction& t : history->data().transactions)
                if (t.amount == amount && t.type == u"kirim") return t.transactionId.value_or(0);
            return 0;
        };
        const auto open = [&](qint64 supplierId, qint64 id) {
            spawn(showSupplierTransactionDetailDialog(screen.window.get(), rig.container(), supplierId, id));
            auto* d = qobject_cast<SupplierTransactionDetailDialog*>(screen.host->topDialog()->content());
            // Both conditions are needed. The group counts as resolved from the start, before the
            // record has loaded, so that alone would pass too early; the lines alone appear while
            // the delivery lookup may still be running.
            rig.tc->runUntil([&] { return !d->rows().isEmpty() && d->isGroupResolved(); });
            return d;
        };
        const qint64 bread = recordOf(3, 300000);
        QVERIFY(bread);
        SupplierTransactionDetailDialog* d = open(3, bread);
        QCOMPARE(d->deliveryGroupId(), std::optional<qint64>(1));
        QCOMPARE(d->visibleButtons(), (QStringList{u"group"_s, u"close"_s}));
        // Closed before the next one opens, so that topDialog() can only mean the new dialog and
        // the first one's reads are over.
        screen.host->topDialog()->dismiss();
        rig.tc->settle();

        const qint64 voice = recordOf(1, 800000);
        QVERIFY(voice);
        d = open(1, voice);
        QVERIFY(d->rows().contains(u"Shakar va yog', keyingi haftada to'laymiz"_s));
        QCOMPARE(d->visibleButtons(), (QStringList{u"voice"_s, u"cancel"_s, u"edit"_s, u"delete"_s, u"close"_s}));
        screen.host->topDialog()->dismiss();
        rig.tc->settle();
    }

    // The detail and the editor at the smallest window and a wide one, in both languages:
    // nothing is cut off (build/screenshots/supplier_record_*.png).
    void noTextIsCutOff_data() { testkit::addWindowRows({u"detail"_s, u"edit"_s}); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QFETCH(QString, view);
        l10n::setLanguage(language);
        DetailFixture f(u"owner"_s, window);
        // The kind depends on the view: a linked income offers no edit button, so the editor can
        // only be reached from an expense. Amount, name, description and voice text are then made
        // long to strain the layout.
        Json record = detailRecord(view == u"detail" ? "kirim" : "chiqim", 5);
        record["amount"] = 1250000000.5;
        record["supplier"]["name"] = "Abdurahmonov Abdulaziz Abdurashidovich (Chilonzor bozori)";
        record["description"] = "Un 10 qop, shakar 5 qop, yog' 20 litr — keyingi haftada to'lanadi";
        record["voice"] = {{"voice_url", "https://cdn.example.uz/v/1.m4a"}, {"text", "Keyingi haftada to'laymiz"}};
        record["synced_source_created_at"] = "2025-03-01T09:00:00";
        f.record(record);
        f.open();
        if (view == u"edit") f.click(f.d, u"record_edit"_s);
        f.settle();
        QWidget* frame = f.top()->frame();
        QVERIFY(f.screen.window->rect().contains(frame->geometry()));
        QStringList problems = testkit::textFitProblems(frame);
        problems << testkit::squeezedButtons(frame);
        // The picture is saved before the problems are judged, so a failing run still leaves one
        // to look at. The name carries view, size and language, for instance
        // supplier_record_edit_1280x800_ru, which keeps the rows from overwriting each other.
        QVERIFY(!testkit::saveScreenshot(
                     f.screen.window.get(),
                     u"supplier_record_%1_%2x%3_%4"_s.arg(view).arg(window.width()).arg(window.height()).arg(language))
                     .isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(SupplierTransactionDetailTest)
#include "supplier_transaction_detail_dialog_test.moc"

/*
 * Shows one linked return request and sends this shop's answers to it. The first show event starts
 * load(), which fills request_; render() then rebuilds the body from request_, busy_, locked_ and
 * error_, and buildActions() adds the buttons that actionAvailable() lets through. A click runs
 * decide(), propose() or map(), which ask in a dialog, check again and hand a body to write();
 * that sends it and reloads on success. Code that alters one of those four fields has to call
 * render() afterwards, and code after a co_await checks that the page still exists before touching
 * a member.
 */
#include "features/returns/presentation/linked_return_page.h"

#include "core/currency/currency_models.h"
#include "core/currency/currency_providers.h"
#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/returns/data/return_request.h"
#include "features/returns/data/returns_wire.h"
#include "features/returns/presentation/linked_return_card.h"
#include "features/returns/presentation/linked_return_mapping_dialog.h"
#include "features/returns/presentation/return_summary.h"
#include "features/returns/presentation/return_widgets.h"
#include "features/returns/returns_controller.h"
#include "features/returns/returns_texts.h"
#include "router/navigator.h"
#include "router/route.h"
#include "shared/format/trade_decimal.h"
#include "shared/models/json_read.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/progress_line.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int linkedPageWidth = 820;

QString linkedPageText(const Json& object, const char* key) {
    return jsonread::toText(returnField(object, key)).value_or(QString());
}

// Returns a reference, so the fallback must outlive the call: the static empty object serves when
// the snapshot is anything but an object. A reference into the request is good only while that
// request is held.
const Json& linkedPageSnapshot(const Json& request) {
    static const Json none = Json::object();
    const Json& value = returnField(request, "snapshot");
    return value.is_object() ? value : none;
}

}  // namespace

// Route text that is no usable id, such as "abc" or "-3", becomes an empty optional, and the page
// still opens with its empty state.
QWidget* buildLinkedReturnPage(ProviderContainer& container, const RouteMatch& match) {
    return new LinkedReturnPage(container, linkedRouteId(match.param(u"id"_s)));
}

LinkedReturnPage::LinkedReturnPage(ProviderContainer& container, std::optional<qint64> id, QWidget* parent)
    : QWidget(parent), container_(container), id_(id) {
    setObjectName(u"linkedReturnPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(8);
    header_ = new ReturnPageHeader(QString(), {}, nullptr, this);
    column->addLayout(centredRow(header_, linkedPageWidth));
    progress_ = new ProgressLine(4, this);
    progress_->setObjectName(u"linkedProgress"_s);
    column->addLayout(centredRow(progress_, linkedPageWidth));
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(u"linkedScroll"_s);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setProperty("role", u"clearScroll"_s);
    column->addWidget(scroll_, 1);

    // busy_ starts as true in the class, so each branch here that leads to no load must clear it;
    // otherwise render() would keep the back handler off.
    if (!id_) {
        // Nothing to ask for: the page only says so and may be left.
        busy_ = false;
    } else {
        service_ = container_.read(returnsServiceProvider);
        if (!service_) {
            busy_ = false;
            error_ = RS::noPermission();
        }
    }
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this](const Capabilities&) { render(); });
    subscriptions_ += container_.listen(shopCurrenciesProvider, [this](const auto&) { render(); });
    // The page follows the shop: one selected after it opened (or another one) asks again.
    subscriptions_ += container_.listen(returnsServiceProvider, [this](const std::shared_ptr<ReturnsService>& next) {
        // The same service arriving again would drop a loaded request for nothing. With a
        // different one the old request has to go, because ownKind() would judge it by the new
        // shop's id.
        if (!id_ || next == service_) return;
        service_ = next;
        request_.reset();
        if (!service_) {
            busy_ = false;
            error_ = RS::noPermission();
            render();
        } else if (started_) {
            // load() clears the earlier error and sets busy_ itself. Before the first show, the
            // branch below only restores the waiting state and leaves the asking to showEvent().
            reload();
        } else {
            busy_ = true;
            error_.reset();
            render();
        }
    });
    render();
}

LinkedReturnPage::~LinkedReturnPage() = default;

// Works before the first load too, on an empty object. A supplier return sent by shop 13 comes out
// as a customer return for shop 12, unless the request names its own kind.
QString LinkedReturnPage::ownKind() const {
    const std::optional<qint64> shop = service_ ? std::optional<qint64>(service_->shopId()) : std::nullopt;
    return linkedOwnKind(request_ ? *request_ : Json::object(), shop);
}

// A request about money alone needs the refund right, whatever kind of return it belongs to;
// others need the right of ownKind().
QString LinkedReturnPage::requiredRight() const {
    const QString operation = request_ ? linkedPageText(*request_, "operation") : QString();
    return linkedMoneyOnly(operation) ? u"refund"_s : ownKind();
}

// Decides both which buttons appear and whether a dialog's result may still be sent. The service's
// list and the user's rights must agree, and while the page is busy or locked the answer is false
// for every action.
bool LinkedReturnPage::actionAvailable(const QString& action) const {
    if (busy_ || locked_ || !request_) return false;
    // "propose_refund" needs the refund right even on a customer return, while "propose_reversal"
    // there needs only the customer return right.
    const QString right = action.contains(u"refund"_s) ? u"refund"_s : requiredRight();
    if (!returnAllowed(container_.read(currentCapabilitiesProvider), right)) return false;
    const Json& listed = returnField(*request_, "available_actions");
    if (!listed.is_array()) return false;
    for (const Json& a : listed)
        if (a.is_string() && QString::fromStdString(a.get<std::string>()) == action) return true;
    return false;
}

QList<AppButton*> LinkedReturnPage::actionButtons() const { return actions_; }

void LinkedReturnPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time the page becomes visible again; the flag keeps the load from
    // repeating. It is set even without a service, so the service listener loads as soon as one
    // arrives.
    if (started_) return;
    started_ = true;
    // After the first frame: the page shows busy before anything is asked.
    QMetaObject::invokeMethod(
        this, [this] { reload(); }, Qt::QueuedConnection);
}

void LinkedReturnPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Texts are fetched while the body is built, so a rebuild is enough to change the language.
    if (event->type() == QEvent::LanguageChange) render();
}

void LinkedReturnPage::handleBackRequest() {
    // leave() checks nothing itself, so this is what keeps a back request from closing the page
    // during a load or a write.
    if (!busy_) leave();
}

void LinkedReturnPage::leave() { container_.read(navigatorProvider).pop(); }

void LinkedReturnPage::reload() {
    if (!service_) return;
    spawn(load(), this);
}

// A failure leaves request_ as it was, so after a failed reload the old request stays visible
// under the error.
QCoro::Task<void> LinkedReturnPage::load() {
    if (!service_ || !id_) co_return;
    // The local copy keeps the service alive across the wait, as the listener may replace service_
    // while the call runs.
    const std::shared_ptr<ReturnsService> service = service_;
    const qint64 id = *id_;
    QPointer<LinkedReturnPage> self(this);
    busy_ = true;
    error_.reset();
    render();
    QCoro::Task<ApiResult<Json>> fetching = service->repository().linked(id);
    const ApiResult<Json> result = co_await std::move(fetching);
    if (!self) co_return;
    if (result.isSuccess())
        request_ = std::make_shared<const Json>(result.data());
    else
        error_ = returnErrorText(result.failure());
    busy_ = false;
    render();
}

// The parameters are taken by value so that they live in the coroutine frame; references to a
// caller's temporaries could dangle once the write waits. Without an explicit right,
// requiredRight() decides. The result speaks of the write alone: if only the reload fails it is
// still true, with error_ set.
QCoro::Task<bool> LinkedReturnPage::write(QString suffix, Json body, std::optional<QString> right) {
    if (busy_ || locked_ || !service_) co_return false;
    if (!returnAllowed(container_.read(currentCapabilitiesProvider), right.value_or(requiredRight()))) co_return false;
    const std::shared_ptr<ReturnsService> service = service_;
    QPointer<LinkedReturnPage> self(this);
    busy_ = true;
    error_.reset();
    render();
    QCoro::Task<ReturnResult<Json>> sending = service->mutateGuarded(std::move(suffix), std::move(body));
    const ReturnResult<Json> result = co_await std::move(sending);
    if (!self) co_return false;
    if (result.isSuccess()) {
        // The stored request is out of date after a successful write. If the page vanishes during
        // the reload the result is still true, because the write went through.
        QCoro::Task<void> loading = load();
        co_await std::move(loading);
        if (!self) co_return true;
    } else {
        error_ = returnErrorText(result.error());
        // Refused before sending, or refused by the service: nothing happened, the page stays open
        // for another try.
        if (result.error().unconfirmed()) locked_ = true;
    }
    busy_ = false;
    render();
    co_return result.isSuccess();
}

// Accepting needs a plain confirmation and sends an empty object; rejecting and withdrawing send
// what the reason dialog returns. A body left empty means the user cancelled.
QCoro::Task<void> LinkedReturnPage::decide(QString action) {
    if (!actionAvailable(action) || !id_) co_return;
    const QString operation = linkedPageText(*request_, "operation");
    const QString title = action == u"accept"   ? RS::linkedAccept()
                          : action == u"reject" ? RS::linkedReject()
                                                : RS::linkedWithdraw();
    const QString message = linkedNote(operation);
    QPointer<LinkedReturnPage> self(this);
    std::optional<Json> body;
    if (action == u"accept") {
        QCoro::Task<bool> asking = confirm(this, title, message, RS::confirm());
        if (co_await std::move(asking)) body = Json::object();
    } else {
        QCoro::Task<std::optional<Json>> asking = showReturnReasonDialog(this, title, message);
        body = co_await std::move(asking);
    }
    // Rights, shop and request can all change while the dialog is open, so the action is checked
    // again before sending.
    if (!self || !body || !actionAvailable(action)) co_return;
    QCoro::Task<bool> writing =
        write(u"/linked/"_s + QString::number(*id_) + u'/' + action, std::move(*body), std::nullopt);
    (void)co_await std::move(writing);
}

// The operation gives the action to look for, "refund" becoming "propose_refund". The currency row
// matters only for a refund; the two reversals hand the dialog a null value instead.
QCoro::Task<void> LinkedReturnPage::propose(QString operation, Json currency) {
    const QString action = u"propose_"_s + operation;
    const bool money = operation.contains(u"refund"_s);
    const auto allowed = [this, money] {
        return !money || returnAllowed(container_.read(currentCapabilitiesProvider), u"refund");
    };
    if (!actionAvailable(action) || !allowed() || !id_) co_return;
    const qint64 id = *id_;
    QList<CurrencyInfo> currencies = container_.read(shopCurrenciesProvider).valueOr({});
    QList<Json> choices = returnCurrencyChoices(currencies);
    Json row = operation == u"refund" ? currency : Json();
    QPointer<LinkedReturnPage> self(this);
    QCoro::Task<std::optional<Json>> asking =
        showReturnActionDialog(this, std::nullopt, std::move(row), std::move(choices));
    const std::optional<Json> result = co_await std::move(asking);
    if (!self || !result || !actionAvailable(action) || !allowed()) co_return;
    Json body = linkedFollowUpBody(operation, id, *result);
    // requiredRight() looks at the open request, so for an accepted return it would name the
    // return's kind although the proposed refund needs the refund right. Hence the right is passed
    // explicitly.
    const QString right = money ? u"refund"_s : ownKind();
    QCoro::Task<bool> writing = write(u"/linked"_s, std::move(body), right);
    const bool done = co_await std::move(writing);
    // A failed reload sets error_ although the write succeeded. The page closes only when both
    // went well; otherwise it stays to show the error.
    if (self && done && !error_) leave();
}

QCoro::Task<void> LinkedReturnPage::map() {
    if (!actionAvailable(u"mapping"_s) || !id_) co_return;
    const qint64 id = *id_;
    QPointer<LinkedReturnPage> self(this);
    QCoro::Task<std::optional<Json>> asking = showLinkedReturnMappingDialog(this, *request_);
    std::optional<Json> result = co_await std::move(asking);
    if (!self || !result || !actionAvailable(u"mapping"_s)) co_return;
    QCoro::Task<bool> writing =
        write(u"/linked/"_s + QString::number(id) + u"/mapping"_s, std::move(*result), std::nullopt);
    (void)co_await std::move(writing);
}

// Rebuilds the content from the fields instead of updating widgets, so it can follow any change of
// state. Pointers to widgets of the earlier body must not be kept across a call.
void LinkedReturnPage::render() {
    header_->setTitle(id_ ? RS::linkedInbox() + u" #"_s + QString::number(*id_) : RS::linkedInbox());
    if (busy_)
        header_->setOnBack({});
    else
        header_->setOnBack([this] { leave(); });
    progress_->setVisible(busy_);

    // The new content keeps the place the user scrolled to, once it is laid out.
    const int scrolled = scroll_->verticalScrollBar()->value();
    // The queued call runs after the new widget is set below. The scroll bar limits the value to
    // its new range, so shorter content ends up at its bottom.
    if (scrolled > 0) {
        QPointer<QScrollArea> scroll(scroll_);
        QMetaObject::invokeMethod(
            scroll_,
            [scroll, scrolled] {
                if (scroll) scroll->verticalScrollBar()->setValue(scrolled);
            },
            Qt::QueuedConnection);
    }
    // The old content may be running the click that got here.
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    actions_.clear();
    auto* holder = new QWidget(scroll_);
    holder->setObjectName(u"linkedBody"_s);
    auto* outer = new QVBoxLayout(holder);
    outer->setContentsMargins(0, 8, 0, 16);
    auto* content = new QWidget(holder);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    outer->addLayout(centredRow(content, linkedPageWidth));
    outer->addStretch(1);

    if (!id_) {
        auto* empty = new EmptyState(icons::searchOff, RS::empty(), QString(), content);
        empty->setObjectName(u"linkedEmpty"_s);
        column->addWidget(empty);
    }
    if (error_) {
        std::function<void()> retry;
        // Retrying reads the request again and never repeats a failed write. The function stays
        // empty, and the box without a retry button, while busy, after a lock or with no service
        // to ask.
        if (!busy_ && !locked_ && service_) retry = [this] { reload(); };
        auto* box = new ReturnErrorBox(*error_, std::move(retry), content);
        column->addWidget(box);
    }
    // Nothing in this class sets locked_ back to false, so the button here only leaves. The
    // request card stays readable below, without actions.
    if (locked_) {
        auto* lock = new QWidget(content);
        lock->setObjectName(u"linkedLock"_s);
        auto* lockColumn = new QVBoxLayout(lock);
        lockColumn->setContentsMargins(0, 0, 0, 0);
        lockColumn->setSpacing(8);
        QLabel* text = wrappedTextLabel(u"body"_s, nullptr);
        text->setObjectName(u"linkedLockText"_s);
        text->setText(RS::uncertain());
        lockColumn->addWidget(new NoteBox(text, AppColors::caution(), icons::lock, lock));
        auto* history = new AppButton(RS::history(), AppButton::Variant::Filled, lock);
        history->setObjectName(u"linkedHistory"_s);
        connect(history, &QPushButton::clicked, this, [this] { leave(); });
        lockColumn->addWidget(history, 0, Qt::AlignLeft);
        column->addWidget(lock);
    }
    if (request_) {
        column->addWidget(linkedReturnCard(*request_, ownKind(), content));
        buildActions(column);
    }
    scroll_->setWidget(holder);
    body_ = holder;
}

void LinkedReturnPage::buildActions(QVBoxLayout* column) {
    QWidget* parent = column->parentWidget();
    auto* row = new QWidget(parent);
    row->setObjectName(u"linkedActions"_s);
    auto* flow = new FlowLayout(row, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // The locals are captured by reference because the lambda runs only inside this function.
    // onClick outlives it in the connection, so handlers must capture what they need by value.
    const auto add = [&](const QString& name, const QString& text, AppButton::Variant variant, auto onClick) {
        auto* button = new AppButton(text, variant, row);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, onClick);
        flow->addWidget(button);
        actions_ << button;
    };
    if (actionAvailable(u"mapping"_s))
        add(u"linkedMapping"_s, RS::linkedMap(), AppButton::Variant::Outlined, [this] { spawn(map(), this); });
    for (const QString action : {u"accept"_s, u"reject"_s, u"withdraw"_s}) {
        if (!actionAvailable(action)) continue;
        const QString text = action == u"accept"   ? RS::linkedAccept()
                             : action == u"reject" ? RS::linkedReject()
                                                   : RS::linkedWithdraw();
        add(u"linked_"_s + action, text, action == u"accept" ? AppButton::Variant::Filled : AppButton::Variant::Text,
            [this, action] { spawn(decide(action), this); });
    }
    if (actionAvailable(u"propose_reversal"_s))
        add(u"linkedReverse"_s, RS::reverse(), AppButton::Variant::Outlined,
            [this] { spawn(propose(u"reversal"_s, Json()), this); });
    if (actionAvailable(u"propose_refund"_s)) {
        // Totals in UZS and USD give two buttons. Each handler holds its own copy of the row,
        // which stays valid when request_ is replaced.
        for (const Json& total : returnRows(returnField(linkedPageSnapshot(*request_), "totals"))) {
            const QString code = returnText(returnField(total, "currency_code"));
            add(u"linkedRefund"_s, RS::refund() + u" · "_s + code, AppButton::Variant::Outlined,
                [this, total] { spawn(propose(u"refund"_s, total), this); });
        }
    }
    if (actionAvailable(u"propose_refund_reversal"_s))
        add(u"linkedRefundReverse"_s, RS::refundReverse(), AppButton::Variant::Outlined,
            [this] { spawn(propose(u"refund_reversal"_s, Json()), this); });
    row->setVisible(!actions_.isEmpty());
    column->addWidget(row);
}

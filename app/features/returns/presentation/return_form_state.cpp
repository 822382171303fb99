/*
 * Drives a return or write-off from picking a source or product, through a previewed calculation,
 * to the final write. Loading fills the rows, choosing one fills the lines or product, calculate()
 * builds the request and fetches its preview, and submit() sends that stored request. The stage is
 * derived from which of these values exist, so resetting one moves the form back. Network work
 * runs in static coroutines that hold the service by shared pointer and the form by QPointer, so
 * either side of a wait copes with a closed page. busy_ covers a running call, while locked_
 * outlives a write whose outcome is unclear.
 */
#include "features/returns/presentation/return_form_state.h"

#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/returns/data/return_request.h"
#include "features/returns/data/returns_wire.h"
#include "features/returns/presentation/return_widgets.h"
#include "features/returns/returns_controller.h"
#include "features/returns/returns_texts.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// The type is tested before the read, so the number 1 or the text "true" counts as false instead
// of failing the conversion.
bool returnFormIsTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// Only a refusal the service gave for this very body unlocks the form; anything else may have
// been recorded.
bool returnFormDefinitelyRefused(const ReturnError& error) {
    // With no failure, or a failure with no status code, nothing proves the write was turned down,
    // so the answer is false. A 422 gives true; 408, 429 and 500 give false.
    if (error.refusal || !error.failure) return false;
    const std::optional<int> status = error.failure->statusCode;
    return status && *status >= 400 && *status <= 499 && *status != 408 && *status != 429;
}
}  // namespace

// The source is a copy of the picked row, so reloading the rows leaves it intact. The request is
// kept in its plain form; calculate() and submit() each wrap it anew for a linked source.
struct ReturnFormState::Data {
    QList<Json> rows;
    std::optional<Json> source;
    std::optional<Json> preview;
    std::optional<Json> request;
};

// An entry in the line map counts only when its message has text.
bool ReturnFormFieldErrors::any() const {
    if (!writeOffQuantity.isEmpty() || !reason.isEmpty() || !invoice.isEmpty()) return true;
    for (const QString& message : lines)
        if (!message.isEmpty()) return true;
    return false;
}

// The container is held by reference and must outlive this object. The service is read once and
// kept, which lets canAct() notice later that the container has moved on to another one.
ReturnFormState::ReturnFormState(ProviderContainer& container, QString kind, ReturnFormArgs args, QObject* parent)
    : QObject(parent),
      container_(container),
      kind_(std::move(kind)),
      args_(std::move(args)),
      d_(std::make_unique<Data>()) {
    if (isWriteOff() && args_.productId) product_ = ReturnFormProduct{*args_.productId, args_.productName, args_.unit};
    service_ = container_.read(returnsServiceProvider);
}

// Defined here because the unique_ptr needs the complete Data type to delete it.
ReturnFormState::~ReturnFormState() = default;

bool ReturnFormState::isWriteOff() const { return kind_ == u"write_off"; }
bool ReturnFormState::productFixed() const { return isWriteOff() && args_.productId.has_value(); }

// False while no source is chosen, which includes write-offs, since select() refuses them.
bool ReturnFormState::linkedSource() const {
    return d_->source && returnFormIsTrue(returnField(*d_->source, "linked_business"));
}

QList<Json> ReturnFormState::linkedSources() const {
    return d_->source ? returnRows(returnField(*d_->source, "linked_sources")) : QList<Json>();
}

// With a single linked entry there is nothing to ask: select() has already taken its invoice id.
bool ReturnFormState::choosesInvoice() const { return linkedSource() && linkedSources().size() >= 2; }
bool ReturnFormState::offersCondition() const { return kind_ == u"customer_return" || linkedSource(); }

// The provider is read again on each call and compared by pointer, so a replaced service stops the
// form even if the old one still works.
bool ReturnFormState::canAct() const {
    if (!service_ || container_.read(returnsServiceProvider) != service_ || !service_->isCurrent()) return false;
    return returnAllowed(container_.read(currentCapabilitiesProvider), kind_);
}

ReturnFormStage ReturnFormState::stage() const {
    if (isWriteOff() ? !product_.has_value() : !d_->source.has_value()) return ReturnFormStage::choosing;
    return d_->preview ? ReturnFormStage::previewed : ReturnFormStage::editing;
}

const QList<Json>& ReturnFormState::rows() const { return d_->rows; }
// This and the two accessors below point into the optional, or are null when it is empty; do not
// keep the pointer across a call that resets or replaces the value.
const Json* ReturnFormState::source() const { return d_->source ? &*d_->source : nullptr; }
const Json* ReturnFormState::preview() const { return d_->preview ? &*d_->preview : nullptr; }
const Json* ReturnFormState::request() const { return d_->request ? &*d_->request : nullptr; }

// These text setters emit nothing, and what they store reaches the request only through the next
// calculate().
void ReturnFormState::setReason(const QString& text) { reason_ = text; }
void ReturnFormState::setSearch(const QString& text) { search_ = text; }
void ReturnFormState::setWriteOffQuantity(const QString& text) { writeOffQuantity_ = text; }

void ReturnFormState::setLineQuantity(qint64 lineId, const QString& text) {
    for (ReturnFormLineInput& line : lines_)
        if (line.id == lineId) line.quantity = text;
}

void ReturnFormState::setLineUnitMode(qint64 lineId, const QString& mode) {
    for (ReturnFormLineInput& line : lines_)
        if (line.id == lineId) line.unitMode = mode;
}

// Announces only a real change, so setting the same condition again does not start another round
// of updates.
void ReturnFormState::setLineCondition(qint64 lineId, const QString& condition) {
    bool changedOne = false;
    for (ReturnFormLineInput& line : lines_)
        if (line.id == lineId && line.condition != condition) {
            line.condition = condition;
            changedOne = true;
        }
    if (changedOne) emit changed();
}

void ReturnFormState::setInvoiceId(std::optional<qint64> id) { invoiceId_ = id; }

// Always emits changed(), so callers set errors, rows or the preview first and one signal shows
// the whole new state.
void ReturnFormState::setBusy(bool busy) {
    busy_ = busy;
    emit changed();
}

// ---- Loading the chooser ----

void ReturnFormState::loadFirst() {
    if (productFixed()) return;
    firstLoadWaits_ = true;
    resumeFirstLoad();
}

void ReturnFormState::resumeFirstLoad() {
    // The flag is cleared by load() itself, after its own canAct() check, so repeated calls start
    // one load and a refused one keeps waiting.
    if (firstLoadWaits_ && !busy_ && canAct()) load();
}

void ReturnFormState::load(bool more) {
    if (!canAct()) return;
    firstLoadWaits_ = false;
    error_.reset();
    // page_ advances only when an answer arrives, so after a failed request for page 3 the next
    // attempt asks for page 3 again.
    const int page = more ? page_ + 1 : 1;
    setBusy(true);
    spawn(runLoad(QPointer<ReturnFormState>(this), service_, more, page), this);
}

QCoro::Task<void> ReturnFormState::runLoad(QPointer<ReturnFormState> self, std::shared_ptr<ReturnsService> service,
                                           bool more, int page) {
    ReturnsRepository& repository = service->repository();
    std::optional<ApiResult<Json>> result;
    if (self->isWriteOff()) {
        auto loading = repository.writeoffProducts(page, self->search_.trimmed());
        result = co_await std::move(loading);
    } else {
        const std::optional<QString> kind = self->kind_;
        const std::optional<qint64> productId = self->args_.productId;
        auto loading = repository.list(kind, page, productId, true);
        result = co_await std::move(loading);
    }
    // The form may have been destroyed during the wait; nothing of it may be touched before this
    // check.
    if (!self) co_return;
    if (result->isSuccess()) {
        const Json& answer = result->data();
        const QList<Json> fresh = returnRows(returnField(answer, "data"));
        // With 20 rows held, a further page reports 20 as the first new row; a fresh load reports
        // 0.
        const int from = more ? int(self->d_->rows.size()) : 0;
        if (more)
            self->d_->rows << fresh;
        else
            self->d_->rows = fresh;
        self->page_ = page;
        // Without a readable last_page the loaded page counts as the last, so hasMore() turns
        // false.
        self->lastPage_ = int(jsonread::toInt(returnField(returnField(answer, "meta"), "last_page")).value_or(page));
        emit self->rowsChanged(from);
    } else {
        self->error_ = returnErrorText(result->failure());
    }
    self->setBusy(false);
}

// ---- Choosing ----

void ReturnFormState::choose(int row) {
    if (row < 0 || row >= d_->rows.size()) return;
    // A copy, so it stays whole even if a handler of the signals sent below replaces the rows.
    const Json picked = d_->rows.at(row);
    if (isWriteOff())
        chooseProduct(picked);
    else
        select(picked);
}

void ReturnFormState::select(const Json& source) {
    if (!canAct() || busy_ || isWriteOff() || !returnSourceAvailable(source)) return;
    lines_.clear();
    for (const Json& item : returnRows(returnField(source, "items")))
        lines_ << ReturnFormLineInput{jsonread::toInt(returnField(item, "id")).value_or(0), QString()};
    // Must be stored before linkedSources() is called, because that reads the stored source.
    d_->source = source;
    d_->preview.reset();
    const QList<Json> linked = linkedSources();
    // One linked entry selects its invoice at once; none or several leave it unset, and with
    // several validate() demands a choice.
    invoiceId_ = linked.size() == 1 ? jsonread::toInt(returnField(linked.first(), "invoice_id")) : std::nullopt;
    error_.reset();
    fieldErrors_ = {};
    // Raised before the signals, so their handlers already see the new number.
    ++generation_;
    emit sourceChanged();
    emit changed();
}

void ReturnFormState::chooseProduct(const Json& row) {
    if (!canAct() || busy_ || !isWriteOff() || productFixed()) return;
    product_ = ReturnFormProduct{jsonread::toInt(returnField(row, "product_id")).value_or(0),
                                 jsonread::toText(returnField(row, "name")),
                                 jsonread::toText(returnField(row, "base_unit_name"))};
    // A quantity typed for the previous product must not carry over to one with another unit.
    writeOffQuantity_.clear();
    d_->preview.reset();
    error_.reset();
    fieldErrors_ = {};
    ++generation_;
    emit sourceChanged();
    emit changed();
}

void ReturnFormState::backToChooser() {
    if (!canAct() || busy_) return;
    if (isWriteOff()) {
        if (productFixed()) return;
        product_.reset();
    } else {
        d_->source.reset();
    }
    // The old request may stay: submit() also needs a preview, and getting one goes through
    // calculate(), which overwrites the request.
    d_->preview.reset();
    fieldErrors_ = {};
    ++generation_;
    emit sourceChanged();
    emit changed();
}

// ---- Preview and write ----

ReturnFormFieldErrors ReturnFormState::validate() const {
    ReturnFormFieldErrors errors;
    if (isWriteOff()) {
        if (!validReturnQuantity(writeOffQuantity_.trimmed())) errors.writeOffQuantity = RS::invalid();
        if (reason_.trimmed().isEmpty()) errors.reason = RS::required();
        return errors;
    }
    bool damagedFilled = false;
    for (const ReturnFormLineInput& line : lines_) {
        const QString quantity = line.quantity.trimmed();
        // A blank line is not being returned, so it is neither checked nor counted as damaged. A
        // damaged line with no quantity therefore does not call for a reason.
        if (quantity.isEmpty()) continue;
        if (!validReturnQuantity(quantity)) errors.lines.insert(line.id, RS::invalid());
        if (line.condition == returnConditionDamaged) damagedFilled = true;
    }
    if (damagedFilled && reason_.trimmed().isEmpty()) errors.reason = RS::required();
    // The field says "enter the reason" as the service's own text set words it.
    if (choosesInvoice() && !invoiceId_) errors.invoice = RS::required();
    return errors;
}

void ReturnFormState::calculate() {
    // Requiring the editing stage also guarantees that the product or source dereferenced below
    // exists.
    if (busy_ || !canAct() || stage() != ReturnFormStage::editing) return;
    fieldErrors_ = validate();
    if (fieldErrors_.any()) {
        emit changed();
        return;
    }
    Json items = isWriteOff() ? returnFormWriteOffItems(product_->id, writeOffQuantity_) : returnFormItems(lines_);
    // Blank lines pass validate(), so a form with nothing to send is stopped here, with a general
    // error instead of one under a field.
    if (items.empty()) {
        error_ = RS::invalid();
        emit changed();
        return;
    }
    const Json sourceId = isWriteOff() ? Json() : returnField(*d_->source, "id");
    d_->request = returnFormBody(kind_, sourceId, reason_, std::move(items));
    error_.reset();
    const bool linked = linkedSource();
    QString suffix = linked ? u"/linked/preview"_s : u"/preview"_s;
    Json body = linked ? returnFormLinkedBody(invoiceId_.value_or(0), *d_->request) : *d_->request;
    setBusy(true);
    spawn(runPreview(QPointer<ReturnFormState>(this), service_, std::move(suffix), std::move(body)), this);
}

QCoro::Task<void> ReturnFormState::runPreview(QPointer<ReturnFormState> self, std::shared_ptr<ReturnsService> service,
                                              QString suffix, Json body) {
    auto posting = service->repository().post(std::move(suffix), std::move(body));
    ApiResult<Json> result = co_await std::move(posting);
    // busy_ barred choosing and going back during the wait, so the answer still belongs to the
    // source it was asked for. On failure no preview is set and the form stays in editing.
    if (!self) co_return;
    if (result.isSuccess())
        self->d_->preview = result.takeData();
    else
        self->error_ = returnErrorText(result.failure());
    self->setBusy(false);
}

void ReturnFormState::edit() {
    // A locked form keeps its preview, because the write may already have been recorded and
    // changed lines could lead to a second one.
    if (busy_ || locked_ || !canAct() || !d_->preview) return;
    d_->preview.reset();
    emit changed();
}

void ReturnFormState::submit() {
    if (busy_ || !canAct() || !d_->request || locked_ || !d_->preview) return;
    // Locked before sending, and released only by success or a definite refusal, so an unclear
    // outcome cannot be followed by a second submit.
    locked_ = true;
    error_.reset();
    const bool linked = linkedSource();
    QString suffix = linked ? u"/linked"_s : QString();
    Json body = linked ? returnFormLinkedBody(invoiceId_.value_or(0), *d_->request) : *d_->request;
    setBusy(true);
    spawn(runSubmit(QPointer<ReturnFormState>(this), service_, std::move(suffix), std::move(body), *d_->preview), this);
}

QCoro::Task<void> ReturnFormState::runSubmit(QPointer<ReturnFormState> self, std::shared_ptr<ReturnsService> service,
                                             QString suffix, Json body, Json shown) {
    auto sending = service->mutate(std::move(suffix), std::move(body), false, std::move(shown));
    ReturnResult<Json> result = co_await std::move(sending);
    if (!self) co_return;
    if (result.isSuccess()) {
        self->locked_ = false;
        // Set directly instead of through setBusy(), so success emits posted() alone, without
        // changed() before it.
        self->busy_ = false;
        emit self->posted();
        co_return;
    }
    // An unconfirmed write is told by the unconfirmed text alone: a failure beside it would say
    // the opposite.
    if (!result.error().unconfirmed()) self->error_ = returnErrorText(result.error());
    // After a 422 the user can edit and send again; after a lost connection with no status the
    // lock stays even though busy_ ends.
    if (returnFormDefinitelyRefused(result.error())) self->locked_ = false;
    self->setBusy(false);
}

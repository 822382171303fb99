/*
 * Keeps the user's edits to one import draft in a pending buffer and reconciles them with the copy
 * the service holds. An edit enters the buffer, is laid over the draft in the state and restarts a
 * delay timer; a flush then moves the buffer out as one batch and sends it with the draft's
 * version. While the review is open, a draft in an answer passes through setDraft, which lays
 * newer edits over it and starts or stops polling. Coroutines take a guard before they wait and
 * leave the state alone once it is no longer current. On disposal, edits still in the buffer go
 * out in a last detached request.
 */
#include "features/ai_import/ai_import_controller.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "shared/models/json_io.h"
#include "shared/models/uuid_v4.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace ai_import {

namespace {

// The cast is unchecked, so N must be the type behind the weak pointer. An expired pointer gives
// null, which callers test.
template <class N>
std::shared_ptr<N> lockAs(const std::weak_ptr<state_detail::NotifierBase>& weak) {
    return std::static_pointer_cast<N>(weak.lock());
}

// The task is taken by value, so this coroutine's frame owns it until the request has been
// answered.
QCoro::Task<void> ignoreAnswer(QCoro::Task<AiImportResponse> task) { (void)co_await std::move(task); }

// The type is tested first because get<bool> throws on anything but a boolean; null or 1 therefore
// counts as false.
bool isTrue(const Json& v) { return v.is_boolean() && v.get<bool>(); }

// JSON null, like any other non-string, comes out as no text, which is how an option is cleared.
std::optional<QString> optionalText(const Json& v) {
    if (!v.is_string()) return std::nullopt;
    return QString::fromStdString(v.get<std::string>());
}

}  // namespace

QString aiNewRequestId() { return uuidV4(); }

// Edits not yet taken by a request, merged per row. An unset fields or skip means the user left
// that part alone.
struct AiImportReviewNotifier::Pending {
    struct Row {
        qint64 index = 0;
        std::optional<Json> fields;
        // Unset keeps the row's status; false is a choice of its own and is sent as such.
        std::optional<bool> skip;
    };
    std::vector<Row> rows;  // in the order they were first edited
    Json options = Json::object();

    // Points into the vector, so the result is good only until at() adds a row; null when the row
    // has no edit.
    Row* find(qint64 index) {
        for (Row& r : rows)
            if (r.index == index) return &r;
        return nullptr;
    }
    Row& at(qint64 index) {
        if (Row* r = find(index)) return *r;
        rows.push_back(Row{index, {}, {}});
        return rows.back();
    }
    bool empty() const { return rows.empty() && options.empty(); }
    void clear() {
        rows.clear();
        options = Json::object();
    }
    QList<AiRowEdit> edits() const {
        QList<AiRowEdit> out;
        for (const Row& r : rows)
            out.push_back(AiRowEdit{r.index, r.fields ? std::make_shared<const Json>(*r.fields) : nullptr, r.skip});
        return out;
    }
    // A failed batch goes back under what was edited since: newer values win.
    void putBack(const Pending& batch) {
        for (const Row& old : batch.rows) {
            Row& r = at(old.index);
            if (old.fields) {
                // Starts from the old values and writes the newer over them: {name: Aziz, phone:
                // 1} under {phone: 2} gives {name: Aziz, phone: 2}.
                Json merged = *old.fields;
                if (r.fields)
                    for (const auto& [k, v] : r.fields->items()) merged[k] = v;
                r.fields = std::move(merged);
            }
            if (!r.skip) r.skip = old.skip;
        }
        for (const auto& [k, v] : batch.options.items())
            if (!options.contains(k)) options[k] = v;
    }
};

AiImportReviewNotifier::AiImportReviewNotifier(QString draftId)
    : draftId_(std::move(draftId)), pending_(std::make_unique<Pending>()) {}

// Defined here because unique_ptr needs the complete Pending type to destroy it.
AiImportReviewNotifier::~AiImportReviewNotifier() = default;

// Returns the initial loading state at once and leaves the request to a zero-delay timer, so
// load() starts after the state is in place. The callbacks hold weak pointers and so do not keep
// the notifier alive.
AiImportReviewState AiImportReviewNotifier::build(Ref ref) {
    repository_ = &ref.read(aiImportRepositoryProvider);
    clock_ = &ref.container().clock();
    std::weak_ptr<state_detail::NotifierBase> weak = weak_from_this();
    ref.onDispose([weak] {
        if (auto self = lockAs<AiImportReviewNotifier>(weak)) self->disposeDetached();
    });
    firstLoad_ = clock_->after(0, [weak] {
        if (auto self = lockAs<AiImportReviewNotifier>(weak)) spawn(self->load());
    });
    return AiImportReviewState{};
}

bool AiImportReviewNotifier::hasPendingEdits() const { return !pending_->empty(); }

// Edits made in another status, or before a draft has loaded, are dropped without an event.
bool AiImportReviewNotifier::editable() const {
    const auto& d = state().draft;
    return d && d->status == AiDraftStatus::ready;
}

// A silent load shows no loading mark and leaves an earlier failure in place; it is used to
// refresh a draft after a refused request.
QCoro::Task<void> AiImportReviewNotifier::load(bool silent) {
    const StateGuard guard = this->guard();
    if (!silent) {
        AiImportReviewState s = state();
        s.isLoading = true;
        s.loadFailure.reset();
        setState(std::move(s));
    }
    AiImportResponse r = co_await repository_->getDraft(draftId_);
    if (!guard.current()) co_return;
    if (r.draft) {
        setDraft(std::move(*r.draft), true);
        co_return;
    }
    AiImportReviewState s = state();
    s.isLoading = false;
    // With a draft already on show, a failed reload keeps it and reports nothing here.
    if (!s.draft) s.loadFailure = r.failure;
    setState(std::move(s));
}

// Takes the draft as the service sent it and puts it in the state with pending edits on top. The
// old status has to be read before setState replaces it.
void AiImportReviewNotifier::setDraft(AiImportDraft draft, bool loaded) {
    const std::optional<AiDraftStatus> before =
        state().draft ? std::optional<AiDraftStatus>(state().draft->status) : std::nullopt;
    // Kept outside the state for sendDetached(), which runs after disposal.
    lastVersion_ = draft.version;
    const AiDraftStatus status = draft.status;
    AiImportReviewState s = state();
    s.draft = withPending(draft);
    if (loaded) {
        s.isLoading = false;
        s.loadFailure.reset();
    }
    setState(std::move(s));
    if (status == AiDraftStatus::extracting || status == AiDraftStatus::confirming) {
        startPolling();
        return;
    }
    poll_.cancel();
    // Confirming to done emits the event; a draft that is done on its first load has no status
    // before it, so it emits nothing.
    if (status == AiDraftStatus::done && before && *before != AiDraftStatus::done) emitEvent(AiImportEventKind::done);
}

// Leaves the buffer untouched. Laying the same edits over a draft twice gives the same result,
// which queue() relies on, since it passes in a draft that already carries earlier ones.
AiImportDraft AiImportReviewNotifier::withPending(const AiImportDraft& draft) const {
    if (pending_->empty()) return draft;
    AiImportOptions o = draft.options;
    const Json& p = pending_->options;
    if (auto it = p.find("stock_mode"); it != p.end()) o.stockMode = optionalText(*it);
    if (auto it = p.find("supplier_name"); it != p.end()) o.supplierName = optionalText(*it);
    if (auto it = p.find("include_debts"); it != p.end()) o.includeDebts = isTrue(*it);
    if (auto it = p.find("include_balances"); it != p.end()) o.includeBalances = isTrue(*it);
    if (pending_->rows.empty()) return draft.copyWith(std::move(o));
    QList<AiImportRow> rows;
    rows.reserve(draft.rows.size());
    for (const AiImportRow& row : draft.rows) {
        const Pending::Row* edit = pending_->find(row.index);
        if (!edit) {
            rows.push_back(row);
            continue;
        }
        AiRowStatus status = row.status;
        // An unset optional equals neither true nor false, so a row with only field edits keeps
        // its status.
        if (edit->skip == true)
            status = AiRowStatus::skip;
        else if (edit->skip == false && status == AiRowStatus::skip)
            status = AiRowStatus::create;
        std::optional<Json> fields;
        if (edit->fields) {
            Json merged = row.fields();
            for (const auto& [k, v] : edit->fields->items()) merged[k] = v;
            fields = std::move(merged);
        }
        rows.push_back(row.copyWith(status, fields ? &*fields : nullptr));
    }
    return draft.copyWith(std::move(o), std::move(rows));
}

// Merges key by key into what is already pending for the row, so a later edit of one column keeps
// the earlier ones. Fields that are not an object are ignored.
void AiImportReviewNotifier::editRow(qint64 index, std::shared_ptr<const Json> fields, std::optional<bool> skip) {
    if (!editable()) return;
    Pending::Row& r = pending_->at(index);
    if (fields && fields->is_object()) {
        if (!r.fields) r.fields = Json::object();
        for (const auto& [k, v] : fields->items()) (*r.fields)[k] = v;
    }
    if (skip) r.skip = skip;
    queue();
}

// The last value set for a key wins. The value is sent as given, while withPending() shows only
// the keys it knows.
void AiImportReviewNotifier::setOption(const QString& key, const Json& value) {
    if (!editable()) return;
    pending_->options[key.toStdString()] = value;
    queue();
}

void AiImportReviewNotifier::queue() {
    AiImportReviewState s = state();
    if (s.draft) s.draft = withPending(*s.draft);
    s.isSaving = true;
    setState(std::move(s));
    std::weak_ptr<state_detail::NotifierBase> weak = weak_from_this();
    // Replacing the timer restarts the delay: edits at 0, 100 and 200 ms go out together at 900
    // ms.
    saveTimer_ = clock_->after(saveDelayMs, [weak] {
        if (auto self = lockAs<AiImportReviewNotifier>(weak)) spawn(self->flush());
    });
}

// The member is reset before the promise completes, so a flush waiting on it finds no save
// running. The promise completes even when the guard is stale, or that flush would wait forever.
// The saving mark stays on if newer edits are pending.
void AiImportReviewNotifier::endSave(const StateGuard& guard, ResultPromise promise) {
    saveInFlight_.reset();
    promise.complete(true);
    if (!guard.current()) return;
    if (state().isSaving != hasPendingEdits()) {
        AiImportReviewState s = state();
        s.isSaving = hasPendingEdits();
        setState(std::move(s));
    }
}

// Runs one save at a time, because the next PATCH needs the version the running one returns.
// Called by the delay timer and directly by confirm().
QCoro::Task<void> AiImportReviewNotifier::flush() {
    const StateGuard guard = this->guard();
    saveTimer_.cancel();
    // A loop, since another waiting flush may wake first and start a save of its own.
    while (saveInFlight_) {
        // A copy, because endSave() empties the member while this is still waiting.
        const ResultPromise running = *saveInFlight_;
        co_await running;
        if (!guard.current()) co_return;
    }
    if (!state().draft || pending_->empty()) {
        if (state().isSaving) {
            AiImportReviewState s = state();
            s.isSaving = false;
            setState(std::move(s));
        }
        co_return;
    }
    // Edits made during the request collect in the emptied buffer. clear() is needed after the
    // move, which leaves the options null instead of an object.
    Pending batch = std::move(*pending_);
    pending_->clear();
    ResultPromise promise;
    saveInFlight_ = promise;
    AiImportResponse r;
    try {
        QCoro::Task<AiImportResponse> task =
            repository_->patchDraft(draftId_, batch.options, batch.edits(), state().draft->version);
        r = co_await std::move(task);
    } catch (...) {
        endSave(guard, promise);
        throw;
    }
    if (!guard.current()) {
        // Left while this save ran: what it did not save goes with the last PATCH.
        if (r.draft)
            lastVersion_ = r.draft->version;
        else if (r.failure && r.failure->statusCode != 409)
            pending_->putBack(batch);
        else
            pending_->clear();
        endSave(guard, promise);
        if (disposed_) sendDetached();
        co_return;
    }
    if (r.draft) {
        setDraft(std::move(*r.draft));
    } else if (r.failure && r.failure->statusCode == 409) {
        // Counted before the reload, so that confirm() can tell that its flush lost edits.
        ++conflicts_;
        pending_->clear();
        // Ends the save before the reload, so a waiting flush is not held up by the GET.
        endSave(guard, promise);
        co_await load(true);
        if (guard.current()) emitEvent(AiImportEventKind::stale);
        co_return;
    } else {
        // No timer is started for the returned batch; it goes out with the next flush or when the
        // page is left.
        pending_->putBack(batch);
        AiImportReviewState s = state();
        if (s.draft) s.draft = withPending(*s.draft);
        setState(std::move(s));
        emitEvent(AiImportEventKind::saveFailed, r.failure ? r.failure->message : std::nullopt);
    }
    endSave(guard, promise);
}

void AiImportReviewNotifier::startPolling() {
    // Poll answers come back here through setDraft(); the running timer is kept so its rhythm does
    // not restart.
    if (poll_.active()) return;
    std::weak_ptr<state_detail::NotifierBase> weak = weak_from_this();
    poll_ = clock_->every(pollMs, [weak] {
        if (auto self = lockAs<AiImportReviewNotifier>(weak)) spawn(self->pollOnce());
    });
}

// A tick is skipped while an earlier poll is unanswered. A failed poll changes nothing, and the
// next tick asks again.
QCoro::Task<void> AiImportReviewNotifier::pollOnce() {
    const StateGuard guard = this->guard();
    if (pollInFlight_ || !guard.current()) co_return;
    pollInFlight_ = true;
    AiImportResponse r;
    try {
        QCoro::Task<AiImportResponse> task = repository_->getDraft(draftId_);
        r = co_await std::move(task);
    } catch (...) {
        pollInFlight_ = false;
        throw;
    }
    pollInFlight_ = false;
    if (guard.current() && r.draft) setDraft(std::move(*r.draft));
}

void AiImportReviewNotifier::emitEvent(AiImportEventKind kind, std::optional<QString> message) {
    AiImportReviewState s = state();
    s.event = std::make_shared<const AiImportEvent>(AiImportEvent{kind, std::move(message)});
    setState(std::move(s));
}

QCoro::Task<void> AiImportReviewNotifier::extract() {
    const StateGuard guard = this->guard();
    const auto& d = state().draft;
    if (state().isSubmitting || !d || d->status != AiDraftStatus::needsExtraction) co_return;
    // Copied before setState, since d refers into the state being replaced. This is the quoted
    // amount, or 0 without a quote.
    const double maxCharge = d->quote ? d->quote->amount : 0;
    AiImportReviewState s = state();
    s.isSubmitting = true;
    setState(std::move(s));
    // An id left by an attempt that brought no draft is used again, so the service can recognise
    // the repeat.
    if (!extractRequestId_) extractRequestId_ = aiNewRequestId();
    QCoro::Task<AiImportResponse> task = repository_->extract(draftId_, maxCharge, *extractRequestId_);
    AiImportResponse r = co_await std::move(task);
    if (!guard.current()) co_return;
    if (r.draft) extractRequestId_.reset();
    co_await afterSubmit(std::move(r), Submit::extract);
}

QCoro::Task<void> AiImportReviewNotifier::confirm() {
    const StateGuard guard = this->guard();
    if (state().isSubmitting) co_return;
    AiImportReviewState s = state();
    // Set before the flush, so a second call made while it runs returns at once.
    s.isSubmitting = true;
    setState(std::move(s));
    const int conflictsBefore = conflicts_;
    co_await flush();
    if (!guard.current()) co_return;
    // Read after the flush, which may have put a newer draft in the state. A failed save or a
    // fresh edit leaves something pending and stops the confirmation too.
    const auto& d = state().draft;
    // A save answered 409 just now reloaded the draft without the user's last edits: the user
    // looks again before anything is imported.
    if (!d || d->status != AiDraftStatus::ready || hasPendingEdits() || conflicts_ != conflictsBefore) {
        AiImportReviewState n = state();
        n.isSubmitting = false;
        setState(std::move(n));
        co_return;
    }
    if (!confirmRequestId_) confirmRequestId_ = aiNewRequestId();
    const double maxCharge = d->quote ? d->quote->amount : 0;
    QCoro::Task<AiImportResponse> task = repository_->confirm(draftId_, maxCharge, *confirmRequestId_, d->version);
    AiImportResponse r = co_await std::move(task);
    if (!guard.current()) co_return;
    if (r.draft) confirmRequestId_.reset();
    co_await afterSubmit(std::move(r), Submit::confirm);
}

// Turns the answer into state and at most one failure event. Price, conflict and balance refusals
// drop the request id, so the next attempt is a new request; other failures keep it, so the next
// attempt repeats this one.
QCoro::Task<void> AiImportReviewNotifier::afterSubmit(AiImportResponse answer, Submit which) {
    const StateGuard guard = this->guard();
    auto dropId = [this, which] {
        if (which == Submit::extract)
            extractRequestId_.reset();
        else
            confirmRequestId_.reset();
    };
    if (answer.draft) {
        setDraft(std::move(*answer.draft));
    } else {
        // An answer with neither draft nor failure ends up as a plain error without a message.
        const AiImportFailure f = answer.failure.value_or(AiImportFailure{});
        if (f.isPriceChanged() || f.statusCode == 409) {
            dropId();
            // Reloads before the event, so a listener that reacts to it already sees the new price
            // or version if the reload worked.
            co_await load(true);
            if (!guard.current()) co_return;
            emitEvent(f.statusCode == 409 ? AiImportEventKind::stale : AiImportEventKind::priceChanged);
        } else if (f.isInsufficientBalance()) {
            dropId();
            emitEvent(AiImportEventKind::insufficientBalance, f.message);
        } else {
            emitEvent(AiImportEventKind::error, f.message);
        }
    }
    AiImportReviewState s = state();
    s.isSubmitting = false;
    setState(std::move(s));
}

// Timers are cancelled first, so none starts a flush or poll after this.
void AiImportReviewNotifier::disposeDetached() {
    disposed_ = true;
    saveTimer_.cancel();
    poll_.cancel();
    firstLoad_.cancel();
    // A save in flight sends the rest once it is answered, with the version it got back.
    if (!saveInFlight_) sendDetached();
}

// Uses members instead of the state. Without a version no draft was ever loaded, so there is
// nothing to save against.
void AiImportReviewNotifier::sendDetached() {
    if (!lastVersion_ || pending_->empty() || !repository_) return;
    Pending batch = std::move(*pending_);
    pending_->clear();
    spawn(ignoreAnswer(repository_->patchDraft(draftId_, batch.options, batch.edits(), *lastVersion_)));
}

const NotifierProviderFamily<AiImportReviewNotifier, QString> aiImportReviewProvider(AutoDispose);

}  // namespace ai_import

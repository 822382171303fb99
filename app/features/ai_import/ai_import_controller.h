#pragma once
// The review of one AI import draft: it loads the draft, polls it while the service works on
// it, keeps the user's edits, shows them at once and saves them in the background with the
// draft's version, and starts the paid reading and the confirmation with request ids that
// make a repeated request harmless. Outcomes come out as one-off events.
#include "core/state/notifier.h"
#include "core/state/result_promise.h"
#include "core/time/clock.h"
#include "features/ai_import/data/ai_import_repository.h"

#include <memory>
#include <optional>

namespace ai_import {

enum class AiImportEventKind { stale, priceChanged, insufficientBalance, saveFailed, error, done };

struct AiImportEvent {
    AiImportEventKind kind = AiImportEventKind::error;
    std::optional<QString> message;
};

struct AiImportReviewState {
    std::optional<AiImportDraft> draft;  // with the pending edits laid over it
    bool isLoading = true;
    std::optional<AiImportFailure> loadFailure;
    bool isSubmitting = false;
    bool isSaving = false;
    // A new object per event, so two of the same kind in a row both arrive.
    std::shared_ptr<const AiImportEvent> event;
};

// A random version 4 UUID in lower case, for request ids.
QString aiNewRequestId();

class AiImportReviewNotifier : public Notifier<AiImportReviewState> {
public:
    static constexpr qint64 saveDelayMs = 700;
    static constexpr qint64 pollMs = 2000;

    explicit AiImportReviewNotifier(QString draftId);
    ~AiImportReviewNotifier() override;

    QCoro::Task<void> load(bool silent = false);
    // fields: an object of column key to value, or none.
    void editRow(qint64 index, std::shared_ptr<const Json> fields, std::optional<bool> skip);
    void setOption(const QString& key, const Json& value);
    QCoro::Task<void> flush();
    QCoro::Task<void> extract();
    QCoro::Task<void> confirm();
    bool hasPendingEdits() const;

    const QString& draftId() const { return draftId_; }
    bool polling() const { return poll_.active(); }

protected:
    AiImportReviewState build(Ref ref) override;

private:
    struct Pending;
    enum class Submit { extract, confirm };

    bool editable() const;
    void setDraft(AiImportDraft draft, bool loaded = false);
    AiImportDraft withPending(const AiImportDraft& draft) const;
    void queue();
    void startPolling();
    QCoro::Task<void> pollOnce();
    void emitEvent(AiImportEventKind kind, std::optional<QString> message = {});
    QCoro::Task<void> afterSubmit(AiImportResponse answer, Submit which);
    void endSave(const StateGuard& guard, ResultPromise promise);
    void disposeDetached();
    void sendDetached();

    QString draftId_;
    AiImportRepository* repository_ = nullptr;
    Clock* clock_ = nullptr;
    std::unique_ptr<Pending> pending_;
    Timer saveTimer_;
    Timer poll_;
    Timer firstLoad_;
    std::optional<ResultPromise> saveInFlight_;
    bool pollInFlight_ = false;
    std::optional<QString> extractRequestId_;
    std::optional<QString> confirmRequestId_;
    std::optional<qint64> lastVersion_;
    int conflicts_ = 0;  // saves answered 409
    bool disposed_ = false;
};

// One per open draft, keyed by its id; disposed when the review page goes.
extern const NotifierProviderFamily<AiImportReviewNotifier, QString> aiImportReviewProvider;

}  // namespace ai_import

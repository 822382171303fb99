#pragma once
// Drafts prepared on the phone: while a user is signed in, a watcher listens on the user's
// notification channel for "kirim_draft_ready", reloads the drafts and tells the user, with a
// toast when the window is in front, else with a desktop notification whose click opens the
// draft.
#include "core/realtime/realtime_service.h"
#include "core/state/provider.h"
#include "shared/models/json.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>
#include <optional>

class ProviderContainer;

// What a realtime notice of a ready draft says.
struct KirimDraftSignal {
    static constexpr const char* type = "kirim_draft_ready";

    std::optional<qint64> shopId;
    std::optional<qint64> draftId;  // none also for an id below 1
    std::optional<QString> source;  // none when blank
    std::optional<qint64> linesCount;

    // None unless the payload is an object of this type. Each field comes from the top level,
    // or from "extra" where the top level lacks it or holds null.
    static std::optional<KirimDraftSignal> parse(const Json& payload);

    // The draft itself, or the drafts tab when the notice names none.
    QString location() const;
    // Scanned from a paper invoice (or the source is not said).
    bool isFromScan() const;
    QString title(bool russian) const;
    QString body(bool russian) const;
    QString inAppText(bool russian) const;

    bool operator==(const KirimDraftSignal&) const = default;
};

class KirimDraftWatcher : public QObject, public std::enable_shared_from_this<KirimDraftWatcher> {
    Q_OBJECT
public:
    static constexpr const char* noticeEvent = "notification.created";
    static constexpr qint64 toastMs = 10'000;

    KirimDraftWatcher(ProviderContainer& container, qint64 userId);
    ~KirimDraftWatcher() override;

    qint64 userId() const { return userId_; }
    bool isDisposed() const { return disposed_; }
    bool isListening() const { return subscription_.active(); }

    // Subscribes once the realtime configuration says the user's notifications are on; a
    // configuration that fails to load leaves the watcher idle.
    void start(std::shared_ptr<RealtimeService> realtime);
    void dispose();

    void onRealtimeEvent(const Json& payload);

private:
    void notify(const KirimDraftSignal& signal);

    ProviderContainer& container_;
    qint64 userId_;
    RealtimeSubscription subscription_;
    bool disposed_ = false;
};

// A started watcher while a user with an id is signed in; null otherwise. Disposed when the
// user signs out or another signs in.
extern const Provider<std::shared_ptr<KirimDraftWatcher>> kirimDraftWatcherProvider;

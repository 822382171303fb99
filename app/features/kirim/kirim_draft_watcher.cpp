/*
 * Turns a realtime notice about a draft into a reload of the drafts and a message to the user. The
 * provider at the end builds a watcher for the signed-in user id and starts it; the subscription
 * is made only after the realtime configuration has arrived. A payload is parsed first, which
 * drops other notices on the same channel, then the drafts are invalidated and the message goes
 * out as a toast or a desktop notification. The callbacks hold the watcher weakly and check its
 * disposed flag, so what arrives after disposal changes nothing.
 */
#include "features/kirim/kirim_draft_watcher.h"

#include "core/desktop/desktop_notifier.h"
#include "core/desktop/main_window_state.h"
#include "core/realtime/realtime_provider.h"
#include "core/session/session.h"
#include "core/settings/app_settings.h"
#include "core/state/container.h"
#include "features/kirim/kirim_controller.h"
#include "features/kirim/kirim_routes.h"
#include "features/notifications/notification_watcher.h"
#include "router/router.h"
#include "shared/l10n/l10n.h"
#include "shared/models/json_read.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/overlay_host.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// The top-level value, or extra's where the top level has none (absent or null).
const Json* draftSignalField(const Json& payload, const Json& extra, const char* key) {
    const auto top = payload.find(key);
    if (top != payload.end() && !top->is_null()) return &*top;
    if (!extra.is_object()) return nullptr;
    const auto inner = extra.find(key);
    return inner != extra.end() && !inner->is_null() ? &*inner : nullptr;
}

// A missing field and one that can't be read as an integer both end as none, so "abc" as a draft
// id empties that field without rejecting the notice.
std::optional<qint64> draftSignalInt(const Json* value) {
    return value ? jsonread::toIntLiteralText(*value) : std::nullopt;
}

QString draftSignalPick(bool russian, QStringView ru, QStringView uz) { return (russian ? ru : uz).toString(); }

}  // namespace

std::optional<KirimDraftSignal> KirimDraftSignal::parse(const Json& payload) {
    if (!payload.is_object()) return std::nullopt;
    const auto kind = payload.find("type");
    // The string check must come before get, which throws on a value of another type.
    if (kind == payload.end() || !kind->is_string() || kind->get<std::string>() != type) return std::nullopt;
    const auto extraAt = payload.find("extra");
    // Field pointers may point into this local copy, so they have to be read before parse returns;
    // an extra that isn't an object counts as empty.
    const Json extra = extraAt != payload.end() && extraAt->is_object() ? *extraAt : Json::object();

    KirimDraftSignal s;
    s.draftId = draftSignalInt(draftSignalField(payload, extra, "draft_id"));
    if (s.draftId && *s.draftId < 1) s.draftId.reset();
    s.shopId = draftSignalInt(draftSignalField(payload, extra, "shop_id"));
    if (const Json* source = draftSignalField(payload, extra, "source"))
        if (const std::optional<QString> text = jsonread::toText(*source); text && !text->trimmed().isEmpty())
            s.source = text->trimmed();
    s.linesCount = draftSignalInt(draftSignalField(payload, extra, "lines_count"));
    return s;
}

QString KirimDraftSignal::location() const {
    if (!draftId) return KirimRoutes::list.toString() + u"?tab=drafts"_s;
    return KirimRoutes::draft(*draftId, shopId);
}

bool KirimDraftSignal::isFromScan() const { return !source || *source == u"ai_scan"; }

QString KirimDraftSignal::title(bool russian) const {
    if (isFromScan())
        return draftSignalPick(russian, u"Приход, отсканированный на телефоне, готов",
                               u"Telefondan skanerlangan kirim tayyor");
    return draftSignalPick(russian, u"Черновик прихода с телефона готов", u"Telefondagi kirim qoralamasi tayyor");
}

QString KirimDraftSignal::body(bool russian) const {
    // A count of 0 or below is treated like no count, so the text never says "0 ta mahsulot".
    if (!linesCount || *linesCount < 1)
        return draftSignalPick(russian, u"Нажмите, чтобы продолжить", u"Davom ettirish uchun bosing");
    const QString n = QString::number(*linesCount);
    return russian ? u"Товаров: "_s + n + u" — нажмите, чтобы продолжить"_s
                   : n + u" ta mahsulot — davom ettirish uchun bosing"_s;
}

QString KirimDraftSignal::inAppText(bool russian) const {
    if (!linesCount || *linesCount < 1) return title(russian);
    const QString n = QString::number(*linesCount);
    return russian ? title(true) + u" — товаров: "_s + n : title(false) + u" — "_s + n + u" ta mahsulot"_s;
}

KirimDraftWatcher::KirimDraftWatcher(ProviderContainer& container, qint64 userId)
    : container_(container), userId_(userId) {}

KirimDraftWatcher::~KirimDraftWatcher() { dispose(); }

void KirimDraftWatcher::start(std::shared_ptr<RealtimeService> realtime) {
    if (disposed_ || !realtime) return;
    // Needs a watcher already owned by a shared_ptr, hence no call from the constructor. The weak
    // pointer keeps a pending configuration request from prolonging the watcher's life.
    std::weak_ptr<KirimDraftWatcher> weak = weak_from_this();
    QPointer<RealtimeService> target(realtime.get());
    realtime->config([weak, target](const ApiResult<RealtimeConnectionConfig>& config) {
        // The answer comes later, when the watcher may be gone or disposed and the service
        // destroyed, so the state is checked anew.
        auto self = weak.lock();
        // No configuration: idle until the next sign-in makes a new watcher.
        if (!self || self->disposed_ || !target || config.isFailure() || !config.data().userNotifications) return;
        self->subscription_ = target->subscribe(
            NotificationWatcher::channelFor(self->userId_), config.data(), QString::fromLatin1(noticeEvent),
            [weak](const Json& payload) {
                if (auto w = weak.lock()) w->onRealtimeEvent(payload);
            },
            {}, {},
            [weak] {
                // A notice may have gone by: the drafts load again, unannounced.
                if (auto w = weak.lock(); w && !w->disposed_) w->container_.invalidate(kirimDraftsProvider);
            });
    });
}

void KirimDraftWatcher::dispose() {
    // The flag also covers a configuration still on its way: its callback sees it and doesn't
    // subscribe.
    disposed_ = true;
    subscription_.dispose();
}

void KirimDraftWatcher::onRealtimeEvent(const Json& payload) {
    if (disposed_) return;
    const std::optional<KirimDraftSignal> signal = KirimDraftSignal::parse(payload);
    if (!signal) return;
    // Invalidated before notifying, so the list reloads even when the notification throws.
    container_.invalidate(kirimDraftsProvider);
    try {
        notify(*signal);
    } catch (const std::exception& e) {
        qDebug().noquote() << u"Kirim draft notify failed: "_s + QString::fromUtf8(e.what());
    }
}

void KirimDraftWatcher::notify(const KirimDraftSignal& signal) {
    Router& router = container_.read(routerProvider);
    const MainWindowState& window = container_.read(mainWindowStateProvider);
    if (window.isVisible() && window.isFocused()) {
        QWidget* context = window.toastContext();
        OverlayHost* host = context ? OverlayHost::of(context) : nullptr;
        if (!host) return;
        const bool russian = l10n::isRussian();
        host->hideToast();
        // The toast's action can be clicked up to 10 s later, so it holds the router through a
        // pointer that turns null if the router is destroyed.
        QPointer<Router> to(&router);
        const QString location = signal.location();
        showActionToast(
            context, signal.inAppText(russian), l10n::tr(u"Открыть", u"Ochish"),
            [to, location] {
                if (to) openKirimLocation(*to, location);
            },
            toastMs);
        return;
    }
    // Outside the app the language comes from the saved settings, while the toast follows the
    // texts on screen; the two can differ.
    const bool russian = l10n::resolveLanguage(container_.read(appSettingsProvider).locale) == u"ru";
    container_.read(desktopNotifierProvider).show(signal.title(russian), signal.body(russian), signal.location());
}

const Provider<std::shared_ptr<KirimDraftWatcher>> kirimDraftWatcherProvider([](Ref ref) {
    // Watches only the signed-in flag and the id, the two values that decide which watcher is
    // needed.
    const auto [signedIn, userId] = ref.watch(sessionProvider.select(&Session::signedInUser));
    if (!signedIn || userId == 0) return std::shared_ptr<KirimDraftWatcher>();
    auto watcher = std::make_shared<KirimDraftWatcher>(ref.container(), userId);
    watcher->start(ref.read(realtimeServiceProvider));
    // The captured shared_ptr keeps the watcher alive until the provider's disposal has ended its
    // subscription.
    ref.onDispose([watcher] { watcher->dispose(); });
    return watcher;
});

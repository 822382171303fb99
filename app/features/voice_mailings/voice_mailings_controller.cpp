/*
 * Supplies voice mailing data to the interface, sends mailings whose outcome may stay unclear, and
 * holds the editable speech settings. The read providers share one repository, and
 * refreshVoiceMailings makes the statistics, list and history load again. If a send stays
 * unsettled, a record of it is kept, from which checkUnsettledVoiceMailing can later repeat the
 * same search. The settings controller loads after its build, keeps edits in a draft beside the
 * saved copy, and sends that draft only in save().
 */
#include "features/voice_mailings/voice_mailings_controller.h"

#include "core/network/api_client_provider.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage_provider.h"
#include "core/time/clock.h"
#include "features/sms_mailings/sms_mailings_controller.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace mailings {

const ServiceProvider<VoiceMailingsRepository> voiceMailingsRepositoryProvider([](Ref ref) {
    return std::make_unique<VoiceMailingsRepository>(ref.read(apiClientProvider));
});

const FutureProvider<VoiceMailingStatistics> voiceStatisticsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<VoiceMailingStatistics>> {
        // Watches the shop's id and not the whole selection, so other changes to the selected shop
        // do not ask for the statistics again.
        const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&selectedShopId));
        // Without a shop the answer is a successful set of default statistics, and no request is
        // made.
        if (!shopId) co_return VoiceMailingStatistics{};
        VoiceMailingsRepository& repository = ref.read(voiceMailingsRepositoryProvider);
        QCoro::Task<ApiResult<VoiceMailingStatistics>> loading = repository.getStatistics(*shopId);
        co_return co_await std::move(loading);
    });

// The shop is part of the key, so nothing is watched here: another shop or page is simply another
// entry.
const FutureProviderFamily<MailingPage<VoiceMailing>, VoiceMailingsPageKey> voiceMailingsPageProvider(
    AutoDispose, [](Ref ref, VoiceMailingsPageKey key) -> QCoro::Task<ApiResult<MailingPage<VoiceMailing>>> {
        VoiceMailingsRepository& repository = ref.read(voiceMailingsRepositoryProvider);
        QCoro::Task<ApiResult<MailingPage<VoiceMailing>>> loading = repository.getMailings(key.page, key.shopId);
        co_return co_await std::move(loading);
    });

// The status filter belongs to the key as well, so differently filtered views of the same page are
// held apart.
const FutureProviderFamily<MailingPage<VoiceCall>, VoiceHistoryPageKey> voiceHistoryPageProvider(
    AutoDispose, [](Ref ref, VoiceHistoryPageKey key) -> QCoro::Task<ApiResult<MailingPage<VoiceCall>>> {
        VoiceMailingsRepository& repository = ref.read(voiceMailingsRepositoryProvider);
        QCoro::Task<ApiResult<MailingPage<VoiceCall>>> loading =
            repository.getHistory(key.page, key.shopId, key.status);
        co_return co_await std::move(loading);
    });

// Not among the providers that refreshVoiceMailings invalidates; a detail already loaded is left
// as it is after a send.
const FutureProviderFamily<VoiceMailingDetail, VoiceMailingDetailKey> voiceMailingDetailProvider(
    AutoDispose, [](Ref ref, VoiceMailingDetailKey key) -> QCoro::Task<ApiResult<VoiceMailingDetail>> {
        VoiceMailingsRepository& repository = ref.read(voiceMailingsRepositoryProvider);
        QCoro::Task<ApiResult<VoiceMailingDetail>> loading = repository.getMailing(key.mailingId, key.shopId);
        co_return co_await std::move(loading);
    });

// Puts the shop's own templates before the system ones. Two passes keep the service's order within
// both groups: system A, own B, system C, own D becomes B, D, A, C.
const FutureProviderFamily<QList<VoiceTemplate>, qint64> voiceTemplatesProvider(
    AutoDispose, [](Ref ref, qint64 shopId) -> QCoro::Task<ApiResult<QList<VoiceTemplate>>> {
        VoiceMailingsRepository& repository = ref.read(voiceMailingsRepositoryProvider);
        QCoro::Task<ApiResult<QList<VoiceTemplate>>> loading = repository.getTemplates(shopId);
        ApiResult<QList<VoiceTemplate>> templates = co_await std::move(loading);
        if (templates.isFailure()) co_return templates;
        QList<VoiceTemplate> ordered;
        for (const VoiceTemplate& t : templates.data())
            if (!t.isSystem) ordered.append(t);
        for (const VoiceTemplate& t : templates.data())
            if (t.isSystem) ordered.append(t);
        co_return ordered;
    });

// The two page families are passed without a key, so the refresh is not tied to one page, shop or
// status.
void refreshVoiceMailings(ProviderContainer& container) {
    container.invalidate(voiceStatisticsProvider);
    container.invalidate(voiceMailingsPageProvider);
    container.invalidate(voiceHistoryPageProvider);
}

namespace {

// The newest of the first page's mailings that is the one looked for; the first page holds every
// mailing made in the minutes since a send.
QCoro::Task<ApiResult<std::optional<qint64>>> findSentVoiceMailing(VoiceMailingsRepository& repository, qint64 shopId,
                                                                   MailingLookup lookup) {
    auto listing = repository.getMailings(1, shopId);
    const ApiResult<MailingPage<VoiceMailing>> listed = co_await std::move(listing);
    // A failure must not be turned into an empty result, because the callers read an empty result
    // as "no such mailing".
    if (listed.isFailure()) co_return listed.failure();
    // The listing only narrows the choice. The recipients are known from the calls in the detail,
    // so a candidate costs one more request, and the search stops at the first match.
    for (const qint64 id : lookup.candidates(listed.data().items)) {
        auto reading = repository.getMailing(id, shopId);
        const ApiResult<VoiceMailingDetail> detail = co_await std::move(reading);
        // Skipping an unreadable candidate could report the mailing as absent although it was this
        // very one, so the whole search fails instead.
        if (detail.isFailure()) co_return detail.failure();
        QList<std::optional<qint64>> named;
        for (const VoiceCall& call : detail.data().calls) named << call.clientId;
        if (lookup.sameRecipients(named)) co_return std::optional<qint64>(id);
    }
    // Success with an empty optional: the search was completed and nothing matched.
    co_return std::optional<qint64>();
}

}  // namespace

QCoro::Task<SettledWrite<qint64>> sendVoiceMailing(ProviderContainer& container, BatchVoiceMailingPayload payload,
                                                   qint64 shopId, QString title, std::function<void()> onSettling) {
    VoiceMailingsRepository& repository = container.read(voiceMailingsRepositoryProvider);
    // Must be built before the send: the time and the ids listed on the first page describe the
    // moment before the new mailing could exist.
    const MailingLookup lookup{payload.templateId, payload.clientIds, container.clock().now(),
                               listedMailingIds(container, voiceMailingsPageProvider(VoiceMailingsPageKey{1, shopId}))};
    std::function<QCoro::Task<ApiResult<qint64>>()> send = [&repository, payload, shopId] {
        return repository.sendBatch(payload, shopId);
    };
    // onSettling is called when the search starts, not when the send does, and may be empty. The
    // lookup is captured by value, so the search compares against what was noted before the send.
    FindWritten<qint64> find = [&repository, shopId, lookup, onSettling] {
        if (onSettling) onSettling();
        return findSentVoiceMailing(repository, shopId, lookup);
    };
    auto settling = settleWrite<qint64>(std::move(send), std::move(find));
    SettledWrite<qint64> settled = co_await std::move(settling);
    // The record is stored before the lists are refreshed and the caller gets its answer. Its sent
    // part comes from lookup.toSent(), the form that MailingLookup::fromSent reads back in
    // checkUnsettledVoiceMailing.
    if (settled.state == WriteState::unsettled) {
        UnsettledWrite write{QString(), voiceMailingFamily, shopId, title, lookup.toSent(), lookup.sentAt};
        auto keeping = keepUnsettledWrite(container, std::move(write));
        co_await std::move(keeping);
    }
    // Unsettled too: the mailing may well be there.
    if (settled.recorded() || settled.state == WriteState::unsettled) refreshVoiceMailings(container);
    co_return settled;
}

// Repeats the search for a send whose record was kept. It never sends anything again; it only
// reports found, notMade or still unsettled.
QCoro::Task<WriteState> checkUnsettledVoiceMailing(ProviderContainer& container, UnsettledWrite write) {
    const std::optional<MailingLookup> lookup = MailingLookup::fromSent(write.sent);
    // A record that cannot be read back proves nothing about the mailing, so it stays unsettled.
    if (!lookup) co_return WriteState::unsettled;
    VoiceMailingsRepository& repository = container.read(voiceMailingsRepositoryProvider);
    auto finding = findSentVoiceMailing(repository, write.shopId, *lookup);
    const ApiResult<std::optional<qint64>> found = co_await std::move(finding);
    // A failed search is no evidence either. notMade is returned only when the search succeeded
    // and came back empty, which is why the failure has to be tested before the data.
    if (found.isFailure()) co_return WriteState::unsettled;
    if (!found.data()) co_return WriteState::notMade;
    refreshVoiceMailings(container);
    co_return WriteState::found;
}

// --- Speech settings --------------------------------------------------------------------------

bool VoiceSpeechSettingsState::isDirty() const { return draft.toJson().dump() != saved.toJson().dump(); }

const NotifierProvider<VoiceSpeechSettingsController> voiceSpeechSettingsProvider(AutoDispose);

VoiceSpeechSettingsState VoiceSpeechSettingsController::build(Ref ref) {
    // The value is not used; the watch is there so that a change of shop runs build() again, and
    // with it a new load.
    ref.watch(selectedShopProvider.select(&selectedShopId));
    // The load runs once this build's state is in place.
    std::weak_ptr<state_detail::NotifierBase> self = weak_from_this();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self] {
            // The controller may be gone by the time the queued call runs. The weak pointer does
            // not keep it alive, and if the lock fails nothing is loaded.
            if (const auto alive = self.lock()) spawn(static_cast<VoiceSpeechSettingsController&>(*alive).load());
        },
        Qt::QueuedConnection);
    return {};
}

// Reads without watching, as it is called from load() and save() and not during a build. Ids of
// zero or below come back as empty, so the callers need only one test.
std::optional<qint64> VoiceSpeechSettingsController::shopId() const {
    const std::optional<qint64> id = selectedShopId(ref().read(selectedShopProvider));
    if (!id || *id <= 0) return std::nullopt;
    return id;
}

QCoro::Task<void> VoiceSpeechSettingsController::load() {
    const std::optional<qint64> shop = shopId();
    if (!shop) co_return;
    VoiceSpeechSettingsState loading = state();
    loading.isLoading = true;
    loading.errorMessage.reset();
    setState(std::move(loading));
    // Taken before the wait and tested after it: an answer that arrives once the guard has lapsed
    // is dropped and cannot overwrite a state it was not asked for.
    const StateGuard guard = this->guard();
    QCoro::Task<ApiResult<VoiceSpeechSettingsBundle>> asking =
        ref().read(voiceMailingsRepositoryProvider).getSpeechSettings(*shop);
    const ApiResult<VoiceSpeechSettingsBundle> answer = co_await std::move(asking);
    if (!guard.current()) co_return;
    // Starts from the state as it is now, not from the copy made before the wait, so fields that
    // this answer does not touch keep their later values.
    VoiceSpeechSettingsState next = state();
    next.isLoading = false;
    if (answer.isSuccess()) {
        next.options = answer.data().options;
        next.saved = answer.data().settings;
        // Draft and saved start out equal, so isDirty() is false right after a load. A failed load
        // leaves options, saved and draft untouched and sets only the message.
        next.draft = answer.data().settings;
    } else {
        next.errorMessage = answer.failure().message;
    }
    setState(std::move(next));
}

// The common path of the three setters: replaces one language's settings in the draft and clears
// the last error. The saved copy stays, which is what lets isDirty() notice the edit.
void VoiceSpeechSettingsController::changeLanguage(const QString& code, const VoiceLanguageSettings& settings) {
    VoiceSpeechSettingsState next = state();
    next.draft = next.draft.withLanguage(code, settings);
    next.errorMessage.reset();
    setState(std::move(next));
}

// An empty argument to copyWith means "keep", so removing a value needs its own flag. The last
// flag is always true here: a change of voice also drops the role. With no voice given, voice and
// role are cleared and the speed stays.
void VoiceSpeechSettingsController::setVoice(const QString& code, std::optional<QString> voice) {
    const bool clear = !voice;
    changeLanguage(code, state().draft.forLanguage(code).copyWith(std::move(voice), std::nullopt, std::nullopt, clear,
                                                                  false, true));
}

// A speed of 1.2 is passed on with its flag false; an empty speed sets the flag and removes the
// stored one. Voice and role are kept in both cases.
void VoiceSpeechSettingsController::setSpeed(const QString& code, std::optional<double> speed) {
    const bool clear = !speed;
    changeLanguage(code, state().draft.forLanguage(code).copyWith(std::nullopt, speed, std::nullopt, false, clear));
}

void VoiceSpeechSettingsController::setRole(const QString& code, std::optional<QString> role) {
    const bool clear = !role;
    changeLanguage(code, state().draft.forLanguage(code).copyWith(std::nullopt, std::nullopt, std::move(role), false,
                                                                  false, clear));
}

// Works locally: the draft becomes the saved copy again and no request is made.
void VoiceSpeechSettingsController::discardChanges() {
    VoiceSpeechSettingsState next = state();
    next.draft = next.saved;
    next.errorMessage.reset();
    setState(std::move(next));
}

// Only the draft goes back to defaults. The saved copy is kept, so discardChanges() can still undo
// this, and the service hears of it only through save().
void VoiceSpeechSettingsController::resetAll() {
    VoiceSpeechSettingsState next = state();
    next.draft = VoiceSpeechSettings();
    next.errorMessage.reset();
    setState(std::move(next));
}

// True only when the service accepted the draft and this state is still the current one.
QCoro::Task<bool> VoiceSpeechSettingsController::save() {
    const std::optional<qint64> shop = shopId();
    if (!shop) co_return false;
    VoiceSpeechSettingsState saving = state();
    saving.isSaving = true;
    saving.errorMessage.reset();
    // Copied and not moved, because saving.draft is still needed for the request below.
    setState(saving);
    const StateGuard guard = this->guard();
    QCoro::Task<ApiResult<VoiceSpeechSettings>> asking =
        ref().read(voiceMailingsRepositoryProvider).updateSpeechSettings(saving.draft, *shop);
    const ApiResult<VoiceSpeechSettings> answer = co_await std::move(asking);
    // False here does not mean that the service refused: the answer is dropped unread because the
    // state it belonged to has been replaced.
    if (!guard.current()) co_return false;
    VoiceSpeechSettingsState next = state();
    next.isSaving = false;
    if (answer.isFailure()) {
        // The draft stays as it was, so the user can save again without redoing the edits.
        next.errorMessage = answer.failure().message;
        setState(std::move(next));
        co_return false;
    }
    // Both copies take what the service answered, not what was sent, so any value it adjusted is
    // shown and isDirty() becomes false.
    next.saved = answer.data();
    next.draft = answer.data();
    setState(std::move(next));
    co_return true;
}

}  // namespace mailings

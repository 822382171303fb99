#pragma once
// The state of voice mailings: statistics, pages of mailings and of single calls, one mailing
// with its calls, the shop's templates (its own first), and the speech settings being edited;
// and what a screen reloads after a write.
#include "core/network/settled_write.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "core/storage/unsettled_writes.h"
#include "features/voice_mailings/data/voice_mailings_repository.h"

#include <QtCore/QHashFunctions>

#include <functional>
#include <optional>

class ProviderContainer;

namespace mailings {

extern const ServiceProvider<VoiceMailingsRepository> voiceMailingsRepositoryProvider;

// The selected shop's; all zero without one.
extern const FutureProvider<VoiceMailingStatistics> voiceStatisticsProvider;

struct VoiceMailingsPageKey {
    int page = 1;
    qint64 shopId = 0;
    bool operator==(const VoiceMailingsPageKey&) const = default;
};
inline size_t qHash(const VoiceMailingsPageKey& k, size_t seed = 0) { return qHashMulti(seed, k.page, k.shopId); }
extern const FutureProviderFamily<MailingPage<VoiceMailing>, VoiceMailingsPageKey> voiceMailingsPageProvider;

struct VoiceHistoryPageKey {
    int page = 1;
    qint64 shopId = 0;
    std::optional<QString> status;
    bool operator==(const VoiceHistoryPageKey&) const = default;
};
inline size_t qHash(const VoiceHistoryPageKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.page, k.shopId, k.status.has_value(), k.status.value_or(QString()));
}
extern const FutureProviderFamily<MailingPage<VoiceCall>, VoiceHistoryPageKey> voiceHistoryPageProvider;

struct VoiceMailingDetailKey {
    qint64 mailingId = 0;
    qint64 shopId = 0;
    bool operator==(const VoiceMailingDetailKey&) const = default;
};
inline size_t qHash(const VoiceMailingDetailKey& k, size_t seed = 0) { return qHashMulti(seed, k.mailingId, k.shopId); }
extern const FutureProviderFamily<VoiceMailingDetail, VoiceMailingDetailKey> voiceMailingDetailProvider;

// Keyed by shop: the shop's own templates, then the system ones, each group in the service's order.
extern const FutureProviderFamily<QList<VoiceTemplate>, qint64> voiceTemplatesProvider;

// After a send, a cancel or the page's refresh: statistics, every page of mailings and every
// page of single calls. Details and templates are reloaded by their own writers.
void refreshVoiceMailings(ProviderContainer& container);

// Calls are paid for: a mailing is sent once, and a lost answer is settled by finding it among
// the shop's latest mailings (MailingLookup), never by sending again. Done or found: the lists
// reload, the value is the mailing's id. Unsettled: kept under voiceMailingFamily, titled title,
// for the mailings page's band. onSettling is called when the check starts.
inline const QString voiceMailingFamily = QStringLiteral("voice_mailing");
QCoro::Task<SettledWrite<qint64>> sendVoiceMailing(ProviderContainer& container, BatchVoiceMailingPayload payload,
                                                   qint64 shopId, QString title = QString(),
                                                   std::function<void()> onSettling = nullptr);
// The band's check of a kept mailing: found, notMade, or unsettled while the service cannot say.
QCoro::Task<WriteState> checkUnsettledVoiceMailing(ProviderContainer& container, UnsettledWrite write);

// --- Speech settings being edited -------------------------------------------------------------

struct VoiceSpeechSettingsState {
    bool isLoading = true;
    bool isSaving = false;
    VoiceSpeechOptions options;
    VoiceSpeechSettings saved;
    VoiceSpeechSettings draft;
    std::optional<QString> errorMessage;

    // The two as JSON text: order counts, and an entry with no field differs from none.
    bool isDirty() const;
    bool operator==(const VoiceSpeechSettingsState&) const = default;
};

class VoiceSpeechSettingsController : public Notifier<VoiceSpeechSettingsState> {
public:
    QCoro::Task<void> load();
    // An absent value clears the field; a new voice drops the intonation, which belongs to a voice.
    void setVoice(const QString& code, std::optional<QString> voice);
    void setSpeed(const QString& code, std::optional<double> speed);
    void setRole(const QString& code, std::optional<QString> role);
    void discardChanges();
    void resetAll();
    // True when the service stored the draft.
    QCoro::Task<bool> save();

protected:
    VoiceSpeechSettingsState build(Ref ref) override;

private:
    void changeLanguage(const QString& code, const VoiceLanguageSettings& settings);
    std::optional<qint64> shopId() const;
};

// Dropped when no page watches it, with any draft not saved.
extern const NotifierProvider<VoiceSpeechSettingsController> voiceSpeechSettingsProvider;

}  // namespace mailings

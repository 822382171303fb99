#pragma once
// Voice mailings as the service sends them (a mailing of calls, one call, a mailing with its
// calls, statistics, templates), the bodies it accepts, and the shop's speech settings with the
// choices the service offers for them.
#include "features/sms_mailings/sms_mailings_controller.h"
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <utility>

namespace mailings {

struct VoiceMailing {
    qint64 id = 0;
    std::optional<QString> templateType;
    std::optional<QString> templateName;
    std::optional<QString> status;
    std::optional<qint64> totalCalls;
    std::optional<qint64> completedCalls;
    std::optional<qint64> failedCalls;
    std::optional<QString> errorMessage;
    std::optional<QDateTime> scheduledAt;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> completedAt;
    std::optional<QDateTime> createdAt;
    std::optional<qint64> templateId;

    // "pending" or "processing".
    bool isCancellable() const;
    // The template's name, else its type, else "—".
    QString title() const;

    static VoiceMailing fromJson(const Json& o);
    bool operator==(const VoiceMailing&) const = default;
};

struct VoiceCall {
    qint64 id = 0;
    std::optional<QString> phoneNumber;
    std::optional<QString> text;
    std::optional<QString> audioUrl;
    std::optional<QString> status;
    std::optional<QString> errorMessage;
    std::optional<QString> errorCode;
    std::optional<QString> clientName;
    std::optional<QString> clientPhone;
    std::optional<QDateTime> scheduledAt;
    std::optional<QDateTime> calledAt;
    std::optional<QDateTime> answeredAt;
    std::optional<QDateTime> endedAt;
    std::optional<qint64> clientId;

    // "scheduled" or "processing" (a call waits as "scheduled", a mailing as "pending").
    bool isCancellable() const;

    static VoiceCall fromJson(const Json& o);
    bool operator==(const VoiceCall&) const = default;
};

struct VoiceMailingDetail {
    VoiceMailing mailing;
    QList<VoiceCall> calls;

    // "voice_call_action", else "voice_mailing", else the body; a "voice_calls" that is there
    // but no list throws.
    static VoiceMailingDetail fromJson(const Json& body);
    bool operator==(const VoiceMailingDetail&) const = default;
};

struct VoiceMailingStatistics {
    qint64 total = 0;
    qint64 scheduled = 0;
    qint64 completed = 0;
    qint64 failed = 0;
    qint64 totalDuration = 0;

    // Only the "statistics" object counts: totals at the top level are not statistics.
    static VoiceMailingStatistics fromAnswer(const Json& body);
    bool operator==(const VoiceMailingStatistics&) const = default;
};

struct VoiceTemplate {
    qint64 id = 0;
    QString name;
    std::optional<QString> type;
    std::optional<QString> titleUz;
    std::optional<QString> titleRu;
    std::optional<QString> titleEn;
    std::optional<QString> contentUz;
    std::optional<QString> contentRu;
    std::optional<QString> contentEn;
    bool isActive = false;  // a template that does not say is off
    bool isSystem = false;
    std::optional<QString> voiceId;

    // The first title of the language's order that is there and not empty (blanks count), else
    // the name.
    QString displayTitle(QStringView languageCode) const;
    // Only a missing content passes on to the next language; an empty one is returned.
    std::optional<QString> contentFor(QStringView languageCode) const;

    static VoiceTemplate fromJson(const Json& o);
    bool operator==(const VoiceTemplate&) const = default;
};

struct BatchVoiceMailingPayload {
    qint64 templateId = 0;
    QList<qint64> clientIds;
    std::optional<QDateTime> scheduledAt;

    // "template_id", "client_ids", "scheduled_at" (UTC, with milliseconds and "Z") when set.
    Json toJson() const;
};

struct VoiceTemplateUpsertPayload {
    QString name;
    std::optional<QString> type;
    std::optional<QString> titleUz;
    std::optional<QString> titleRu;
    std::optional<QString> titleEn;
    std::optional<QString> contentUz;
    std::optional<QString> contentRu;
    std::optional<QString> contentEn;
    bool isActive = true;
    std::optional<QString> voiceId;

    // Every optional text that is there is sent, an empty one too.
    Json toJson() const;
    bool operator==(const VoiceTemplateUpsertPayload&) const = default;
};

// A send's answer: the id of "voice_call_action", else of "voice_call", else the top-level one;
// 0 without.
qint64 voiceSentMailingId(const Json& body);
// The "templates" list (none when missing; a value that is no list throws).
QList<VoiceTemplate> voiceTemplatesFromJson(const Json& body);
// A create or update answer: its "template" object, else the body.
VoiceTemplate voiceTemplateFromAnswer(const Json& body);

// --- Speech settings -------------------------------------------------------------------------

struct VoiceLanguageSettings {
    std::optional<QString> voice;
    std::optional<double> speed;
    std::optional<QString> role;  // the voice's intonation

    bool isEmpty() const { return !voice && !speed && !role; }
    VoiceLanguageSettings copyWith(std::optional<QString> voice, std::optional<double> speed,
                                   std::optional<QString> role, bool clearVoice = false, bool clearSpeed = false,
                                   bool clearRole = false) const;

    static VoiceLanguageSettings fromJson(const Json& o);
    Json toJson() const;
    bool operator==(const VoiceLanguageSettings&) const = default;
};

// By short language code ("uz", "ru", "en"), in the order the entries came.
class VoiceSpeechSettings {
public:
    using Entry = std::pair<QString, VoiceLanguageSettings>;

    VoiceSpeechSettings() = default;
    explicit VoiceSpeechSettings(QList<Entry> entries) : entries_(std::move(entries)) {}

    const QList<Entry>& entries() const { return entries_; }
    bool isEmpty() const { return entries_.isEmpty(); }
    VoiceLanguageSettings forLanguage(QStringView code) const;
    // A language left with no field is removed; a new one goes to the end, a known one keeps
    // its place.
    VoiceSpeechSettings withLanguage(const QString& code, const VoiceLanguageSettings& settings) const;

    // The object members that are objects; others are skipped.
    static VoiceSpeechSettings fromJson(const Json& o);
    // Null when empty.
    Json toJson() const;
    bool operator==(const VoiceSpeechSettings&) const = default;

private:
    QList<Entry> entries_;
};

struct VoiceOption {
    QString id;
    QStringList roles;
    bool operator==(const VoiceOption&) const = default;
};

struct VoiceLanguageOptions {
    QString key;  // "uz-UZ"
    std::optional<QString> defaultVoice;
    QList<VoiceOption> voices;

    // The part of the key before "-".
    QString shortCode() const;
    std::optional<VoiceOption> voiceById(const std::optional<QString>& id) const;

    // "voices" or "roles" that are there but no list throw.
    static VoiceLanguageOptions fromJson(QString key, const Json& o);
    bool operator==(const VoiceLanguageOptions&) const = default;
};

struct VoiceSpeedRange {
    double min = 0.1;
    double max = 3.0;
    double defaultSpeed = 1.0;
    double step = 0.1;

    // (max - min) / step rounded half away from zero, within 1..100.
    int divisions() const;
    // The range itself, or the default one where it makes no slider (a step of 0 or below, a
    // minimum above the maximum, a value that is not finite).
    VoiceSpeedRange usable() const;

    static VoiceSpeedRange fromJson(const Json& o);
    bool operator==(const VoiceSpeedRange&) const = default;
};

struct VoiceSpeechOptions {
    QList<VoiceLanguageOptions> languages;
    VoiceSpeedRange speed;

    // "uz-UZ", "ru-RU", "en-US" that are offered, in that order.
    QList<VoiceLanguageOptions> supportedLanguages() const;

    static VoiceSpeechOptions fromJson(const Json& o);
    bool operator==(const VoiceSpeechOptions&) const = default;
};

struct VoiceSpeechSettingsBundle {
    VoiceSpeechSettings settings;
    VoiceSpeechOptions options;

    static VoiceSpeechSettingsBundle fromJson(const Json& body);
    bool operator==(const VoiceSpeechSettingsBundle&) const = default;
};

}  // namespace mailings

#pragma once
// The yes/no questions a signed-out visitor sees once per device before signing up. They come
// from the service, are cached on the device for a day, and fall back to a built-in set, so the
// visitor never sees an error.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

class ApiClient;
class Clock;
class DevicePrefs;

struct PreAuthQuizQuestion {
    QString slug;
    QString emoji;
    QString titleUz;
    std::optional<QString> titleRu;
    std::optional<QString> titleEn;
    QString painLabelUz;
    std::optional<QString> painLabelRu;
    std::optional<QString> painLabelEn;

    // Each key holds text, null or nothing; any other value throws ParseError.
    static PreAuthQuizQuestion fromJson(const Json& object);
    // All eight keys, null for an absent optional one.
    Json toJson() const;

    // "ru"/"en": that text unless it is absent or blank after trimming, then the Uzbek one.
    QString titleFor(QStringView lang) const;
    QString painLabelFor(QStringView lang) const;

    bool operator==(const PreAuthQuizQuestion&) const = default;
};

using PreAuthQuizQuestions = QList<PreAuthQuizQuestion>;

// The reply of "pre-auth-quiz": a non-object body is an empty list; "data" must be a list or
// absent (else ParseError); items that are not objects are skipped.
PreAuthQuizQuestions preAuthQuestionsFromJson(const Json& body);
PreAuthQuizQuestions builtInPreAuthQuestions();

// A failure as one readable line for the debug log.
QString failureText(const ApiFailure& failure);

class PreAuthQuizRepository {
public:
    PreAuthQuizRepository(ApiClient& api, DevicePrefs& prefs, Clock& clock) : api_(api), prefs_(prefs), clock_(clock) {}

    // Never empty and never failing: a fresh cache, the service, a stale cache, the built-in set.
    QCoro::Task<PreAuthQuizQuestions> getQuestions();
    QCoro::Task<bool> hasBeenSeen();
    QCoro::Task<void> markSeen();

private:
    std::optional<PreAuthQuizQuestions> readCache() const;

    ApiClient& api_;
    DevicePrefs& prefs_;
    Clock& clock_;
};

extern const ServiceProvider<PreAuthQuizRepository> preAuthQuizRepositoryProvider;

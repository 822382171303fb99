/*
 * Loads the quiz content and posts the answers. Loading goes from a fresh cache to the service
 * and, when that gives nothing usable, to the stale cache or empty content, so a failed request is
 * logged and not reported to the caller. Saving does hand its failure back.
 */
#include "features/onboarding/data/onboarding_quiz_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/state/container.h"
#include "core/time/clock.h"
#include "features/onboarding/data/pre_auth_quiz.h"
#include "features/onboarding/device_prefs.h"

#include <QtCore/QDebug>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

std::optional<OnboardingQuizContent> OnboardingQuizRepository::readCache() const {
    const std::optional<QString> text = prefs_.readText(QString::fromLatin1(DevicePrefs::onboardingQuizContentKey));
    if (!text || text->isEmpty()) return std::nullopt;
    try {
        const Json body = Json::parse(text->toStdString());
        if (!body.is_object()) return std::nullopt;
        return OnboardingQuizContent::fromJson(body);
    } catch (const std::exception&) {
        // An unreadable cache counts as no cache, so loadContent goes on to ask the service and
        // can overwrite it.
        return std::nullopt;
    }
}

QCoro::Task<OnboardingQuizContent> OnboardingQuizRepository::loadContent() {
    co_await prefs_.open();
    // Read before the age check because a stale copy is still the fallback when the request fails
    // or comes back empty.
    const std::optional<OnboardingQuizContent> cached = readCache();
    if (cached && prefs_.isCacheFresh(QString::fromLatin1(DevicePrefs::onboardingQuizContentTsKey), clock_.nowMs()))
        co_return OnboardingQuizContent(*cached);

    auto request = [](RequestClient& c) { return c.get(u"api/mobile/onboarding/quiz/content"_s); };
    ApiResult<OnboardingQuizContent> r = co_await api_.call(request, &OnboardingQuizContent::fromJson);
    // A success without questions is not stored, so it cannot replace a cached copy that has some.
    if (r.isSuccess() && !r.data().isEmpty()) {
        const QString text = QString::fromStdString(r.data().toJson().dump());
        co_await prefs_.writeText(QString::fromLatin1(DevicePrefs::onboardingQuizContentKey), text);
        // Written after the text: in the other order, a stop between the two writes would leave
        // the old text marked as fresh.
        co_await prefs_.writeInt(QString::fromLatin1(DevicePrefs::onboardingQuizContentTsKey), clock_.nowMs());
        co_return r.takeData();
    }
    if (r.isFailure()) qDebug().noquote() << u"onboarding quiz content failure: "_s + failureText(r.failure());
    if (cached) co_return OnboardingQuizContent(*cached);
    co_return OnboardingQuizContent{};
}

QCoro::Task<ApiResult<Unit>> OnboardingQuizRepository::saveQuizAnswers(OnboardingQuizRequest answers) {
    const Json body = answers.toJson();
    QCoro::Task<HttpResponse> sending = api_.client().post(u"api/mobile/onboarding/quiz"_s, body);
    const HttpResponse response = co_await std::move(sending);
    // The answer's body is not read: a 2xx that does not decode is still a success.
    if (response.isSuccess()) co_return Unit{};
    co_return apidetail::requestFailure(response);
}

const ServiceProvider<OnboardingQuizRepository> onboardingQuizRepositoryProvider([](Ref ref) {
    return std::make_unique<OnboardingQuizRepository>(ref.read(apiClientProvider), ref.read(devicePrefsProvider),
                                                      ref.read(clockProvider));
});

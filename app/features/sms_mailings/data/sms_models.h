#pragma once
// SMS mailings as the service sends them (a mailing, one SMS of it, a mailing with its SMS,
// statistics, templates and their placeholders) and the bodies it accepts.
#include "features/mailings_common/data/mailing_common.h"
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace mailings {

struct SmsMailing {
    qint64 id = 0;
    std::optional<QString> templateType;
    std::optional<QString> titleUz;
    std::optional<QString> titleRu;
    std::optional<QString> status;
    std::optional<qint64> totalSms;
    std::optional<qint64> completedSms;
    std::optional<qint64> failedSms;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> scheduledAt;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> completedAt;
    std::optional<QString> errorMessage;
    std::optional<qint64> templateId;

    // "pending" or "processing".
    bool isCancellable() const;
    // Russian first for a code starting with "ru", else Uzbek first; the template type when
    // neither is there (untrimmed).
    std::optional<QString> titleFor(QStringView languageCode) const;

    static SmsMailing fromJson(const Json& o);
    bool operator==(const SmsMailing&) const = default;
};

struct SmsMailingJob {
    std::optional<QString> status;
    std::optional<QString> phoneNumber;
    std::optional<QString> text;
    std::optional<QDateTime> scheduledAt;
    std::optional<QDateTime> sentAt;
    std::optional<QDateTime> deliveredAt;
    std::optional<QDateTime> failedAt;
    std::optional<QString> errorMessage;
    std::optional<QString> errorCode;  // a numeric code as its text
    std::optional<QString> templateType;
    std::optional<QString> titleUz;
    std::optional<QString> titleRu;
    std::optional<QString> titleEn;
    std::optional<QString> clientName;
    std::optional<QString> clientPhone;
    std::optional<qint64> clientId;

    std::optional<QString> templateTitleFor(QStringView languageCode) const;

    static SmsMailingJob fromJson(const Json& o);
    bool operator==(const SmsMailingJob&) const = default;
};

struct SmsMailingDetail {
    SmsMailing smsMailing;
    QList<SmsMailingJob> jobs;

    // A "sms_jobs" that is there but no list throws.
    static SmsMailingDetail fromJson(const Json& body);
    bool operator==(const SmsMailingDetail&) const = default;
};

struct SmsMailingStatistics {
    qint64 total = 0;
    qint64 delivered = 0;
    qint64 scheduled = 0;
    qint64 failed = 0;

    static SmsMailingStatistics fromJson(const Json& o);
    // The "statistics" object, else the whole body.
    static SmsMailingStatistics fromAnswer(const Json& body);
    bool operator==(const SmsMailingStatistics&) const = default;
};

struct SmsTemplate {
    qint64 id = 0;
    QString type;
    std::optional<QString> name;
    std::optional<QString> titleUz;
    std::optional<QString> titleRu;
    std::optional<QString> titleEn;
    std::optional<QString> contentUz;
    std::optional<QString> contentRu;
    std::optional<QString> contentEn;
    std::optional<QString> status;  // moderation: "queued", "ready", ...
    bool isActive = true;
    bool isCustom = false;

    // The title of the language (then the others), else the name, else the type.
    QString displayTitle(QStringView languageCode) const;
    std::optional<QString> contentFor(QStringView languageCode) const;
    // Active and "ready".
    bool isSendable() const;

    static SmsTemplate fromJson(const Json& o);
    bool operator==(const SmsTemplate&) const = default;
};

struct SmsTemplateVariable {
    QString variable;
    bool isRequired = false;
    std::optional<QString> descriptionUz;
    std::optional<QString> descriptionRu;

    // The description of the language, else the other's (even an empty one), else the variable.
    QString describe(QStringView languageCode) const;

    static SmsTemplateVariable fromJson(const Json& o);
    bool operator==(const SmsTemplateVariable&) const = default;
};

struct BatchMailingPayload {
    qint64 templateId = 0;
    QList<qint64> clientIds;
    std::optional<QDateTime> scheduledAt;
    // An object; sent only when not empty.
    std::shared_ptr<const Json> variables;

    // {"currency_id": id} as the variables.
    void setCurrencyId(qint64 currencyId);
    // "template_id", "client_ids", "scheduled_at" (UTC, with milliseconds and "Z"), "variables".
    Json toJson() const;
};

struct SmsTemplateUpsertPayload {
    QString name;
    QString type;
    QString contentUz;
    std::optional<QString> contentRu;
    std::optional<QString> contentEn;
    bool isForMailing = false;
    bool requiresDebtSelection = false;
    bool requiresDaysInput = false;

    Json toJson() const;
    bool operator==(const SmsTemplateUpsertPayload&) const = default;
};

// ISO 8601 in UTC with milliseconds and a final "Z".
QString smsMailingTimeText(const QDateTime& at);

// A send's answer: "sms_mailing"."id", else "data"."id" when not null, else "id"; none without.
std::optional<qint64> smsMailingIdOf(const Json& body);
// A template list: "data", else "templates" of an object, else the body itself; none when
// missing; a value that is no list throws.
QList<SmsTemplate> smsTemplatesFromJson(const Json& body);
// The "data" object of a create or update answer; throws without one.
SmsTemplate smsTemplateFromAnswer(const Json& body);
// The "data" of an object (else the body) as a list of placeholders.
QList<SmsTemplateVariable> smsTemplateVariablesFromJson(const Json& body);

}  // namespace mailings

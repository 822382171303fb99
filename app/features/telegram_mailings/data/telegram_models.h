#pragma once
// Telegram mailings as the service sends them: a mailing (a batch of messages to many clients),
// the template it came from, the shop's message templates, the clients connected to the client
// bot and an invitation SMS to that bot; and the order in which templates are offered.
#include "features/sms_mailings/sms_mailings_controller.h"
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace mailings {

struct TelegramTemplateRef {
    QString titleUz;
    std::optional<QString> titleRu;

    static TelegramTemplateRef fromJson(const Json& o);
    bool operator==(const TelegramTemplateRef&) const = default;
};

struct TelegramMailing {
    qint64 id = 0;
    QString status = QStringLiteral("pending");
    qint64 totalMessages = 0;
    qint64 completedMessages = 0;
    qint64 failedMessages = 0;
    double progressPercentage = 0;  // 0…100 as sent
    std::optional<QString> templateType;
    std::optional<TelegramTemplateRef> templateRef;
    std::optional<QDateTime> scheduledAt;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> completedAt;
    std::optional<QString> errorMessage;
    std::optional<QDateTime> createdAt;

    // "pending", "processing" or "scheduled".
    bool isCancellable() const;
    // The template's title in the language (Russian for "ru" when it has one, else Uzbek), else
    // the template type, else "Custom".
    QString titleFor(QStringView locale) const;

    static TelegramMailing fromJson(const Json& o);
    // The mailing a detail answer holds: its "telegram_mailing" object, else the answer itself.
    static TelegramMailing fromDetailJson(const Json& data);
    bool operator==(const TelegramMailing&) const = default;
};

struct TelegramTemplateModel {
    qint64 id = 0;
    QString type;
    QString titleUz;
    std::optional<QString> titleRu;
    QString contentUz;
    std::optional<QString> contentRu;

    // Russian for "ru" when it is there and not empty, else Uzbek.
    QString contentForLocale(QStringView locale) const;
    // What a template chip reads, by the same rule.
    QString chipTitle(QStringView locale) const;

    static TelegramTemplateModel fromJson(const Json& o);
    bool operator==(const TelegramTemplateModel&) const = default;
};

struct EligibleClient {
    qint64 id = 0;
    QString name;
    std::optional<QString> phoneNumber;

    static EligibleClient fromJson(const Json& o);
    bool operator==(const EligibleClient&) const = default;
};

struct TelegramInvite {
    QString smsBody;
    QString recipientPhone;

    static TelegramInvite fromJson(const Json& o);
    bool operator==(const TelegramInvite&) const = default;
};

// The four known types first ("current_balance", "repayment_created", "debt_created",
// "pay_debt_now"), then the rest in the service's order; equal types keep their order.
QList<TelegramTemplateModel> sortTelegramTemplates(QList<TelegramTemplateModel> templates);

}  // namespace mailings

/*
 * Turns the service's JSON into mailing, template, client and invitation values, and picks the
 * texts and the order in which they are shown. Reading is lenient: a missing field gives a default
 * or an empty optional instead of failing the whole object. Titles and contents fall back from
 * Russian to Uzbek, where an empty Russian text counts as missing.
 */
#include "features/telegram_mailings/data/telegram_models.h"

#include <algorithm>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace mailings {
namespace {
// Gives a shared null for a missing key or a value that is no object, so callers can test the
// result without checking first. Otherwise the reference points into the object passed in and is
// valid only as long as that lives.
const Json& tgField(const Json& o, const char* key) {
    static const Json none;
    if (!o.is_object()) return none;
    const auto it = o.find(key);
    return it == o.end() ? none : *it;
}
QString tgText(const Json& o, const char* key) { return textField(o, key).value_or(QString()); }
bool tgHas(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// The place of a known type in the offered order, or -1 for the others. A type added here also
// moves from the unsorted tail into the sorted head of the list.
int tgTypeRank(const QString& type) {
    if (type == u"current_balance") return 0;
    if (type == u"repayment_created") return 1;
    if (type == u"debt_created") return 2;
    if (type == u"pay_debt_now") return 3;
    return -1;
}
}  // namespace

TelegramTemplateRef TelegramTemplateRef::fromJson(const Json& o) {
    return {tgText(o, "title_uz"), textField(o, "title_ru")};
}

bool TelegramMailing::isCancellable() const {
    return status == u"pending" || status == u"processing" || status == u"scheduled";
}

// Falls through step by step: an empty Uzbek title with the type "pay_debt_now" shows
// "pay_debt_now", and with no type either it shows "Custom".
QString TelegramMailing::titleFor(QStringView locale) const {
    if (templateRef) {
        if (locale == u"ru" && tgHas(templateRef->titleRu)) return *templateRef->titleRu;
        if (!templateRef->titleUz.isEmpty()) return templateRef->titleUz;
    }
    if (templateType) return *templateType;
    return u"Custom"_s;
}

TelegramMailing TelegramMailing::fromJson(const Json& o) {
    TelegramMailing m;
    m.id = intField(o, "id").value_or(0);
    // Assigned only when the service sent a status, so the default "pending" stays otherwise, and
    // such a mailing counts as cancellable.
    if (const std::optional<QString> status = textField(o, "status")) m.status = *status;
    m.totalMessages = intField(o, "total_messages").value_or(0);
    m.completedMessages = intField(o, "completed_messages").value_or(0);
    m.failedMessages = intField(o, "failed_messages").value_or(0);
    m.progressPercentage = numberField(o, "progress_percentage");
    m.templateType = textField(o, "template_type");
    // A "template" of another kind, such as a string or null, leaves the reference empty, and the
    // title then comes from the type.
    if (const Json& ref = tgField(o, "template"); ref.is_object()) m.templateRef = TelegramTemplateRef::fromJson(ref);
    m.scheduledAt = dateField(o, "scheduled_at");
    m.startedAt = dateField(o, "started_at");
    m.completedAt = dateField(o, "completed_at");
    m.errorMessage = textField(o, "error_message");
    m.createdAt = dateField(o, "created_at");
    return m;
}

QString TelegramTemplateModel::contentForLocale(QStringView locale) const {
    return locale == u"ru" && tgHas(contentRu) ? *contentRu : contentUz;
}

QString TelegramTemplateModel::chipTitle(QStringView locale) const {
    return locale == u"ru" && tgHas(titleRu) ? *titleRu : titleUz;
}

TelegramTemplateModel TelegramTemplateModel::fromJson(const Json& o) {
    TelegramTemplateModel t;
    t.id = intField(o, "id").value_or(0);
    t.type = tgText(o, "type");
    t.titleUz = tgText(o, "title_uz");
    t.titleRu = textField(o, "title_ru");
    t.contentUz = tgText(o, "content_uz");
    t.contentRu = textField(o, "content_ru");
    return t;
}

EligibleClient EligibleClient::fromJson(const Json& o) {
    return {intField(o, "id").value_or(0), tgText(o, "name"), textField(o, "phone_number")};
}

TelegramInvite TelegramInvite::fromJson(const Json& o) { return {tgText(o, "sms_body"), tgText(o, "recipient_phone")}; }

QList<TelegramTemplateModel> sortTelegramTemplates(QList<TelegramTemplateModel> templates) {
    QList<TelegramTemplateModel> known;
    QList<TelegramTemplateModel> rest;
    // The list was taken by value, so its elements can be moved out. One pass in order keeps the
    // service's order inside both halves.
    for (TelegramTemplateModel& t : templates) (tgTypeRank(t.type) >= 0 ? known : rest).append(std::move(t));
    // The sort must be stable: two templates of "debt_created" share rank 2 and would otherwise be
    // free to swap.
    std::stable_sort(known.begin(), known.end(), [](const TelegramTemplateModel& a, const TelegramTemplateModel& b) {
        return tgTypeRank(a.type) < tgTypeRank(b.type);
    });
    return known + rest;
}

// The wrapper is used only when it is an object itself. For {"telegram_mailing":null,"id":8} the
// outer object is read and gives id 8.
TelegramMailing TelegramMailing::fromDetailJson(const Json& data) {
    if (data.is_object()) {
        const auto it = data.find("telegram_mailing");
        if (it != data.end() && it->is_object()) return fromJson(*it);
    }
    return fromJson(data);
}

}  // namespace mailings

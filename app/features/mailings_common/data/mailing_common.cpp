/*
 * Turns the service's loosely typed JSON into plain mailing values and answers questions about
 * them. The field readers go through mailingFieldOf, which yields a JSON null for a missing key or
 * a value that is no object, so nested lookups chain without checks and the default is chosen at
 * the end with value_or. The fromJson functions are built from these readers. MailingLookup also
 * goes the other way: toSent writes the text that fromSent reads back, so their keys and date
 * format must change together.
 */
#include "features/mailings_common/data/mailing_common.h"

#include "core/network/parse_date.h"
#include "core/network/parse_error.h"
#include "shared/models/json_read.h"

#include <QtCore/QStringList>

#include <algorithm>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace mailings {

namespace {
// The result refers into object, or to one shared null when there is nothing to find. It lives no
// longer than the object passed in, so a caller must not keep the result of a lookup in a
// temporary.
const Json& mailingFieldOf(const Json& object, std::string_view key) {
    static const Json absent;
    if (!object.is_object()) return absent;
    const auto it = object.find(std::string(key));
    return it == object.end() ? absent : *it;
}

// An amount that cannot be read stays in the list as 0 instead of being dropped. The currency then
// still counts as present, which keeps the list from being empty and so turns off the
// single-balance fallback in MailingClient.
MailingBalances mailingBalancesOf(const Json& value) {
    MailingBalances out;
    if (!value.is_object()) return out;
    for (const auto& [currency, amount] : value.items())
        out.append({QString::fromStdString(currency), lenientNumber(amount)});
    return out;
}
}  // namespace

std::optional<qint64> asInt(const Json& value) { return jsonread::toIntLiteralText(value); }

Json asMap(const Json& value) { return value.is_object() ? value : Json::object(); }

std::optional<QDateTime> asDate(const Json& value) {
    // A number is turned away before parsing, so a numeric timestamp gives nothing.
    if (!value.is_string()) return std::nullopt;
    return parseDate(value);
}

double lenientNumber(const Json& value) { return jsonread::toDouble(value).value_or(0); }

bool lenientFlag(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() == 1;
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        return text == "1" || text == "true";
    }
    return false;
}

std::optional<QString> lenientText(const Json& value) { return jsonread::toText(value); }

std::optional<qint64> intField(const Json& object, std::string_view key) { return asInt(mailingFieldOf(object, key)); }
std::optional<QDateTime> dateField(const Json& object, std::string_view key) {
    return asDate(mailingFieldOf(object, key));
}
std::optional<QString> textField(const Json& object, std::string_view key) {
    return lenientText(mailingFieldOf(object, key));
}
double numberField(const Json& object, std::string_view key) { return lenientNumber(mailingFieldOf(object, key)); }

QString failureText(const ApiFailure& failure) {
    if (failure.raw) {
        const Json& client = mailingFieldOf(mailingFieldOf(*failure.raw, "errors"), "client");
        if (client.is_array() && !client.empty()) {
            QStringList parts;
            // An entry with no plain text, such as an object, is shown as its raw JSON: "A" and
            // {"x":1} come out as A, {"x":1}. An empty list never gets here and leaves the
            // failure's own message.
            for (const Json& item : client) parts << lenientText(item).value_or(QString::fromStdString(item.dump()));
            return parts.join(u", "_s);
        }
    }
    return failure.message;
}

QList<const Json*> mailingPageEntries(const Json& body, std::string_view listKey) {
    const Json& list = mailingFieldOf(body, listKey);
    // Null has to pass, because it is also what a missing key gives. An explicit null is therefore
    // an empty page too.
    if (!list.is_null() && !list.is_array()) throw ParseError("the page's list must be a list");
    return jsonread::objectElements(list);
}

qint64 mailingPageLastPage(const Json& body) {
    return intField(mailingFieldOf(body, "pagination"), "last_page").value_or(1);
}

// With smsCount 100, usedSms 30 and only newUsedSms set, to 45, the result is 100 - 45 = 55.
qint64 MailingQuota::remainingSms() const { return newSmsCount.value_or(smsCount) - newUsedSms.value_or(usedSms); }

std::optional<qint64> MailingQuota::remainingVoiceCalls() const {
    if (!voiceCallCount) return std::nullopt;
    return std::max<qint64>(0, *voiceCallCount - usedVoiceCalls);
}

MailingQuota MailingQuota::fromJson(const Json& status) {
    MailingQuota q;
    q.smsCount = intField(status, "sms_count").value_or(0);
    q.usedSms = intField(status, "used_sms").value_or(0);
    // These two stay optional so that remainingSms can tell a missing field from a 0. A sent 0
    // replaces the older field, a missing one does not.
    q.newSmsCount = intField(status, "new_sms_count");
    q.newUsedSms = intField(status, "new_used_sms");
    q.walletBalance = numberField(mailingFieldOf(status, "owner"), "wallet_balance");
    q.voiceCallCount = intField(status, "voice_call_count");
    q.usedVoiceCalls = intField(status, "used_voice_calls").value_or(0);
    q.voiceRate = numberField(mailingFieldOf(status, "tariff"), "voice_rate");
    return q;
}

bool MailingClient::isDebtor() const {
    return std::any_of(inBalances.begin(), inBalances.end(), [](const auto& b) { return b.second < 0; });
}
bool MailingClient::isCreditor() const {
    return std::any_of(outBalances.begin(), outBalances.end(), [](const auto& b) { return b.second > 0; });
}
// The signs are opposite: a debt is negative in inBalances but positive in balance. An inBalances
// entry of 5 with a balance of 20 gives false, because the list is not empty and balance is not
// consulted.
bool MailingClient::isDebtorWithFallback() const { return isDebtor() || (inBalances.isEmpty() && balance > 0); }
bool MailingClient::isCreditorWithFallback() const { return isCreditor() || (outBalances.isEmpty() && balance < 0); }

MailingClient MailingClient::fromJson(const Json& o) {
    MailingClient c;
    c.id = intField(o, "id").value_or(0);
    c.name = textField(o, "name").value_or(QString());
    c.phoneNumber = textField(o, "phone_number");
    c.balance = numberField(o, "balance");
    c.inBalances = mailingBalancesOf(mailingFieldOf(o, "in_balances"));
    c.outBalances = mailingBalancesOf(mailingFieldOf(o, "out_balances"));
    return c;
}

MailingFolder MailingFolder::fromJson(const Json& o) {
    MailingFolder f;
    f.id = intField(o, "id").value_or(0);
    f.name = textField(o, "name");
    f.icon = textField(o, "icon");
    f.clientsCount = intField(o, "clients_count");
    return f;
}

bool ShopGatewayInfo::isMobsms() const {
    return reminderProvider == u"mobsms" && senderNumber && !senderNumber->isEmpty();
}

ShopGatewayInfo ShopGatewayInfo::fromJson(const Json& body) {
    const Json& data = mailingFieldOf(body, "data");
    // A "data" that is missing or no object leaves the fields to be read from the body itself.
    const Json& o = data.is_object() ? data : body;
    ShopGatewayInfo g;
    // Assigned only when present, so a missing provider keeps the struct's default.
    if (auto provider = textField(o, "reminder_provider")) g.reminderProvider = std::move(*provider);
    g.senderNumber = textField(o, "sender_number");
    return g;
}

QList<MailingClient> mailingClientsFromJson(const Json& body) {
    const Json* list = jsonread::field(body, {"data", "clients"});
    // No list at all means no clients, but a value of another shape throws, so the caller sees a
    // failure and not an empty choice of recipients.
    if (list && !list->is_array()) throw ParseError("the clients must be a list");
    QList<MailingClient> out;
    if (!list) return out;
    for (const Json* o : jsonread::objectElements(*list)) out.append(MailingClient::fromJson(*o));
    return out;
}

QList<MailingFolder> mailingFoldersFromJson(const Json& body) {
    QList<MailingFolder> out;
    for (const Json* o : jsonread::objectElements(mailingFieldOf(body, "data")))
        out.append(MailingFolder::fromJson(*o));
    return out;
}

bool mailingFlagAnswer(const Json& body, std::string_view key) {
    if (!body.is_object()) return true;
    const Json& flag = mailingFieldOf(body, key);
    // Stricter than lenientFlag: the number 1 and the text "true" both give false here.
    return flag.is_boolean() && flag.get<bool>();
}

bool MailingLookup::mayBe(qint64 id, const std::optional<qint64>& listedTemplateId,
                          const std::optional<QDateTime>& createdAt) const {
    // An entry without a creation time cannot be placed after the send, so it is ruled out. For a
    // send at 12:00:00 the slack lets in one created at 11:55:00 and rejects one from 11:54:59.
    if (seen.contains(id) || !createdAt || *createdAt < sentAt.addMSecs(-clockSlackMs)) return false;
    return !listedTemplateId || *listedTemplateId == templateId;
}

bool MailingLookup::sameRecipients(const QList<std::optional<qint64>>& named) const {
    QList<qint64> ids;
    for (const std::optional<qint64>& id : named)
        if (id) ids << *id;
    // With no id to compare, the count decides: three unnamed messages match any three recipients.
    if (ids.isEmpty()) return named.size() == clientIds.size();
    // Both sides are sorted as copies, since the order carries no meaning. 7, 5 matches 5, 7,
    // while 5, 5 does not match 5 because repeats count.
    QList<qint64> asked = clientIds;
    std::sort(ids.begin(), ids.end());
    std::sort(asked.begin(), asked.end());
    return ids == asked;
}

QByteArray MailingLookup::toSent() const {
    const auto list = [](const QList<qint64>& ids) {
        Json a = Json::array();
        for (const qint64 id : ids) a.push_back(id);
        return a;
    };
    // The time is written in UTC, so its text ends in "Z". Without that mark asDate would read it
    // back as local time and shift the send by the zone's offset.
    const Json o{{"template_id", templateId},
                 {"client_ids", list(clientIds)},
                 {"sent_at", sentAt.toUTC().toString(Qt::ISODateWithMs).toStdString()},
                 {"seen", list(seen)}};
    return QByteArray::fromStdString(o.dump());
}

std::optional<MailingLookup> MailingLookup::fromSent(const QByteArray& sent) {
    // The last argument turns off exceptions: broken text gives a discarded value, which is no
    // object and so ends in nothing on the next line.
    const Json o = Json::parse(sent.toStdString(), nullptr, false);
    if (!o.is_object()) return std::nullopt;
    const std::optional<qint64> templateId = intField(o, "template_id");
    const std::optional<QDateTime> sentAt = dateField(o, "sent_at");
    if (!templateId || !sentAt) return std::nullopt;
    MailingLookup lookup{*templateId, {}, *sentAt, {}};
    const auto list = [&o](const char* key, QList<qint64>& into) {
        const Json& ids = mailingFieldOf(o, key);
        if (!ids.is_array()) return;
        // Entries that are no whole number are skipped, and the rest of the list is still used.
        for (const Json& id : ids)
            if (const std::optional<qint64> v = asInt(id)) into << *v;
    };
    list("client_ids", lookup.clientIds);
    list("seen", lookup.seen);
    // Without recipients sameRecipients would have nothing to compare, so the whole record is
    // refused. An empty "seen" is fine: nothing was listed before the send.
    if (lookup.clientIds.isEmpty()) return std::nullopt;
    return lookup;
}

}  // namespace mailings

#pragma once
// What the SMS, voice and Telegram mailings read alike: lenient readers of the service's JSON,
// one page of a server list, the owner's credits, the clients offered as recipients, the shop's
// folders and SMS gateway.
#include "core/network/api_result.h"
#include "shared/models/json.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <string_view>
#include <utility>

namespace mailings {

// A number truncated toward zero, or a text that is a whole number ("7", not "7.0"); nothing
// for anything else (booleans included).
std::optional<qint64> asInt(const Json& value);
// A copy of an object; an empty object for anything else.
Json asMap(const Json& value);
// An ISO 8601 date or date-time ("T" or a blank between them); local time without "Z" or an
// offset; nothing for an empty or unreadable text.
std::optional<QDateTime> asDate(const Json& value);
// A number, or a text read as a decimal number; 0 for anything else.
double lenientNumber(const Json& value);
// True only for JSON true, the number 1, the text "1" and the text "true".
bool lenientFlag(const Json& value);
// A text as it is, a number as its decimal text, a flag as "true"/"false"; nothing for null,
// objects and lists.
std::optional<QString> lenientText(const Json& value);
// The fields above read from an object (nothing or the fallback when the key is missing).
std::optional<qint64> intField(const Json& object, std::string_view key);
std::optional<QDateTime> dateField(const Json& object, std::string_view key);
std::optional<QString> textField(const Json& object, std::string_view key);
double numberField(const Json& object, std::string_view key);

// What a client-scoped request's failure shows: the service's "errors"."client" texts joined
// with ", " when there are any, else the failure's message.
QString failureText(const ApiFailure& failure);

// The object entries under listKey (none when the key is missing; a value that is no list
// throws a parse error) and "pagination"."last_page" (1 when missing).
QList<const Json*> mailingPageEntries(const Json& body, std::string_view listKey);
qint64 mailingPageLastPage(const Json& body);

template <class T>
struct MailingPage {
    QList<T> items;
    qint64 lastPage = 1;

    template <class Reader>
    static MailingPage parse(const Json& body, std::string_view listKey, Reader reader) {
        MailingPage page;
        for (const Json* entry : mailingPageEntries(body, listKey)) page.items.append(reader(*entry));
        page.lastPage = mailingPageLastPage(body);
        return page;
    }
    bool operator==(const MailingPage&) const = default;
};

struct MailingQuota {
    qint64 smsCount = 0;
    qint64 usedSms = 0;
    std::optional<qint64> newSmsCount;
    std::optional<qint64> newUsedSms;
    double walletBalance = 0;
    std::optional<qint64> voiceCallCount;  // none: no limit
    qint64 usedVoiceCalls = 0;
    double voiceRate = 0;  // so'm per call

    // Each "new" field replaces its twin on its own; may be negative.
    qint64 remainingSms() const;
    // Never below 0; none without a limit.
    std::optional<qint64> remainingVoiceCalls() const;

    // From the owner's account status object.
    static MailingQuota fromJson(const Json& status);
    bool operator==(const MailingQuota&) const = default;
};

// Amounts by currency key, in the order the service sent them.
using MailingBalances = QList<std::pair<QString, double>>;

struct MailingClient {
    qint64 id = 0;
    QString name;
    std::optional<QString> phoneNumber;
    double balance = 0;
    MailingBalances inBalances;
    MailingBalances outBalances;

    // A per-currency incoming balance below 0.
    bool isDebtor() const;
    // A per-currency outgoing balance above 0.
    bool isCreditor() const;
    // The single balance speaks (above 0: a debtor) only when there are no incoming balances.
    bool isDebtorWithFallback() const;
    // The single balance speaks (below 0: a creditor) only when there are no outgoing balances.
    bool isCreditorWithFallback() const;

    static MailingClient fromJson(const Json& o);
    bool operator==(const MailingClient&) const = default;
};

struct MailingFolder {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> icon;
    std::optional<qint64> clientsCount;

    static MailingFolder fromJson(const Json& o);
    bool operator==(const MailingFolder&) const = default;
};

struct ShopGatewayInfo {
    QString reminderProvider = QStringLiteral("eskiz");
    std::optional<QString> senderNumber;

    // The shop's own phone sends its SMS: they use no credits.
    bool isMobsms() const;

    // The body, or its "data" object when it has one.
    static ShopGatewayInfo fromJson(const Json& body);
    bool operator==(const ShopGatewayInfo&) const = default;
};

// What tells a mailing a dialog sent among the shop's latest when its answer was lost: the
// template, the recipients, when it was sent (on the program's clock, so with some slack for the
// service's), and the mailings listed before the send (none of them can be it).
struct MailingLookup {
    static constexpr qint64 clockSlackMs = 5 * 60 * 1000;

    qint64 templateId = 0;
    QList<qint64> clientIds;
    QDateTime sentAt;
    QList<qint64> seen;

    // Whether a listed mailing may be it: made since the send, not seen before it, of the same
    // template when the list says which.
    bool mayBe(qint64 id, const std::optional<qint64>& listedTemplateId,
               const std::optional<QDateTime>& createdAt) const;
    // The listed mailings that may be it, in the list's order (newest first).
    template <class M>
    QList<qint64> candidates(const QList<M>& listed) const {
        QList<qint64> out;
        for (const M& m : listed)
            if (mayBe(m.id, m.templateId, m.createdAt)) out << m.id;
        return out;
    }
    // Its messages go to exactly these clients, by the clients they name (by count where they name
    // none).
    bool sameRecipients(const QList<std::optional<qint64>>& named) const;

    // What the store keeps of it; nothing when it does not read.
    QByteArray toSent() const;
    static std::optional<MailingLookup> fromSent(const QByteArray& sent);
    bool operator==(const MailingLookup&) const = default;
};

// The clients under "data", else "clients"; a value there that is no list throws.
QList<MailingClient> mailingClientsFromJson(const Json& body);
// The folders of a "data" list; none otherwise.
QList<MailingFolder> mailingFoldersFromJson(const Json& body);
// A body that is no object says yes; an object only with that key exactly JSON true.
bool mailingFlagAnswer(const Json& body, std::string_view key);

}  // namespace mailings

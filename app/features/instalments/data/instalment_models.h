#pragma once
// Instalment agreements as the service sends them: one agreement of a list, its schedule, a
// client's totals per currency, the shop's clients with agreements, a client found by the search,
// the list's query and a new agreement. Read field by field and tolerantly; amounts are kept as
// the service sent them and turned into numbers only where they are shown or computed.
#include "core/network/paginator.h"
#include "shared/models/json.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// The readers of the instalment models; the other features that read numbers and truths the
// same way use these too.
namespace instalmentjson {
// Absent or null: none; a number truncated to an integer; a text that holds a decimal integer.
std::optional<qint64> integerOf(const Json* v);
// A number as it is; a text parsed as a real number with its spaces kept ("12 000" is 0), 0
// when it does not parse.
double numberOf(const Json* v);
// Null: none; a text as it is; an object's "code", else its "name"; anything else as text.
std::optional<QString> textOf(const Json* v);
// Null: none; a number is true when not 0; a text is true when it is "true" or "1".
std::optional<bool> truthOf(const Json* v);
// An amount as the service sent it: a number's own text, a text as it is, none for null.
std::optional<QString> rawAmountOf(const Json* v);
// The value under the first key whose value is there and not null.
const Json* pick(const Json& o, std::initializer_list<const char*> keys);
// The object under key, or null when that is not an object.
const Json* objectAt(const Json& o, const char* key);
}  // namespace instalmentjson

// An amount as received: a number's text or a text of one; none when the service sent none.
// Read with format::parseAmount (spaces dropped) wherever it is shown or computed.
using RawAmount = std::optional<QString>;
double amountOf(const RawAmount& amount);

enum class InstalmentStatus { active, completed, expired };

// One agreement as the lists give it.
struct Instalment {
    qint64 id = 0;
    std::optional<QString> clientName;
    std::optional<QString> description;  // what was sold
    RawAmount totalAmount;
    RawAmount initialPayment;
    std::optional<qint64> installmentCount;  // monthly payments
    std::optional<QString> currency;         // the currency's code
    std::optional<QDateTime> dueDate;
    std::optional<QDateTime> nextPaymentDate;
    RawAmount nextPaymentAmount;
    std::optional<QString> image;  // addresses as the service gives them
    std::optional<QString> pdf;
    RawAmount remainingAmount;
    RawAmount paidAmount;
    std::optional<bool> isCompleted;

    // The paid amount, else total minus remaining.
    double paid() const;
    // today: the local calendar date; a date before its midnight is past.
    InstalmentStatus status(QDate today) const;

    static Instalment fromJson(const Json& o);
    bool operator==(const Instalment&) const = default;
};

// One entry of an agreement's schedule.
struct InstalmentPayment {
    qint64 id = 0;  // what paying addresses
    std::optional<qint64> number;
    RawAmount amount;  // due
    RawAmount paidAmount;
    RawAmount remainingAmount;
    std::optional<qint64> paymentPercentage;
    std::optional<bool> isPaid;
    std::optional<bool> isPartiallyPaid;
    std::optional<QDateTime> paymentDate;
    std::optional<QDateTime> dueDate;

    // The remaining amount, else amount minus paid.
    double remaining() const;
    bool isOverdue(QDate today) const;

    static InstalmentPayment fromJson(const Json& o);
    bool operator==(const InstalmentPayment&) const = default;
};

// One agreement with its schedule, in the service's order.
struct InstalmentDetails {
    Instalment instalment;
    QList<InstalmentPayment> payments;
    std::optional<QString> clientPhone;

    int paidCount() const;
    // The first entry not paid; none when all are, or there are none.
    std::optional<InstalmentPayment> nextPayment() const;

    // From the whole answer.
    static InstalmentDetails fromJson(const Json& body);
    bool operator==(const InstalmentDetails&) const = default;
};

// A client's instalment totals in one currency.
struct ClientInstallmentCurrency {
    qint64 currencyId = 0;
    std::optional<QString> currencyCode;
    double totalAmount = 0;
    double paidAmount = 0;
    double remainingAmount = 0;
    qint64 activeCount = 0;
    qint64 overdueCount = 0;
    std::optional<QDateTime> nextDueDate;

    static ClientInstallmentCurrency fromJson(const Json& o);
    // The body's data.currencies; empty when that is no list.
    static QList<ClientInstallmentCurrency> listFromJson(const Json& body);
    bool operator==(const ClientInstallmentCurrency&) const = default;
};

// One currency of the shop's instalment clients.
struct ShopInstallmentCurrency {
    qint64 currencyId = 0;
    std::optional<QString> currencyCode;
    double totalRemaining = 0;
    qint64 clientsCount = 0;

    static ShopInstallmentCurrency fromJson(const Json& o);
    bool operator==(const ShopInstallmentCurrency&) const = default;
};

// One client who has instalment agreements.
struct ShopInstallmentClient {
    qint64 clientId = 0;
    std::optional<QString> name;
    std::optional<QString> phone;
    double remainingAmount = 0;
    qint64 agreementsCount = 0;
    qint64 overdueCount = 0;
    std::optional<QDateTime> nextDueDate;

    static ShopInstallmentClient fromJson(const Json& o);
    bool operator==(const ShopInstallmentClient&) const = default;
};

// One page of the shop's instalment clients in one currency.
struct ShopInstallmentClientsPage {
    QList<ShopInstallmentCurrency> currencies;
    std::optional<qint64> currencyId;  // the currency the page is in
    std::optional<QString> currencyCode;
    double totalRemaining = 0;
    QList<ShopInstallmentClient> clients;
    Paginator paginator;  // empty page: 1 of 1, 0 per page, 0 in all

    // From the whole answer; its page information from data.pagination only, 20 per page
    // when that does not say.
    static ShopInstallmentClientsPage fromJson(const Json& body);
    bool operator==(const ShopInstallmentClientsPage&) const = default;
};

// A client found by the client search.
struct ClientOption {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> phone;
    RawAmount balance;

    static ClientOption fromJson(const Json& o);
    bool operator==(const ClientOption&) const = default;
};

// A list answer: "data" (absent or null: empty; anything else but a list fails the parse), its
// objects read in order, and the page information of the first of "pagination", "paginator",
// "meta".
Paged<Instalment> instalmentsPageFromJson(const Json& body);
Paged<ClientOption> clientOptionsPageFromJson(const Json& body);

// What the agreement list asks for.
struct InstalmentsQuery {
    int page = 1;
    std::optional<qint64> clientId;
    std::optional<QString> clientName;  // for display only
    std::optional<qint64> currencyId;

    bool operator==(const InstalmentsQuery&) const = default;
};

// A new agreement, as the add dialog fills it.
struct CreateInstalmentRequest {
    qint64 shopId = 0;
    qint64 clientId = 0;
    qint64 currencyId = 0;
    qint64 totalAmount = 0;
    qint64 initialPayment = 0;
    qint64 installmentCount = 0;
    QString dueDate;                   // the first payment, "yyyy-MM-dd"
    qint64 sendSmsBeforeDeadline = 0;  // days
    qint64 sendSmsAfterDeadline = 0;
    QString description;  // possibly empty
    QString clientName;
    std::optional<QString> imagePath;  // local paths
    std::optional<QString> filePath;

    bool operator==(const CreateInstalmentRequest&) const = default;
};

#pragma once
// A client's rental agreements as the service sends them, and what the forms send back. Values
// are read tolerantly (a number where a text belongs becomes its text), except status and
// cancelled_reason, which must be texts when present: anything else makes the whole answer
// unreadable. Amounts stay texts exactly as sent; only the screens format them.
#include "shared/format/amount_input.h"
#include "shared/models/json.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One row of a client's agreement list.
struct RentalItem {
    std::optional<qint64> id;
    std::optional<QString> customerName;
    std::optional<QString> propertyName;
    std::optional<QString> rentalFrequency;  // "daily", "weekly", "monthly", "yearly" or as sent
    std::optional<QString> ratePerPeriod;
    std::optional<QString> currencyCode;  // a plain code, or the code of a currency object
    std::optional<qint64> currencyId;     // only from a currency object
    std::optional<QString> totalPaid;
    std::optional<QDateTime> createdAt;
    std::optional<QString> documentId;
    std::optional<QString> status;

    static RentalItem fromJson(const Json& o);
    bool operator==(const RentalItem&) const = default;
};

// The currency of an agreement or a payment.
struct RentalCurrency {
    std::optional<qint64> id;
    std::optional<QString> code;

    static RentalCurrency fromJson(const Json& o);
    bool operator==(const RentalCurrency&) const = default;
};

struct RentalDetails {
    std::optional<qint64> id;
    std::optional<qint64> shopId;
    std::optional<qint64> clientId;
    std::optional<QString> customerName;
    std::optional<QString> propertyName;
    std::optional<QString> rentalFrequency;
    std::optional<qint64> totalPeriods;
    std::optional<QString> ratePerPeriod;
    std::optional<QString> startDate;        // as sent
    std::optional<QString> reminderTiming;   // "beginning" (also "start") or "end"
    std::optional<RentalCurrency> currency;  // only from an object
    std::optional<QString> image;            // a service path or a full address
    std::optional<QString> file;
    std::optional<QString> totalPaid;
    std::optional<QString> status;  // "completed", "cancelled"; anything else is running
    std::optional<QDateTime> cancelledAt;
    std::optional<QString> cancelledReason;
    std::optional<QString> documentId;
    bool isOpenEnded = false;
    std::optional<QString> returnedOn;  // as sent
    std::optional<QString> settledTotal;

    bool isCancelled() const { return status == u"cancelled"; }
    bool isCompleted() const { return status == u"completed"; }
    bool isRunning() const { return !isCancelled() && !isCompleted(); }
    // Only an open-ended agreement still running and not yet returned is closed by a return.
    bool canReturn() const { return isOpenEnded && isRunning() && !returnedOn; }
    // The writes on one agreement address it by all three.
    bool idsKnown() const { return id && shopId && clientId; }
    // The code of its currency, when it has one.
    std::optional<QString> currencyCode() const { return currency ? currency->code : std::nullopt; }

    static RentalDetails fromJson(const Json& o);
    bool operator==(const RentalDetails&) const = default;
};

// What the details page offers on a loaded agreement.
struct RentalActions {
    bool cancel = false;
    bool addPayment = false;
    bool returnRental = false;
    bool editDocumentId = false;  // the edit button is always there; this enables it

    static RentalActions of(const RentalDetails& rental);
    bool operator==(const RentalActions&) const = default;
};

struct RentalPayment {
    std::optional<QString> amount;
    std::optional<QString> paymentDate;      // as sent
    std::optional<QString> paymentMethod;    // "cash", "card", "bank_transfer" or as sent
    std::optional<RentalCurrency> currency;  // only from an object
    std::optional<QString> image;
    std::optional<QString> file;
    std::optional<QString> notes;

    std::optional<QString> currencyCode() const { return currency ? currency->code : std::nullopt; }

    static RentalPayment fromJson(const Json& o);
    bool operator==(const RentalPayment&) const = default;
};

// Whole answers: the body must be an object; a list's "data" an array of objects (absent or
// null: empty), the details' "data" an object. Anything else throws a ParseError.
QList<RentalItem> rentalItemsFromBody(const Json& body);
RentalDetails rentalDetailsFromBody(const Json& body);
QList<RentalPayment> rentalPaymentsFromBody(const Json& body);

// An agreement to create.
struct NewRental {
    QString rentalFrequency = QStringLiteral("monthly");  // "daily", "weekly", "monthly", "yearly"
    QString ratePerPeriod;                                // through rentalAmountText
    qint64 currencyId = 0;
    QString startDate;                                     // "yyyy-MM-dd"
    QString customerName;                                  // trimmed
    QString propertyName;                                  // trimmed
    QString reminderTiming = QStringLiteral("beginning");  // or "end"
    qint64 totalPeriods = 0;                               // ignored when open-ended
    bool isOpenEnded = false;
    std::optional<QString> imagePath;
    std::optional<QString> filePath;
    bool operator==(const NewRental&) const = default;
};

// A payment to record.
struct NewRentalPayment {
    QString amount;  // through rentalAmountText
    qint64 currencyId = 0;
    QString paymentMethod = QStringLiteral("cash");  // "cash", "card" or "bank_transfer"
    QString paymentDate;                             // "yyyy-MM-dd"
    std::optional<QString> notes;                    // trimmed, none when blank
    std::optional<QString> imagePath;
    std::optional<QString> filePath;
    bool operator==(const NewRentalPayment&) const = default;
};

// An amount as typed, as it is sent: spaces removed, every "," made ".". Nothing else changes.
QString rentalAmountText(const QString& typed);
// Notes as sent: trimmed, none when blank.
std::optional<QString> rentalNotesOf(const QString& typed);
// What the number of periods takes: a whole number, no sign (format::readTypedAmount).
inline constexpr format::AmountShape rentalPeriodsShape{0, 9, format::AmountComma::point};
// A number of periods as typed; 0 when it is refused (a fraction, a sign, anything but digits).
qint64 rentalPeriodsOf(const QString& typed);
// The wire form of a date.
QString rentalWireDate(const QDate& date);
// The days a date picker of the rental forms offers, first to last.
struct RentalDateRange {
    QDate first;
    QDate last;
    bool contains(const QDate& d) const { return d >= first && d <= last; }
    bool operator==(const RentalDateRange&) const = default;
};
// A new agreement starts from today up to five years (1 825 days) ahead.
RentalDateRange rentalStartRange(const QDate& today);
// A payment is dated from 365 days back up to today.
RentalDateRange rentalPaymentRange(const QDate& today);
// A return falls from the agreement's start (read as a date; else the current return day) up to
// today; none when that first day is after today, and the picker then does not open.
std::optional<RentalDateRange> rentalReturnRange(const std::optional<QString>& startDate, const QDate& returnDay,
                                                 const QDate& today);

// The longest document id the service keeps.
inline constexpr int rentalDocumentIdMaxLength = 255;

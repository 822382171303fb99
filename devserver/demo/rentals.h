#pragma once
// The demo service's rental agreements: a shop rents an object to one of its clients at a rate
// per period, for a fixed number of periods or open-ended. Payments are recorded against an
// agreement; an open-ended one is closed by the day the object came back (the day of return is
// billed and every period begun counts in full); a running one may be cancelled with a reason.
// The service works out the totals and the status: a fixed term is completed once its periods
// are paid, a returned one once what was billed is paid.
//
// Attachments (an image and a file per agreement or payment) are kept in memory and served
// without a token under "storage/rentals/<agreement>/<name>". The book, its files included, is
// kept with the world.
#include <QtCore/QByteArray>
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <map>
#include <memory>
#include <optional>

namespace devserver {

class DemoKit;

struct DemoRentalPayment {
    qint64 id = 0;
    qint64 cents = 0;
    qint64 currencyId = 1;
    QString method;  // "cash", "card", "bank_transfer"
    QDate date;
    QString notes;
    QString image;  // a stored file's address, relative or absolute; empty: none
    QString file;
    qint64 createdAt = 0;
};

struct DemoRental {
    qint64 id = 0;
    qint64 shopId = 0;
    qint64 clientId = 0;
    QString customerName;
    QString propertyName;
    QString frequency;     // "daily", "weekly", "monthly", "yearly"
    int totalPeriods = 0;  // of a fixed term
    bool openEnded = false;
    qint64 rateCents = 0;
    qint64 currencyId = 1;
    QDate start;
    QString reminder = QStringLiteral("beginning");  // or "end"
    QString image;
    QString file;
    QString documentId;
    bool cancelled = false;
    qint64 cancelledAt = 0;
    std::optional<QString> cancelledReason;
    QDate returnedOn;
    QList<DemoRentalPayment> payments;
    qint64 createdAt = 0;
};

struct DemoRentalFile {
    QByteArray bytes;
    QByteArray contentType;
};

struct DemoRentalBook {
    std::map<qint64, DemoRental> items;
    QMap<QString, DemoRentalFile> files;  // by "<agreement>/<name>"
    qint64 next = 1;
    qint64 nextPayment = 1;
};

// The seeded agreements, all of the owned shop's first client unless said.
inline constexpr qint64 demoRentalFixedTerm = 1;  // 12 months, two payments, a photo
inline constexpr qint64 demoRentalOpenEnded = 2;  // daily, a photo and a PDF, a payment with a PDF
inline constexpr qint64 demoRentalReturned = 3;   // weekly, returned three days ago, not paid up
inline constexpr qint64 demoRentalCompleted = 4;  // three months, paid in full
inline constexpr qint64 demoRentalCancelled = 5;  // cancelled with a reason
inline constexpr qint64 demoRentalDollars = 6;    // the owned shop's second client: open-ended in dollars

// The periods billed from start to the day given, that day included: every period begun.
int demoRentalPeriodsBegun(const DemoRental& rental, const QDate& through);
// "active", "completed" or "cancelled", as the service works it out.
QString demoRentalStatus(const DemoRental& rental);

// Seeds the agreements over the world's clients and registers the eight endpoints and the files.
std::shared_ptr<DemoRentalBook> installDemoRentals(DemoKit& kit);

}  // namespace devserver

#pragma once
// The demo service's instalment agreements: a client pays a purchase off in monthly entries of a
// schedule the service keeps. The owned shop starts with agreements in so'm and dollars (one
// overdue, one completed, one with a partly paid entry, one with a photo, one with a PDF) for
// clients who owe at least what remains of them, so the seeded ledger already holds that debt.
// A new agreement records its debt (total less the initial payment) in the client's ledger, and
// every payment or completion records a repayment there. The book, its attachments included, is
// kept with the world.
#include <QtCore/QByteArray>
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>

#include <map>
#include <memory>

namespace devserver {

class DemoKit;

// The seeded agreements, as the tests name them.
inline constexpr qint64 demoInstalmentOverdue = 1;    // so'm, three entries paid, the fourth overdue; a photo
inline constexpr qint64 demoInstalmentDollars = 2;    // dollars, its first entry paid 40 %; a PDF
inline constexpr qint64 demoInstalmentCompleted = 3;  // so'm, every entry paid
inline constexpr qint64 demoInstalmentFresh = 4;      // so'm, nothing paid yet, first entry next month
inline constexpr int demoInstalmentsPerPage = 10;

struct DemoInstalmentEntry {
    qint64 id = 0;
    int number = 1;
    QDate due;
    qint64 amount = 0;  // hundredths
    qint64 paid = 0;
    QDate paidOn;  // the day it was paid in full
};

struct DemoInstalment {
    qint64 id = 0;
    qint64 shopId = 0;
    qint64 clientId = 0;
    qint64 currencyId = 1;
    QString clientName;  // as the form gave it; empty: the client's own
    QString description;
    qint64 total = 0;  // hundredths
    qint64 initial = 0;
    int smsBefore = 0;
    int smsAfter = 0;
    QString image;  // addresses as the service gives them
    QString pdf;
    bool completed = false;
    qint64 createdAt = 0;
    qint64 debtEntryId = 0;  // the ledger debt it recorded; 0 for a seeded one
    QList<DemoInstalmentEntry> schedule;

    // The initial payment and every entry's payments.
    qint64 paid() const;
    qint64 remaining() const { return total - paid(); }
};

struct DemoInstalmentFile {
    QByteArray bytes;
    QByteArray contentType;
};

struct DemoInstalmentBook {
    std::map<qint64, DemoInstalment> items;
    std::map<QString, DemoInstalmentFile> files;  // by name under storage/installments/
    qint64 next = 1;
    qint64 nextEntry = 1;
};

// Seeds the agreements over the world's owned shop and registers the instalment endpoints and
// the attachments' files. The returned book is what the handlers share.
std::shared_ptr<DemoInstalmentBook> installDemoInstalments(DemoKit& kit);

}  // namespace devserver

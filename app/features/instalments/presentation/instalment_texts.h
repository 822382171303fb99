/*
 * Gives each text in the language in use when it is called, so a caller that keeps one in a widget
 * must fetch it again after a change of language.
 */
#pragma once
// The texts of the instalment pages: the list page, a client's section and the details page.
#include <QtCore/QString>

namespace instalmenttexts {

QString title();
QString totalCount(int total);
QString agreementsView();
QString byClientView();
QString newInstalment();
QString createInstalment();
QString empty();
QString currency();
QString retry();
QString back();

QString columnClient();
QString columnTotal();
QString columnPaid();
QString columnRemaining();
QString columnTerm();
QString columnStatus();
QString columnNextPayment();
QString columnPhone();
QString columnAgreements();
// Takes the bare number of months and adds the unit.
QString months(qint64 count);

QString statusActive();
QString statusCompleted();
QString statusExpired();

// The code is put in as it comes, without trimming or a check for an empty one.
QString tileRemaining(const QString& code);
// Both amounts are expected already formatted; they are only joined with a slash.
QString tilePaid(const QString& paid, const QString& total);
QString tileActive(qint64 count);
QString tileOverdue(qint64 count);
QString tileNext(const QString& date);

QString detailsTitle();
QString pay();
QString documents();
QString initialPayment();
QString schedule();
QString noSchedule();
QString columnDate();
QString columnAmount();
QString entryPaid();
QString entryOverdue();
QString entryPartial();
QString entryWaiting();
QString entryPay();
QString paidOn(const QString& date);

}  // namespace instalmenttexts

#pragma once
// The report screens' texts in the interface's language: Russian when it is Russian, else Uzbek.
#include "features/operation_reports/data/operation_reports_models.h"
#include "features/transactions_feed/transactions_feed_controller.h"

#include <QtCore/QString>

namespace operation_reports_texts {

QString pageTitle();
QString salesHistoryTitle();
QString noAccess();
QString salesTitle();
QString returnsTitle();
QString writeOffsTitle();
QString customerSegment();
QString supplierSegment();
QString periodSummary();
QString currency();
QString refresh();
QString client();
QString products();
QString amount();
QString quantity();
QString date();
QString status();
QString cancelled();
QString unit();
QString total();
QString documents();
QString cash();
QString card();
QString terminal();
QString bankAccount();
QString credit();
QString other();
QString empty();
QString loadError();
QString loadMore();
QString close();
// The table's payment header.
QString payment();
// Under a cancelled sale's client.
QString cancelledSale();

// "cash", "card", "terminal", "bank_account", "credit"; any other key is other.
QString paymentMethod(QStringView key);
QString typeTitle(opreports::OperationReportType type);
QString period(feed::FeedPeriod period);

}  // namespace operation_reports_texts

#pragma once
// The demo service's suppliers list: one shop's suppliers found by name or phone, sorted as asked,
// paged, each with its balance in the asked currency and, when asked, in every currency it has
// one. The records themselves live with goods receipt (kirim.cpp), whose postings move them.
#include "devserver/fake_server.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

namespace devserver {

struct DemoSupplierRow {
    qint64 id = 0;
    QString name;
    QString phone;  // empty: none
    QString address;
    QString creatorName;
    bool isUser = false;            // the supplier is itself a business on the service
    QMap<qint64, double> balances;  // currency -> the balance; below 0: the shop owes it
};

// GET api/mobile/shops/{shop}/suppliers over the shop's rows, in their order: "page" and
// "per_page" (15, at most 100), "search" in the name (any case) or the phone's digits,
// "currency_id" (the shop's main currency without one), "sort" ("alphabetical",
// "total_amount_desc", "total_amount_asc"; anything else: the rows' order) and
// "include_balances" ("true" or "1").
Reply demoSuppliersList(const Request& request, QList<DemoSupplierRow> rows, qint64 mainCurrency);

}  // namespace devserver

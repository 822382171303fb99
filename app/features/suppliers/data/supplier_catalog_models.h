#pragma once
// What a supplier shop offers (its catalog), the reports the service makes of a supplier, and
// the shops found near a point. Tolerant readers built on the supplier models' helpers; only a
// "data" that should be a list and is something else fails a read.
#include "core/network/paginator.h"
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <utility>

// ---- Catalog ----

struct CatalogFolder {
    qint64 id = 0;
    QString name;
    qint64 productsCount = 0;

    // Entries without a numeric "id" and a text "name" are dropped; anything but a list: none.
    static QList<CatalogFolder> listFromJson(const Json& value);
    bool operator==(const CatalogFolder&) const = default;
};

struct CatalogProduct {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> title;
    std::optional<QString> code;
    std::optional<double> price;
    std::optional<double> wholesalePrice;
    std::optional<double> clientWholesaleMinQuantity;
    // The supplier's stock; absent when it does not say.
    std::optional<double> quantity;
    std::optional<QString> unit;
    std::optional<QString> currency;
    std::optional<QString> imageUrl;
    QList<qint64> folderIds;
    bool isAvailable = true;

    static CatalogProduct fromJson(const Json& o);

    // The title unless blank, else the name, else "—".
    QString displayName() const;
    bool hasWholesaleTier() const;
    // (wholesale, unit price) for a quantity: the wholesale price from its minimum on.
    std::pair<bool, double> unitPriceFor(double quantity) const;
    // The most that can be ordered; none when the stock is unknown or not above 0.
    std::optional<double> stockCap() const;

    bool operator==(const CatalogProduct&) const = default;
};

struct SupplierCatalog {
    QList<CatalogProduct> products;
    QList<CatalogFolder> folders;

    // The whole answer: products under "data", folders under "meta" -> "folders".
    static SupplierCatalog fromJson(const Json& body);
    bool operator==(const SupplierCatalog&) const = default;
};

// ---- Reports ----

struct SupplierReport {
    std::optional<qint64> id;
    std::optional<QString> supplierName;
    std::optional<QString> creatorName;
    std::optional<QDateTime> fromDate;
    std::optional<QDateTime> toDate;
    std::optional<QString> type;    // "debt", "repayment" or "all"
    std::optional<QString> format;  // "pdf" or "xlsx"
    std::optional<QString> status;  // "ready", "error", or still being made
    std::optional<QString> downloadUrl;
    std::optional<QString> errorMessage;
    std::optional<QDateTime> createdAt;

    static SupplierReport fromJson(const Json& o);
    // Rows under "data"; the page under "pagination", "paginator" or "meta", the first present.
    static Paged<SupplierReport> pagedFromJson(const Json& body);
    bool operator==(const SupplierReport&) const = default;
};

// ---- Discovery ----

struct DiscoveredSupplier {
    qint64 shopId = 0;
    QString name;
    double distanceKm = 0;
    double latitude = 0;
    double longitude = 0;

    // The object rows of "data", nearest first; anything else gives none.
    static QList<DiscoveredSupplier> listFromResponse(const Json& body);
    bool operator==(const DiscoveredSupplier&) const = default;
};

#pragma once
// The entry points through which goods receipt and returns plug into the warehouse pages.
// The program binds them to skladHooksProvider at start-up; a page leaves out what an empty
// slot would offer.
#include "core/state/provider.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

class ProviderContainer;
class QWidget;
class Router;

// What a warehouse page hands a hook about one product.
struct SkladHookProduct {
    qint64 id = 0;
    QString name;
    QString unit;
    QString costText;  // as the page shows it, e.g. "12 500,50"
};

// One product of a warehouse selection with the quantity picked for it.
struct SkladSelectionItem {
    SkladHookProduct product;
    double quantity = 0;
};

struct SkladHooks {
    // The banner of unfinished phone-scanned receipts, built into the warehouse page.
    std::function<QWidget*(ProviderContainer&, QWidget* parent)> kirimDraftsBanner;
    // Opens the goods-receipt list.
    std::function<void(Router&)> openKirimList;
    // A goods receipt of the selected products.
    std::function<void(Router&, const QList<SkladSelectionItem>&)> kirimFromSelection;
    // A goods receipt of one product.
    std::function<void(Router&, const SkladHookProduct&)> kirimForProduct;
    // A return of one product.
    std::function<void(Router&, const SkladHookProduct&)> returnForProduct;
    // A write-off of one product.
    std::function<void(Router&, const SkladHookProduct&)> writeOffForProduct;

    bool allFilled() const;
};

// Every slot empty unless the program (or a test) binds them.
extern const Provider<SkladHooks> skladHooksProvider;

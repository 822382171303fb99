#pragma once
// The entry points through which goods receipt and returns plug into the warehouse pages.
// Empty until start-up fills them, before any warehouse page is built; a page leaves out what
// an empty slot would offer.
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
    static std::function<QWidget*(ProviderContainer&, QWidget* parent)> kirimDraftsBanner;
    // Opens the goods-receipt list.
    static std::function<void(Router&)> openKirimList;
    // A goods receipt of the selected products.
    static std::function<void(Router&, const QList<SkladSelectionItem>&)> kirimFromSelection;
    // A goods receipt of one product.
    static std::function<void(Router&, const SkladHookProduct&)> kirimForProduct;
    // A return of one product.
    static std::function<void(Router&, const SkladHookProduct&)> returnForProduct;
    // A write-off of one product.
    static std::function<void(Router&, const SkladHookProduct&)> writeOffForProduct;

    static bool allFilled();
    // Empties every slot (tests).
    static void clear();
};

#pragma once
// The six entry points through which goods receipt and returns plug into the warehouse pages.
// The program binds them to skladHooksProvider at start-up; a page leaves out every control
// whose slot is empty.
#include "core/state/provider.h"
#include "features/sklad/data/sklad_models.h"

#include <QtCore/QList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ProviderContainer;
class QWidget;

struct SkladHooks {
    // The banner of unfinished phone-scanned receipts, built into the warehouse page.
    std::function<QWidget*(ProviderContainer&, QWidget* parent)> kirimDraftsBannerHook;
    // Opens the goods-receipt list.
    std::function<QCoro::Task<>(ProviderContainer&, QWidget* context)> openKirimHook;
    // A goods-receipt form of the cart's lines; true once the receipt was posted.
    std::function<QCoro::Task<std::optional<bool>>(ProviderContainer&, QWidget* context, QList<SkladKirimItem>)>
        kirimFromCartHook;
    // A goods-receipt form of one product; done when the form closes.
    std::function<QCoro::Task<>(ProviderContainer&, QWidget* context, SkladProduct)> kirimProductHook;
    // The returns page of one product.
    std::function<QCoro::Task<>(ProviderContainer&, QWidget* context, SkladProduct)> returnProductHook;
    // A write-off form of one product; true once it was saved.
    std::function<QCoro::Task<std::optional<bool>>(ProviderContainer&, QWidget* context, SkladProduct)>
        writeOffProductHook;

    bool allFilled() const;
};

// Every slot empty unless the program (or a test) binds them.
extern const Provider<SkladHooks> skladHooksProvider;

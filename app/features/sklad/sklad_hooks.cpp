#include "features/sklad/sklad_hooks.h"

std::function<QWidget*(ProviderContainer&, QWidget*)> SkladHooks::kirimDraftsBanner;
std::function<void(Router&)> SkladHooks::openKirimList;
std::function<void(Router&, const QList<SkladSelectionItem>&)> SkladHooks::kirimFromSelection;
std::function<void(Router&, const SkladHookProduct&)> SkladHooks::kirimForProduct;
std::function<void(Router&, const SkladHookProduct&)> SkladHooks::returnForProduct;
std::function<void(Router&, const SkladHookProduct&)> SkladHooks::writeOffForProduct;

bool SkladHooks::allFilled() {
    return kirimDraftsBanner && openKirimList && kirimFromSelection && kirimForProduct && returnForProduct &&
           writeOffForProduct;
}

void SkladHooks::clear() {
    kirimDraftsBanner = nullptr;
    openKirimList = nullptr;
    kirimFromSelection = nullptr;
    kirimForProduct = nullptr;
    returnForProduct = nullptr;
    writeOffForProduct = nullptr;
}

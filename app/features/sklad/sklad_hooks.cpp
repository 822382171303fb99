#include "features/sklad/sklad_hooks.h"

bool SkladHooks::allFilled() const {
    return kirimDraftsBanner && openKirimList && kirimFromSelection && kirimForProduct && returnForProduct &&
           writeOffForProduct;
}

const Provider<SkladHooks> skladHooksProvider([](Ref) { return SkladHooks(); });

/*
 * Checks that each hook slot holds a callable, and supplies a default with none.
 */
#include "features/sklad/sklad_hooks.h"

bool SkladHooks::allFilled() const {
    return kirimDraftsBannerHook && openKirimHook && kirimFromCartHook && kirimProductHook && returnProductHook &&
           writeOffProductHook;
}

const Provider<SkladHooks> skladHooksProvider([](Ref) { return SkladHooks(); });

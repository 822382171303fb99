#include "features/linked_accounts/linked_accounts_feature.h"

#include "features/auth/auth_controller.h"
#include "features/linked_accounts/account_switcher.h"

using namespace Qt::StringLiterals;

Feature linkedAccountsFeature() {
    Feature f{.name = u"linked_accounts"_s};
    // Somebody else signing in finds the saved accounts of this device removed.
    f.setUp = [](FeatureSetup& s) { s.add(signInGuardProvider.overrideWithValue(&forgetOthersOnSignIn)); };
    return f;
}

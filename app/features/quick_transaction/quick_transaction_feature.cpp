/*
 * Builds the feature's descriptor, in which only the name is set.
 */
#include "features/quick_transaction/quick_transaction_feature.h"

using namespace Qt::StringLiterals;

Feature quickTransactionFeature() {
    Feature f{.name = u"quick_transaction"_s};
    return f;
}

#include "features/transaction_confirmation/transaction_confirmation_feature.h"

using namespace Qt::StringLiterals;

Feature transactionConfirmationFeature() {
    Feature f{.name = u"transaction_confirmation"_s};
    return f;
}

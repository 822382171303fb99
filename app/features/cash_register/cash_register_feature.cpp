#include "features/cash_register/cash_register_feature.h"

using namespace Qt::StringLiterals;

Feature cashRegisterFeature() { return Feature{.name = u"cash_register"_s}; }

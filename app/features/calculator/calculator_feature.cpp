/*
 * Builds the calculator's Feature value, setting nothing but its name.
 */
#include "features/calculator/calculator_feature.h"

using namespace Qt::StringLiterals;

Feature calculatorFeature() {
    Feature f{.name = u"calculator"_s};
    return f;
}

#include "features/shop_chat/shop_chat_feature.h"

using namespace Qt::StringLiterals;

Feature shopChatFeature() {
    Feature f{.name = u"shop_chat"_s};
    return f;
}

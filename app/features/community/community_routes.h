#pragma once
// Where the community's pages live, for the features that open them.
#include "router/route.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace community {

struct CommunityRoutes {
    static QString member(qint64 userId);
};

}  // namespace community

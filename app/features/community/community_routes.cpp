#include "features/community/community_routes.h"

using namespace Qt::StringLiterals;

namespace community {

QString CommunityRoutes::member(qint64 userId) { return u"/community/members/"_s + QString::number(userId); }

}  // namespace community

#pragma once
// The community's REST calls: the directory, the shop's community profile, members, blocks and
// the shared chat room. A failure carries the answer's status and decoded body (ApiFailure's
// statusCode and raw), so a page can read the service's field errors from it.
#include "core/network/api_result.h"
#include "core/network/request_types.h"
#include "core/state/provider.h"
#include "features/community/data/community_models.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

namespace community {

struct CommunitySearch {
    std::optional<qint64> categoryId;
    std::optional<double> latitude;
    std::optional<double> longitude;
    int page = 1;
    std::optional<double> radiusKm;
    QString sort = QStringLiteral("newest");
};

// The directory's query in the order it is sent; a distance sort or a radius without both
// coordinates fails with "Location required".
ApiResult<Query> communityQuery(const CommunitySearch& search);

class CommunityRepository {
public:
    explicit CommunityRepository(ApiClient& api) : api_(api) {}

    QCoro::Task<ApiResult<CommunityPageData>> search(CommunitySearch query);
    QCoro::Task<ApiResult<QList<CommunityMap>>> categories();
    QCoro::Task<ApiResult<CommunityShopContext>> shopContext(qint64 shopId);
    // False only for a 403 answer: the user may not manage that shop's profile.
    QCoro::Task<ApiResult<bool>> canManage(qint64 shopId);
    QCoro::Task<ApiResult<CommunityMap>> profile(qint64 shopId);
    QCoro::Task<ApiResult<Unit>> save(qint64 shopId, CommunityMap body);
    QCoro::Task<ApiResult<Unit>> remove(qint64 shopId);
    QCoro::Task<ApiResult<CommunityMember>> member(qint64 userId);
    QCoro::Task<ApiResult<QList<CommunityBlockedUser>>> blocked();
    QCoro::Task<ApiResult<Unit>> block(qint64 userId);
    QCoro::Task<ApiResult<Unit>> unblock(qint64 userId);
    QCoro::Task<ApiResult<CommunityChatUnread>> unread();
    QCoro::Task<ApiResult<Unit>> markRead(qint64 messageId);
    QCoro::Task<ApiResult<CommunityMessage>> send(QString content, std::optional<qint64> replyToId, qint64 shopId);
    // True when the service hid the message for everyone.
    QCoro::Task<ApiResult<bool>> report(qint64 messageId, QString reason);
    QCoro::Task<ApiResult<CommunityChatPage>> messages(std::optional<qint64> afterId = {});

private:
    ApiClient& api_;
};

extern const ServiceProvider<CommunityRepository> communityRepositoryProvider;

}  // namespace community

// The writes of the client's own record (client_profile_controller.h): its switches, blocking,
// target business, photo, settings, contact data and removal.
#include "features/client_profile/client_profile_controller.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"

#include "shared/models/json_io.h"

namespace {
namespace clientwrites {

// With no shop selected the id is 0, and the writes still go out with it. Each write reads the id
// before it waits, so a shop switched during the request does not change the one it names.
qint64 shopIdOf(ProviderContainer& container) {
    return selectedShopId(container.read(selectedShopProvider)).value_or(0);
}

ClientProfileRepository& repositoryOf(ProviderContainer& container) {
    return container.read(clientProfileRepositoryProvider);
}

// Keeps the failure and drops the payload, so answers of different types end in the same outcome.
// An outcome made with no arguments counts as done.
template <class T>
ProfileWriteOutcome outcomeOf(const ApiResult<T>& result) {
    if (result.isFailure()) return ProfileWriteOutcome{ProfileWriteOutcome::Status::refused, result.failure()};
    return ProfileWriteOutcome{};
}

}  // namespace clientwrites
}  // namespace

// The container is held by reference across the wait and must outlive the task; the other
// arguments are copied into the coroutine.
QCoro::Task<ProfileWriteOutcome> setClientNotice(ProviderContainer& container, qint64 clientId, ClientNotice notice,
                                                bool on) {
    using namespace clientwrites;
    const qint64 shopId = shopIdOf(container);
    ClientProfileRepository& repository = repositoryOf(container);
    // Only the chosen branch is evaluated, so a single request is created.
    QCoro::Task<ApiResult<std::optional<bool>>> sending = notice == ClientNotice::telegram
                                                              ? repository.toggleTelegram(clientId, shopId, on)
                                                              : repository.toggleSms(clientId, shopId, on);
    const ProfileWriteOutcome outcome = outcomeOf(co_await std::move(sending));
    // A refusal leaves the loaded card as it is, as there is no accepted change to fetch.
    if (outcome.done()) invalidateClientInfo(container, clientId);
    co_return outcome;
}

QCoro::Task<ProfileWriteOutcome> setClientBlocked(ProviderContainer& container, qint64 clientId, bool blocked) {
    using namespace clientwrites;
    const qint64 shopId = shopIdOf(container);
    // The flag comes first here, unlike in the other toggles. Both ids are qint64, so swapping
    // them would still compile.
    const ProfileWriteOutcome outcome =
        outcomeOf(co_await repositoryOf(container).toggleBlock(blocked, clientId, shopId));
    // Blocking drops the history along with the card, which the other switches leave alone.
    if (outcome.done()) {
        invalidateClientInfo(container, clientId);
        container.invalidate(clientHistoryProvider(clientId));
    }
    co_return outcome;
}

// Two shops are involved: the selected one, under which the client is addressed, and the target,
// which is passed on as given, also when it is empty.
QCoro::Task<ProfileWriteOutcome> setClientTargetShop(ProviderContainer& container, qint64 clientId,
                                                    std::optional<qint64> targetShopId) {
    using namespace clientwrites;
    const qint64 shopId = shopIdOf(container);
    const ProfileWriteOutcome outcome =
        outcomeOf(co_await repositoryOf(container).setTargetShop(clientId, shopId, targetShopId));
    if (outcome.done()) invalidateClientInfo(container, clientId);
    co_return outcome;
}

// A file that cannot be read comes back as a refused outcome too, without a request being sent.
QCoro::Task<ProfileWriteOutcome> uploadClientPhoto(ProviderContainer& container, qint64 clientId, QString filePath) {
    using namespace clientwrites;
    const qint64 shopId = shopIdOf(container);
    const ProfileWriteOutcome outcome =
        outcomeOf(co_await repositoryOf(container).uploadClientImage(clientId, std::move(filePath), shopId));
    if (outcome.done()) invalidateClientInfo(container, clientId);
    co_return outcome;
}

QCoro::Task<ProfileWriteOutcome> removeClient(ProviderContainer& container, qint64 clientId) {
    using namespace clientwrites;
    const qint64 shopId = shopIdOf(container);
    const ProfileWriteOutcome outcome = outcomeOf(co_await repositoryOf(container).deleteClient(clientId, shopId));
    // The lists are dropped rather than the card: reloading the card would ask for a client that
    // is gone.
    if (outcome.done()) invalidateClientLists(container);
    co_return outcome;
}

// One setting changes, but the request repeats the card's name, phone and locale with it, a
// missing one as empty text. The card handed in should therefore be current, or its old values are
// written back.
QCoro::Task<ProfileWriteOutcome> updateClientSetting(ProviderContainer& container, ClientInfo card,
                                                    ClientFieldChange change) {
    using namespace clientwrites;
    const qint64 shopId = shopIdOf(container);
    ClientUpdateExtras extras;
    extras.showMultiBalance = change.showMultiBalance;
    extras.sendMultipleBalancesInSms = change.sendMultipleBalancesInSms;
    extras.preferredCurrencyId = change.preferredCurrencyId;
    extras.clearPreferredCurrency = change.clearPreferredCurrency;
    std::optional<double> latitude;
    std::optional<double> longitude;
    // Asks whether the setting is being changed, not whether it is turned on: switching it off, a
    // set value of false, also carries the address and the point.
    if (change.sendMultipleBalancesInSms) {
        latitude = card.latitude;
        longitude = card.longitude;
        extras.address = card.address;
    }
    const ProfileWriteOutcome outcome = outcomeOf(co_await repositoryOf(container).updateClient(
        card.id, latitude, card.localeId.value_or(QString()), longitude, card.name.value_or(QString()),
        card.phone.value_or(QString()), shopId, extras));
    // The balances are reloaded after any of these settings, not only those that name them.
    if (outcome.done()) {
        invalidateClientInfo(container, card.id);
        container.invalidate(clientBalancesProvider(card.id));
    }
    co_return outcome;
}

// The stored card gives only the locale and the knowledge of whether a point existed; name, phone,
// text and point come from the edit.
QCoro::Task<ProfileWriteOutcome> saveClientCard(ProviderContainer& container, qint64 clientId, ClientInfo stored,
                                               ClientCardEdit edit) {
    using namespace clientwrites;
    const qint64 shopId = shopIdOf(container);
    ClientUpdateExtras extras;
    extras.about = edit.about.trimmed();
    // A removed point is sent as null: leaving the keys out would keep the stored one, and the
    // success toast would claim a change that was never made.
    const bool hadPoint = stored.latitude || stored.longitude;
    // A stored 41.3, 69.25 with both fields emptied gives true. With no stored point, or with one
    // coordinate still filled in, it stays false.
    extras.clearLocation = hadPoint && !edit.latitude && !edit.longitude;
    const ProfileWriteOutcome outcome = outcomeOf(
        co_await repositoryOf(container).updateClient(clientId, edit.latitude, stored.localeId.value_or(QString()),
                                                      edit.longitude, edit.name, edit.phone, shopId, extras));
    if (outcome.done()) invalidateClientInfo(container, clientId);
    co_return outcome;
}

// Nothing is returned for a failed check, for a free number and for this client's own number
// alike. Another client without a name gives an empty string, so a caller must test for presence,
// not for text.
QCoro::Task<std::optional<QString>> otherClientWithPhone(ProviderContainer& container, qint64 clientId, QString phone) {
    using namespace clientwrites;
    const qint64 shopId = shopIdOf(container);
    const ApiResult<ClientCheck> result = co_await repositoryOf(container).clientCheck(std::move(phone), shopId);
    // The order matters: the data is read only after a success, and the id only once it is known
    // to be there.
    if (result.isFailure() || !result.data().id || *result.data().id == clientId) co_return std::nullopt;
    co_return result.data().name.value_or(QString()).trimmed();
}

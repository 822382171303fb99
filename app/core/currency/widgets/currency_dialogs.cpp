/*
 * Describes a switch-list dialog twice, once for a shop's currencies and once for those a party
 * sees, and waits for it to close. Each description carries coroutine callbacks: load supplies the
 * rows and the ids that are on, and toggle sends a change to the repository and returns either the
 * ids the service now reports as on or an error message. The callbacks leave the service's latest
 * answer in a small state object shared with the function that opened the dialog. If the dialog
 * reports a change, the affected provider data is invalidated before the caller gets its result.
 */
#include "core/currency/widgets/currency_dialogs.h"

#include "core/currency/currency_providers.h"
#include "core/currency/widgets/switch_list_dialog.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/icon_widget.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// What both toggles share across calls while their dialog is open.
struct ShopDialogState {
    // Empty until a load succeeds, then replaced by the answer to each successful save. Toggle
    // needs it to find the main currency's id.
    std::optional<ShopCurrencySettings> settings;
};
struct PartyDialogState {
    // A refused toggle leaves the previous answer here, so the caller still receives the last one
    // that was saved.
    std::optional<PartyCurrencies> last;
};
}  // namespace

QCoro::Task<bool> showShopCurrenciesDialog(QWidget* context, ProviderContainer& container, qint64 shopId,
                                           bool isOwner) {
    CurrencyRepository* repository = &container.read(currencyRepositoryProvider);
    auto state = std::make_shared<ShopDialogState>();

    CurrencySwitchConfig config;
    config.title = l10n::tr(u"Валюты", u"Valyutalar");
    config.subtitle =
        l10n::tr(u"Выберите валюты, в которых работает магазин.", u"Do'kon qaysi valyutalarda ishlashini tanlang.");
    // The captures live in the function object, not in the coroutine frame, so the config must
    // stay alive until a started load or toggle has finished.
    config.load = [repository, state, shopId]() -> QCoro::Task<ApiResult<CurrencySwitchLoad>> {
        ApiResult<ShopCurrencySettings> settings = co_await repository->settings(shopId);
        if (settings.isFailure()) co_return settings.failure();
        state->settings = settings.data();
        CurrencySwitchLoad load;
        for (const ShopCurrencyOption& o : settings.data().currencies)
            load.items.push_back({o.id, o.code, o.name, currencyFlagEmoji(o.countryCode), o.isMain});
        load.on = settings.data().enabledIds();
        co_return load;
    };
    if (isOwner) {
        config.toggle = [repository, state, shopId](
                            qint64 id, bool on,
                            QList<qint64> current) -> QCoro::Task<CurrencySwitchConfig::ToggleResult> {
            // The request carries the complete wanted set, not the difference. With current {1,
            // 2}, switching 3 on sends {1, 2, 3} and switching 2 off sends {1}. Removing the id
            // first prevents a duplicate when it is already listed.
            QList<qint64> ids = current;
            ids.removeAll(id);
            if (on) ids.push_back(id);
            // The main currency is always sent, also when every other one is switched off.
            if (state->settings)
                if (const ShopCurrencyOption* main = state->settings->main(); main && !ids.contains(main->id))
                    ids.push_back(main->id);
            ApiResult<ShopCurrencySettings> saved = co_await repository->save(shopId, ids);
            if (saved.isFailure()) co_return CurrencySwitchConfig::ToggleResult(saved.failure().message);
            // The service's answer replaces the state, not the ids that were requested, so the
            // next toggle looks for the main currency in what was really saved.
            state->settings = saved.data();
            co_return CurrencySwitchConfig::ToggleResult(saved.data().enabledIds());
        };
    } else {
        config.note = l10n::tr(u"Включить новую валюту может только владелец.",
                               u"Yangi valyutani faqat do'kon egasi yoqa oladi.");
    }

    const bool changed = co_await showCurrencySwitchDialog(context, std::move(config));
    if (changed) invalidateShopCurrencies(container, shopId);
    co_return changed;
}

QCoro::Task<std::optional<PartyCurrencies>> showPartyCurrenciesDialog(QWidget* context, ProviderContainer& container,
                                                                      QList<qint64> currentIds,
                                                                      bool offerShopCurrencies, qint64 partyId,
                                                                      QString partyType, qint64 shopId) {
    CurrencyRepository* repository = &container.read(currencyRepositoryProvider);
    // Callbacks capture this pointer, so the container must outlive the open dialog.
    ProviderContainer* c = &container;
    auto state = std::make_shared<PartyDialogState>();

    CurrencySwitchConfig config;
    config.title = l10n::tr(u"Валюты баланса", u"Balans valyutalari");
    config.subtitle = l10n::tr(u"У этого контрагента видны только включённые валюты.",
                               u"Faqat yoqilgan valyutalar shu mijozda ko'rinadi.");
    config.load = [c, currentIds]() -> QCoro::Task<ApiResult<CurrencySwitchLoad>> {
        ApiResult<QList<CurrencyInfo>> currencies = co_await c->future(shopCurrenciesProvider);
        if (currencies.isFailure()) co_return currencies.failure();
        std::optional<qint64> main;
        const AsyncValue<std::optional<ShopInfo>> info = c->read(currentShopInfoProvider);
        // Two separate conditions: the info may not be loaded yet, and loaded info may contain no
        // shop. In both cases main stays empty and no row is marked as the main currency.
        if (const auto* loaded = info.valueIf(); loaded && *loaded) main = (*loaded)->currencyId;
        CurrencySwitchLoad load;
        for (const CurrencyInfo& cur : currencies.data())
            load.items.push_back({cur.id, cur.code.value_or(QString()), cur.name.value_or(QString()),
                                  currencyFlagEmoji(cur.countryCode), main && *main == cur.id});
        load.on = currentIds;
        co_return load;
    };
    // Only the switched id and its new state are sent, so the list of current ids goes unused,
    // unlike in the shop's toggle.
    config.toggle = [repository, state, shopId, partyType, partyId](
                        qint64 id, bool on, QList<qint64>) -> QCoro::Task<CurrencySwitchConfig::ToggleResult> {
        ApiResult<PartyCurrencies> answer =
            co_await repository->setPartyCurrencyVisible(shopId, partyType, partyId, id, on);
        if (answer.isFailure()) co_return CurrencySwitchConfig::ToggleResult(answer.failure().message);
        state->last = answer.data();
        co_return CurrencySwitchConfig::ToggleResult(answer.data().enabledCurrencyIds);
    };
    if (offerShopCurrencies) {
        config.footer = [c, shopId](QWidget* content) -> QWidget* {
            auto* button = new AppButton(AppButton::Variant::Text);
            button->setObjectName(u"shopCurrenciesButton"_s);
            button->setText(l10n::tr(u"Валюты магазина", u"Do'kon valyutalari"));
            auto* layout = new QHBoxLayout(button);
            layout->setContentsMargins(10, 0, 0, 0);
            layout->addWidget(new IconWidget(
                                  icons::storefront, 18, [] { return AppColors::primaryColor(); }, button),
                              0, Qt::AlignVCenter);
            layout->addStretch(1);
            button->setProperty("role", u"leadingIcon"_s);
            QPointer<QWidget> where(content);
            // The shop dialog is opened with owner rights, so offerShopCurrencies decides who can
            // edit the shop's list from here. The QPointer turns the click into a no-op once the
            // content widget is gone.
            QObject::connect(button, &QPushButton::clicked, button, [c, shopId, where] {
                if (where) spawn(showShopCurrenciesDialog(where, *c, shopId, true), where);
            });
            return button;
        };
    }

    const bool changed = co_await showCurrencySwitchDialog(context, std::move(config));
    if (!changed) co_return std::optional<PartyCurrencies>();
    // The party's new ids travel back through the return value; only the shop's settings are
    // reloaded.
    container.invalidate(shopCurrencySettingsProvider(shopId));
    co_return std::optional<PartyCurrencies>(state->last);
}

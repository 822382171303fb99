#include "features/settings/presentation/profile_section.h"

#include "core/permissions/capabilities.h"
#include "core/session/session.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "features/settings/data/profile_repository.h"
#include "features/settings/settings_controller.h"
#include "features/settings/settings_strings.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include <algorithm>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace settings {

namespace {

constexpr char16_t giftCardGlyph = 0xe8f6;

// The owner's main balance as the owner's status carries it; none while it is not there.
std::optional<double> ownerWalletBalance(const Capabilities& caps) {
    if (!caps.ownerStatus || !caps.ownerStatus->is_object()) return std::nullopt;
    const auto owner = caps.ownerStatus->find("owner");
    if (owner == caps.ownerStatus->end() || !owner->is_object()) return std::nullopt;
    const auto balance = owner->find("wallet_balance");
    if (balance == owner->end() || balance->is_null()) return std::nullopt;
    return wire::number(&*balance);
}

}  // namespace

BalanceTile::BalanceTile(char16_t icon, QWidget* button, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new CardFrame(this);
    outer->addWidget(card);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    QLabel* glyph = plainLabel({}, card);
    glyph->setFont(theme::iconFont(20));
    glyph->setText(QString(QChar(icon)));
    glyph->setAlignment(Qt::AlignCenter);
    glyph->setFixedSize(36, 36);
    const QColor primary = AppColors::primaryColor();
    glyph->setStyleSheet(u"color: %1; background: %2; border-radius: 8px;"_s.arg(
        primary.name(QColor::HexArgb), withAlpha(primary, 0.1).name(QColor::HexArgb)));
    row->addWidget(glyph);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    label_ = plainLabel(u"caption"_s, card);
    texts->addWidget(label_);
    value_ = plainLabel({}, card);
    value_->setObjectName(u"tileValue"_s);
    value_->setFont(theme::uiFont(16, QFont::Bold));
    value_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(value_);
    row->addLayout(texts, 1);
    if (button) row->addWidget(button);
    card->body()->addLayout(row);
}

void BalanceTile::setTexts(const QString& label, const QString& value) {
    label_->setText(label);
    value_->setText(value);
}

void BalanceTile::setTappable(bool tappable) {
    tappable_ = tappable;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
}

void BalanceTile::mouseReleaseEvent(QMouseEvent* event) {
    if (tappable_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit tapped();
    QWidget::mouseReleaseEvent(event);
}

void BalanceTile::keyPressEvent(QKeyEvent* event) {
    if (tappable_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)) {
        emit tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

WalletStrip::WalletStrip(ProviderContainer& container, bool isSeller,
                         std::function<void(SettingsSection)> onOpenSection, QWidget* parent)
    : QWidget(parent), container_(container), seller_(isSeller), open_(std::move(onOpenSection)) {
    setObjectName(u"walletStrip"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    if (!seller_) {
        topUp_ = iconButton(icons::plusCircle, u"stripTopUp"_s, nullptr);
        setTone(topUp_, u"primary"_s);
        connect(topUp_, &QToolButton::clicked, this, [this] { open_(SettingsSection::wallet); });
    }
    auto* main = new BalanceTile(icons::wallet, topUp_, this);
    main->setObjectName(u"mainBalanceTile"_s);
    main->setTappable(!seller_);
    connect(main, &BalanceTile::tapped, this, [this] { open_(SettingsSection::wallet); });
    row->addWidget(main, 1);
    tiles_ << main;
    if (seller_) {
        subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { refreshTiles(); });
    } else {
        auto* referral = new BalanceTile(giftCardGlyph, nullptr, this);
        referral->setObjectName(u"referralBalanceTile"_s);
        referral->setTappable(true);
        connect(referral, &BalanceTile::tapped, this, [this] { open_(SettingsSection::referral); });
        row->addWidget(referral, 1);
        tiles_ << referral;
        subscriptions_ += container_.listen(walletHistoryProvider, [this] { refreshTiles(); });
        subscriptions_ += container_.listen(referralTotalProvider, [this] { refreshTiles(); });
    }
    refreshTiles();
}

WalletStrip::~WalletStrip() = default;

void WalletStrip::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) refreshTiles();
    QWidget::changeEvent(event);
}

void WalletStrip::refreshTiles() {
    std::optional<double> main;
    if (seller_) {
        main = ownerWalletBalance(container_.read(currentCapabilitiesProvider));
    } else {
        const auto history = container_.read(walletHistoryProvider);
        if (history.hasValue()) main = history.value().totalWalletBalance;
    }
    tiles_[0]->setTexts(ss(u"main_balance"_s), main ? format::formatMoney(*main, u"UZS") : u"…"_s);
    if (topUp_) topUp_->setToolTip(l10n::tr(u"Пополнить", u"To'ldirish"));
    if (tiles_.size() > 1) {
        const auto total = container_.read(referralTotalProvider);
        tiles_[1]->setTexts(l10n::tr(u"Реферальный баланс", u"Referal hisob"),
                            total.hasValue() ? format::formatMoney(double(total.value()), u"UZS") : u"…"_s);
    }
}

bool mayLeaveBusiness(const std::optional<UserShop>& selected, const QList<UserShop>& shops) {
    return selected && selected->userType && selected->userType->toUpper() == u"SELLER" && shops.size() >= 2;
}

QCoro::Task<void> leaveBusiness(QWidget* context, ProviderContainer& container, UserShop shop, QList<UserShop> shops) {
    QPointer<QWidget> ctx(context);
    ProviderContainer* c = &container;
    const TextParams name{{u"name"_s, shop.name.value_or(QString())}};
    const bool confirmed = co_await confirm(context, ss(u"leave_business"_s), ss(u"leave_business_confirm"_s, name),
                                            l10n::tr(u"Да", u"Ha"), true);
    if (!confirmed || !ctx) co_return;
    QCoro::Task<ApiResult<Unit>> leaving = c->read(profileRepositoryProvider).leaveShop(shop.id);
    const ApiResult<Unit> result = co_await withLoading(ctx, std::move(leaving));
    if (result.isFailure()) {
        if (ctx) showError(ctx, result.failure().message);
        co_return;
    }
    const auto next = std::find_if(shops.cbegin(), shops.cend(), [&](const UserShop& s) { return s.id != shop.id; });
    if (next != shops.cend()) co_await c->notifier(selectedShopProvider).select(*next);
    c->invalidate(userShopsProvider);
    if (ctx) showSuccess(ctx, ss(u"business_left"_s, name));
}

QCoro::Task<void> deleteAccount(QWidget* context, ProviderContainer& container) {
    QPointer<QWidget> ctx(context);
    ProviderContainer* c = &container;
    const bool confirmed = co_await confirm(
        context, l10n::tr(u"Вы хотите удалить свой аккаунт?", u"Akkauntizni o'chirmoqchimisiz?"),
        l10n::tr(u"Вся ваша информация, включая информацию вашего профиля, будет безвозвратно удалена из нашей "
                 u"системы истории активности",
                 u"Sizning barcha ma'lumotlaringiz, shu jumladan profilingiz ma'lumotlari, faoliyat tarixi "
                 u"tizimimizdan butunlay o'chirib tashlanadi"),
        l10n::tr(u"Удалить", u"O'chirish"), true);
    if (!confirmed || !ctx) co_return;
    const qint64 userId = c->read(sessionProvider).id;
    QCoro::Task<ApiResult<Unit>> deleting = c->read(profileRepositoryProvider).deleteUser(userId);
    const ApiResult<Unit> result = co_await withLoading(ctx, std::move(deleting));
    if (result.isFailure()) {
        if (ctx) showError(ctx, result.failure().message);
        co_return;
    }
    if (ctx) showSuccess(ctx, l10n::tr(u"Удаление аккаунта завершено", u"Akkaunt o'chirish tugallandi"));
    co_await c->notifier(sessionProvider).logout();
}

}  // namespace settings

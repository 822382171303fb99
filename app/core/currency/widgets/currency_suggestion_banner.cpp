/*
 * Offers the shop's owner a suggested currency and sends the yes or no to the service. Provider
 * changes lead to refresh(), which works out from the selected shop and its info whether there is
 * a code to show, and from that the visibility and the texts. A click goes through answer(), which
 * locks the buttons, to the coroutine send(), which unlocks them and either shows the error or
 * hides the banner and has the shop's currency data reloaded.
 */
#include "core/currency/widgets/currency_suggestion_banner.h"

#include "core/currency/currency_providers.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

CurrencySuggestionBanner::CurrencySuggestionBanner(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"currencySuggestionBanner"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    title_->setProperty("role", u"bannerTitle"_s);
    body_ = new QLabel(this);
    body_->setTextFormat(Qt::PlainText);
    body_->setWordWrap(true);
    body_->setProperty("role", u"secondarySmall"_s);
    texts->addWidget(title_);
    texts->addWidget(body_);
    row->addLayout(texts, 1);
    yes_ = new AppButton(AppButton::Variant::Filled, this);
    yes_->setObjectName(u"acceptSuggestion"_s);
    no_ = new AppButton(AppButton::Variant::Text, this);
    no_->setObjectName(u"declineSuggestion"_s);
    row->addWidget(yes_, 0, Qt::AlignVCenter);
    row->addWidget(no_, 0, Qt::AlignVCenter);
    connect(yes_, &QPushButton::clicked, this, [this] { answer(true); });
    // A refusal is sent to the service as well, with accept set to false, rather than only hiding
    // the banner.
    connect(no_, &QPushButton::clicked, this, [this] { answer(false); });

    subscriptions_ += container_.listen(selectedShopProvider, [this] { refresh(); });
    subscriptions_ += container_.listen(currentShopInfoProvider, [this] { refresh(); });
    refresh();
}

CurrencySuggestionBanner::~CurrencySuggestionBanner() { subscriptions_.clear(); }

void CurrencySuggestionBanner::refresh() {
    // Cleared first, so any condition below that does not hold leaves the banner hidden and makes
    // answer() do nothing.
    code_.reset();
    shopId_ = selectedShopId(container_.read(selectedShopProvider));
    const AsyncValue<std::optional<ShopInfo>> info = container_.read(currentShopInfoProvider);
    const auto* loaded = info.valueIf();
    if (!answered_ && shopId_ && loaded && *loaded && (*loaded)->isOwner()) {
        const std::optional<QString>& code = (*loaded)->suggestedCurrencyCode;
        if (code && !code->isEmpty()) code_ = *code;
    }
    setVisible(code_.has_value());
    retranslate();
}

void CurrencySuggestionBanner::retranslate() {
    // Also runs while the banner is hidden; the texts are then built around an empty code.
    const QString code = code_.value_or(QString());
    title_->setText(l10n::tr(u"Работаете в "_s + code + u"?"_s, code + u" valyutasida ishlaysizmi?"_s));
    body_->setText(l10n::tr(u"Новые записи будут в "_s + code + u". Старые записи не изменятся."_s,
                            u"Yangi yozuvlar "_s + code + u"da bo'ladi. Eski yozuvlar o'zgarmaydi."_s));
    yes_->setText(l10n::tr(u"Да, "_s + code, u"Ha, "_s + code));
    no_->setText(l10n::tr(u"Нет, спасибо", u"Yo'q, rahmat"));
}

void CurrencySuggestionBanner::answer(bool accept) {
    // A second click while a request is running is dropped here, which matters because answer() is
    // public and can be called without the buttons.
    if (busy_ || !shopId_ || !code_) return;
    busy_ = true;
    yes_->setBusy(true);
    no_->setEnabled(false);
    spawn(send(accept, *shopId_), this);
}

QCoro::Task<void> CurrencySuggestionBanner::send(bool accept, qint64 shopId) {
    QPointer<CurrencySuggestionBanner> self(this);
    CurrencyRepository& repository = container_.read(currencyRepositoryProvider);
    // Taken before the wait, because container_ cannot be read through this once the banner has
    // been destroyed.
    ProviderContainer* container = &container_;
    ApiResult<Unit> result = co_await repository.answerSuggestion(shopId, accept);
    // The banner can be destroyed during the request. A saved answer must still reload the shop's
    // data, but no member may be touched.
    if (!self) {
        if (result.isSuccess()) invalidateShopCurrencies(*container, shopId);
        co_return;
    }
    busy_ = false;
    yes_->setBusy(false);
    no_->setEnabled(true);
    if (result.isFailure()) {
        // code_ is kept, so the banner stays visible and the user can answer again.
        showError(this, result.failure().message);
        co_return;
    }
    // Must be set before refresh(): the cached shop info still holds the suggestion until the
    // invalidation below, and without this flag the banner would show again.
    answered_ = true;
    refresh();
    invalidateShopCurrencies(container_, shopId);
}

void CurrencySuggestionBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = AppColors::primaryColor();
    fill.setAlphaF(0.08);
    QColor border = AppColors::primaryColor();
    border.setAlphaF(0.35);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void CurrencySuggestionBanner::changeEvent(QEvent* event) {
    // The texts are composed in code, so a language change has to set them again.
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

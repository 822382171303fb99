/*
 * Builds a client's profile page: a header with contacts and actions, a balance card with
 * notification switches, and tabs for settlements, reports and notifications. The state lives in
 * the container's providers; listeners call render(), which works everything out again from their
 * current values. User actions spawn coroutines that show a dialog or write, and the result comes
 * back through the providers. Texts are set in retranslate(), which ends in render(), so all
 * widgets must exist before its first call. Tab contents, instalments and rentals are built only
 * when opened, to delay their loading.
 */
#include "features/client_profile/presentation/client_profile_page.h"

#include "core/permissions/capabilities.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/client_profile/client_profile_controller.h"
#include "features/client_profile/client_profile_texts.h"
#include "features/client_profile/presentation/client_limit_dialog.h"
#include "features/client_profile/presentation/client_location_dialog.h"
#include "features/client_profile/presentation/client_orders_section.h"
#include "features/client_profile/presentation/client_qr_dialog.h"
#include "features/client_profile/presentation/client_settings_dialog.h"
#include "features/client_profile/presentation/edit_client_dialog.h"
#include "features/client_profile/presentation/history_tab.h"
#include "features/client_profile/presentation/reports_tab.h"
#include "features/client_profile/presentation/sms_tab.h"
#include "features/client_profile/presentation/transaction_details_dialog.h"
#include "features/client_profile/presentation/transaction_dialogs.h"
#include "features/debtors/debtors_controller.h"
#include "features/instalments/instalments_routes.h"
#include "features/rentals/rentals_routes.h"
#include "features/shop_chat/shop_chat_feature.h"
#include "router/navigator.h"
#include "shared/format/date_format.h"
#include "shared/format/display_text.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/network_picture.h"
#include "shared/widgets/page_tab_bar.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/switch_toggle.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
namespace profilepage {

// A positive balance is money the client has paid ahead and a negative one is debt, which matches
// the labels BalanceCard puts beside the amount.
QString balanceTone(double left) {
    if (left > 0) return u"positive"_s;
    if (left < 0) return u"danger"_s;
    return u"muted"_s;
}

// The look comes from the "role" and "tone" properties, which are set before the button is first
// shown. The caller connects the click and places the button in a layout.
QToolButton* roundAction(char16_t glyph, const QString& tone, const QString& name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setFont(theme::iconFont(18));
    b->setText(QString(QChar(glyph)));
    b->setFixedSize(34, 34);
    b->setCursor(Qt::PointingHandCursor);
    b->setProperty("role", u"roundAction"_s);
    b->setProperty("tone", tone);
    return b;
}

QLabel* coloured(const QString& role, const QString& tone, QWidget* parent) {
    QLabel* l = plainLabel(role, parent);
    setTone(l, tone);
    return l;
}

// Empty until a value has loaded, so callers treat loading and failure alike. The result is a copy
// and stays valid when the provider changes.
std::optional<ClientInfo> loadedInfo(ProviderContainer& c, qint64 clientId) {
    const AsyncValue<ClientInfo> v = c.read(clientInfoProvider(clientId));
    return v.hasValue() ? std::optional<ClientInfo>(v.value()) : std::nullopt;
}

// The link to the client's own history is added only when the client has loaded and has a share
// link; without it the text is just the general invitation.
QString invitationText(const std::optional<ClientInfo>& info) {
    const QString link = u"bexlora.uz/download?utm_source=client_invite"_s;
    QString text =
        l10n::isRussian()
            ? u"Я использую приложение Bexlora для управления бизнесом. Вам тоже стоит попробовать.\n\nПерейдите на "_s +
                  link + u" для загрузки."_s
            : u"Bexlora ilovasini biznes boshqarishda ishlatmoqdaman. Siz ham sinab ko'ring.\n\nyuklash uchun "_s +
                  link + u" kiring."_s;
    if (info && info->shareUrl && !info->shareUrl->isEmpty())
        text += u"\n\n"_s + l10n::tr(u"Посмотреть историю транзакций", u"Tranzaksiyalar tarixini ko'rish") + u":\n"_s +
                *info->shareUrl;
    return text;
}

}  // namespace profilepage
}  // namespace

// ---- notification switches

NotificationToggles::NotificationToggles(ProviderContainer& container, qint64 clientId, QWidget* parent)
    : QWidget(parent), container_(container), clientId_(clientId) {
    // Both switches are built by one lambda; `telegram` picks the object name and is what toggle()
    // receives later. The switches show no state until render() runs.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const auto chip = [this, row](const QString& label, char16_t glyph, bool telegram) {
        auto* frame = new QFrame(this);
        frame->setObjectName(telegram ? u"telegramToggle"_s : u"smsToggle"_s);
        frame->setProperty("role", u"outlinedRow"_s);
        auto* inner = new QHBoxLayout(frame);
        inner->setContentsMargins(8, 4, 8, 4);
        inner->setSpacing(6);
        auto* icon = new QLabel(frame);
        icon->setFont(theme::iconFont(16));
        icon->setText(QString(QChar(glyph)));
        QLabel* text = plainLabel(u"body"_s, frame);
        text->setText(label);
        auto* sw = new SwitchToggle(frame);
        sw->setCheckable(true);
        // Listens to clicked, not toggled: render() calls setChecked(), which emits toggled, and
        // that would start a write for each change made by the program.
        connect(sw, &QAbstractButton::clicked, this, [this, telegram](bool on) { toggle(telegram, on); });
        inner->addWidget(icon);
        inner->addWidget(text);
        inner->addWidget(sw);
        row->addWidget(frame);
        return sw;
    };
    sms_ = chip(u"SMS"_s, icons::sms, false);
    telegram_ = chip(u"Telegram"_s, icons::send, true);
}

// Fresh data replaces the values the user has just clicked, except while a write is running.
// Dropping them then would make the switch jump back to the old value until the answer comes.
void NotificationToggles::setInfo(const ClientInfo& info) {
    info_ = info;
    if (!busy_) {
        smsOverride_.reset();
        telegramOverride_.reset();
    }
    render();
}

void NotificationToggles::render() {
    // The clicked value wins over the loaded one, and with neither the switch is off. For example,
    // sendingSms false with an override of true shows the switch on.
    const bool sms = smsOverride_.value_or(info_ && info_->sendingSms);
    const bool telegram = telegramOverride_.value_or(info_ && info_->sendingTelegramMessage);
    sms_->setChecked(sms);
    telegram_->setChecked(telegram);
    sms_->setEnabled(!busy_);
    telegram_->setEnabled(!busy_);
}

// The switch shows the new value at once, before the server has answered. One busy flag covers
// both switches, so the second one cannot be changed until the first write ends.
void NotificationToggles::toggle(bool telegram, bool value) {
    if (busy_) return;
    busy_ = true;
    (telegram ? telegramOverride_ : smsOverride_) = value;
    render();
    const ClientNotice notice = telegram ? ClientNotice::telegram : ClientNotice::sms;
    spawn(setClientNotice(container_, clientId_, notice, value), this,
          [this, telegram, value](const ProfileWriteOutcome& outcome) {
              busy_ = false;
              // A failure puts the opposite of the clicked value in the override, which is the
              // state before the click: switching SMS on and failing leaves false. After a success
              // the override stays until setInfo() brings new data.
              if (!outcome.done()) {
                  showError(this, outcome.failure->message);
                  (telegram ? telegramOverride_ : smsOverride_) = !value;
              }
              render();
          });
}

// ---- the balance card

BalanceCard::BalanceCard(ProviderContainer& container, qint64 clientId, QWidget* parent)
    : QWidget(parent), container_(container), clientId_(clientId) {
    // The upper row holds the currency chips, the balances and the toggles; below_ is a second row
    // that takes the toggles when the width runs short. The layouts are kept as members because
    // render() refills them and placeToggles() moves a widget between them.
    setObjectName(u"balanceCard"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new CardFrame(this);
    outer->addWidget(card);
    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    card->body()->addLayout(row);
    row_ = row;
    chipRow_ = new QHBoxLayout;
    chipRow_->setSpacing(6);
    row->addLayout(chipRow_);
    main_ = new QWidget(card);
    mainLayout_ = new QHBoxLayout(main_);
    mainLayout_->setContentsMargins(0, 0, 0, 0);
    mainLayout_->setSpacing(24);
    row->addWidget(main_, 1);
    toggles_ = new NotificationToggles(container_, clientId_, card);
    row->addWidget(toggles_, 0, Qt::AlignRight | Qt::AlignVCenter);
    below_ = new QHBoxLayout;
    // The leading stretch keeps the toggles at the right edge when they are in the lower row.
    below_->addStretch(1);
    card->body()->addLayout(below_);

    // These listeners last as long as the card. The summaries have their own list, as the set of
    // currencies to follow changes with each render().
    subscriptions_ += container_.listen(clientInfoProvider(clientId_), [this] { render(); });
    subscriptions_ += container_.listen(clientCurrenciesProvider(clientId_), [this] { render(); });
    subscriptions_ += container_.listen(effectiveCurrencyIdProvider(clientId_), [this] { render(); });
    subscriptions_ += container_.listen(currentShopInfoProvider, [this] { render(); });
    render();
}

BalanceCard::~BalanceCard() = default;

// The widths below come from minimum sizes only, never from the present geometry, so that the
// toggles' place is the same whichever row they are in now.
int BalanceCard::togglesWidth() const {
    // Counts the gap before the toggles as well, and is 0 while they are hidden. isVisibleTo()
    // ignores whether the card itself is on screen yet.
    return toggles_->isVisibleTo(this) ? toggles_->minimumSizeHint().width() + row_->spacing() : 0;
}

// The width the card needs with the toggles at the end of the balances' row.
int BalanceCard::oneRowWidth() const {
    // The margins are what remains of the layout's minimum after its wider row. With the toggles
    // in the row, a row of 500 in a layout of 540 leaves 40, so the result is 540. With them
    // below, a row of 300 in a layout of 340 leaves 40 again, and adding 200 for the toggles also
    // gives 540.
    const int row = row_->minimumSize().width();
    const int around = layout()->minimumSize().width() - std::max(row, below_->minimumSize().width());
    return around + row + (togglesInRow_ ? 0 : togglesWidth());
}

// Without the toggles in the row: a narrow page puts them under the balances.
QSize BalanceCard::minimumSizeHint() const {
    // Asks for the margins plus the wider of the two rows as they would be when split. With 40 of
    // margins, balances of 300 and toggles of 200, that is 540 - 200 - 300 + 300 = 340. Reporting
    // the one-row width instead would keep a narrow page from ever splitting them.
    QSize size = QWidget::minimumSizeHint();
    const int toggles = togglesWidth();
    const int balances = row_->minimumSize().width() - (togglesInRow_ ? toggles : 0);
    size.setWidth(oneRowWidth() - toggles - balances + std::max(balances, toggles));
    return size;
}

bool BalanceCard::event(QEvent* event) {
    // The base class goes first, so that the widget has handled the event before the toggles are
    // placed.
    const bool done = QWidget::event(event);
    // After a new width, and after the balances or the toggles changed what the row needs.
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) placeToggles();
    return done;
}

void BalanceCard::placeToggles() {
    // Back into the row only with room to spare: a page whose scroll bar comes and goes with the
    // card's height would otherwise move them to and fro for ever.
    const int need = oneRowWidth() + (togglesInRow_ ? 0 : 32);
    const bool fits = width() >= need;
    // Moving the toggles causes another layout request, which leads back here; leaving when
    // nothing changes ends that cycle.
    if (fits == togglesInRow_) return;
    togglesInRow_ = fits;
    if (fits) {
        // A widget must leave its old layout before it joins the other. Its parent stays the same,
        // so it is neither recreated nor loses its state.
        below_->removeWidget(toggles_);
        row_->addWidget(toggles_, 0, Qt::AlignRight | Qt::AlignVCenter);
    } else {
        row_->removeWidget(toggles_);
        below_->addWidget(toggles_);
    }
    // The move changes the size hints, so the parent layout has to ask for them again.
    updateGeometry();
}

void BalanceCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}

QStringList BalanceCard::summaryTexts() const {
    QStringList out;
    for (QLabel* l : main_->findChildren<QLabel*>()) out << l->text();
    return out;
}

// Rebuilds the chips and the balances from scratch on every change. There are two forms: a tile
// for each currency, or the summary of the selected currency with chips to switch it.
void BalanceCard::render() {
    const std::optional<ClientInfo> info = profilepage::loadedInfo(container_, clientId_);
    const QList<CurrencyInfo> currencies = container_.read(clientCurrenciesProvider(clientId_)).valueOr({});
    const qint64 effective = container_.read(effectiveCurrencyIdProvider(clientId_));
    const AsyncValue<std::optional<ShopInfo>> shop = container_.read(currentShopInfoProvider);
    const bool shopDual = shop.hasValue() && shop.value() && shop.value()->showMultiBalanceInList;
    // Either the client's or the shop's setting turns the tiles on, but with a single currency
    // there is nothing to compare and the plain form is used.
    const bool dual = currencies.size() > 1 && ((info && info->showMultiBalance) || shopDual);

    // Deletion is deferred because a chip's click changes the selected currency, which can bring
    // control back here while that chip is still handling its signal.
    for (QAbstractButton* chip : chips_) chip->deleteLater();
    chips_.clear();
    // takeAt() hands over the layout item but does not touch its widget, so both are released
    // separately. A stretch has no widget.
    while (QLayoutItem* item = mainLayout_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    // Must come before the new listeners are added. Otherwise each render would pile up another
    // listener for the same summary, and currencies no longer shown would go on causing redraws.
    summarySubscriptions_.clear();

    // Follows and reads a summary in one step, so only the currencies actually drawn are listened
    // to: all of them as tiles, or just the effective one.
    const auto summaryOf = [this](qint64 currency) {
        summarySubscriptions_ +=
            container_.listen(clientSummaryProvider(ClientCurrencyKey{clientId_, currency}), [this] { render(); });
        return container_.read(clientSummaryProvider(ClientCurrencyKey{clientId_, currency}));
    };
    const auto item = [this](const QString& label, const QString& value, const QString& tone, bool large) {
        auto* w = new QWidget(main_);
        auto* col = new QVBoxLayout(w);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(2);
        QLabel* l = plainLabel(u"caption"_s, w);
        l->setText(label);
        QLabel* v = profilepage::coloured(large ? u"largeTitle"_s : u"emphasis"_s, tone, w);
        v->setText(value);
        col->addWidget(l);
        col->addWidget(v);
        mainLayout_->addWidget(w);
    };

    if (dual) {
        for (const CurrencyInfo& c : currencies) {
            const AsyncValue<ClientSummary> s = summaryOf(c.id);
            auto* tile = new CardFrame(main_);
            tile->setFixedWidth(200);
            tile->setClickable(true);
            // Counts as 0 until the summary arrives, which gives the tile the muted tone, and the
            // amount itself is shown as "…" meanwhile.
            const double left =
                s.hasValue() && s.value().leftBalance ? format::parseAmount(*s.value().leftBalance) : 0.0;
            tile->setProperty("tint", profilepage::balanceTone(left));
            tile->setProperty("current", c.id == effective);
            QLabel* head = plainLabel(u"strong"_s, tile);
            // The star marks the client's preferred currency, which need not be the one selected
            // now; that one is marked by the "current" property.
            head->setText((info && info->preferredCurrencyId == c.id ? u"★ "_s : QString()) +
                          c.code.value_or(QString()).toUpper());
            tile->body()->addWidget(head);
            QLabel* balance = profilepage::coloured(u"heading"_s, profilepage::balanceTone(left), tile);
            balance->setText(s.hasValue() ? format::formatMoney(left, s.value().currencyCode.value_or(QString()))
                                          : u"…"_s);
            tile->body()->addWidget(balance);
            if (s.hasValue()) {
                QLabel* lines = plainLabel(u"caption"_s, tile);
                lines->setText(l10n::tr(u"Расход", u"Chiqim") + u": "_s +
                               format::formatMoney(QStringView(s.value().totalDebts.value_or(u"0"_s))) + u"\n"_s +
                               l10n::tr(u"Приход", u"Kirim") + u": "_s +
                               format::formatMoney(QStringView(s.value().totalRepayments.value_or(u"0"_s))));
                tile->body()->addWidget(lines);
            }
            // Copied for the handler, since `c` refers to a list that is gone once render()
            // returns.
            const qint64 id = c.id;
            connect(tile, &CardFrame::clicked, this,
                    [this, id] { container_.notifier(selectedCurrencyProvider(clientId_)).set(id); });
            mainLayout_->addWidget(tile);
        }
        mainLayout_->addStretch(1);
    } else {
        const QList<qint64> shopCurrencies = shop.hasValue() && shop.value()
                                                 ? shop.value()->enabledCurrencyIds.value_or(QList<qint64>{})
                                                 : QList<qint64>{};
        // The shop's currencies count too: a client with one currency in a shop with two still
        // gets a single chip, which shows what currency the amounts are in.
        if (currencies.size() > 1 || shopCurrencies.size() > 1) {
            for (const CurrencyInfo& c : currencies) {
                // The chips belong to the card and not to main_, so clearing mainLayout_ does not
                // reach them; chips_ records them for removal on the next render.
                auto* chip = new AppButton(QString(), AppButton::Variant::Chip, this);
                chip->setObjectName(u"currencyChip_"_s + QString::number(c.id));
                chip->setCheckable(true);
                chip->setChecked(c.id == effective);
                chip->setText((info && info->preferredCurrencyId == c.id ? u"★ "_s : QString()) +
                              c.code.value_or(QString()).toUpper());
                chip->setToolTip(
                    l10n::tr(u"Правая кнопка — сделать валютой по умолчанию", u"O'ng tugma — standart valyuta qilish"));
                const qint64 id = c.id;
                connect(chip, &QPushButton::clicked, this,
                        [this, id] { container_.notifier(selectedCurrencyProvider(clientId_)).set(id); });
                chipRow_->addWidget(chip);
                chips_ << chip;
            }
        }
        const AsyncValue<ClientSummary> s = summaryOf(effective);
        if (s.hasValue()) {
            const ClientSummary& sum = s.value();
            const QString code = sum.currencyCode.value_or(QString());
            const double left = sum.leftBalance ? format::parseAmount(*sum.leftBalance) : 0.0;
            // Zero falls under the prepayment label, though in the muted tone. Only an amount
            // below zero is labelled as debt and shown in the danger tone.
            item(left >= 0 ? l10n::tr(u"Предоплата", u"Oldindan to'lov") : l10n::tr(u"Остаток долга", u"Qoldiq qarz"),
                 format::formatMoney(left, code), profilepage::balanceTone(left), true);
            item(l10n::tr(u"Расход", u"Chiqim"),
                 format::formatMoney(QStringView(sum.totalDebts.value_or(u"0"_s)), code), u"danger"_s, false);
            item(l10n::tr(u"Приход", u"Kirim"),
                 format::formatMoney(QStringView(sum.totalRepayments.value_or(u"0"_s)), code), u"positive"_s, false);
            // The instalment balance is shown only when there is one; a missing amount counts as 0
            // and adds no column.
            const double instalment = sum.installmentBalance ? format::parseAmount(*sum.installmentBalance) : 0.0;
            if (instalment != 0)
                item(l10n::tr(u"Остаток рассрочки", u"Bo'lib to'lash qoldig'i"), format::formatMoney(instalment, code),
                     u"caution"_s, false);
        } else if (s.hasError()) {
            QLabel* error = profilepage::coloured(u"body"_s, u"danger"_s, main_);
            error->setText(s.error().message);
            mainLayout_->addWidget(error);
            auto* retry = new AppButton(l10n::tr(u"Обновить", u"Yangilash"), AppButton::Variant::Text, main_);
            connect(retry, &QPushButton::clicked, this, [this, effective] {
                // Drops just the failed summary of this client and currency. The listener added by
                // summaryOf() then redraws the card as the new request proceeds.
                container_.invalidate(clientSummaryProvider(ClientCurrencyKey{clientId_, effective}));
            });
            mainLayout_->addWidget(retry);
        } else {
            mainLayout_->addWidget(new Spinner(20, 2, {}, main_));
        }
        mainLayout_->addStretch(1);
    }
    // The switches stay hidden until there is a client to take their state from. Showing them
    // changes the width the row needs, and the resulting layout request makes placeToggles()
    // decide again.
    toggles_->setVisible(info.has_value());
    if (info) toggles_->setInfo(*info);
}

// ---- the page

ClientProfilePage::ClientProfilePage(ProviderContainer& container, qint64 clientId, std::optional<QString> name,
                                     std::optional<QString> phone, QWidget* parent)
    : QWidget(parent),
      container_(container),
      clientId_(clientId),
      routeName_(std::move(name)),
      routePhone_(std::move(phone)) {
    // The name and phone given by the route stand in for the client's until the record loads. The
    // header, the balance card and the tabs are all built before retranslate(), since it and
    // render() use their widgets without null checks.
    setObjectName(u"clientProfilePage"_s);
    // On a short window the page scrolls as a whole, so that the history keeps room for its rows.
    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setObjectName(u"clientProfileContent"_s);
    scroll->setWidget(content);
    pageLayout->addWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    buildHeader(column);
    balance_ = new BalanceCard(container_, clientId_, this);
    column->addWidget(balance_);
    tabs_ = new PageTabBar(u"profileTabs"_s, this);
    tabs_->setFont(theme::uiFont(14, QFont::Medium));
    // The tabs start without text; retranslate() names them and sets their icons.
    for (int i = 0; i < 3; ++i) tabs_->addTab(QString());
    column->addWidget(tabs_, 0, Qt::AlignLeft);
    tabViews_ = new QStackedWidget(this);
    // The views must be added in the order of the tabs, because the tab's index is used directly
    // to choose the view.
    tabViews_->addWidget(buildSettlementTab());
    tabViews_->addWidget(buildReportsTab());
    tabViews_->addWidget(buildNotificationsTab());
    tabViews_->setMinimumHeight(460);
    column->addWidget(tabViews_, 1);
    // Connected after the tabs and views exist, so adding the first tab, which makes it current,
    // does not reach this handler.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int i) {
        // The side tabs load their lists once they are first opened.
        QWidget* view = tabViews_->widget(i);
        // An empty layout means the tab has not been built yet. Once filled it is kept, so
        // returning to the tab does not create its content again.
        if (i > 0 && view && view->layout()->isEmpty()) {
            if (i == 1) view->layout()->addWidget(new ReportsTab(container_, clientId_, view));
            if (i == 2) view->layout()->addWidget(new SmsTab(container_, clientId_, view));
        }
        tabViews_->setCurrentIndex(i);
        // Leaving the settlements tab resets it to the ordinary mode. The render() call then also
        // drops the instalments section, which exists only while its mode is chosen.
        if (i != 0) {
            sub_ = 0;
            render();
        }
    });

    // Only the client and the capabilities affect the page's own widgets; the balance card, the
    // orders and the other sections get the container and follow their data themselves.
    subscriptions_ += container_.listen(clientInfoProvider(clientId_), [this] { render(); });
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { render(); });
    retranslate();
    // Waits until the constructor has returned, so that the caller has had the chance to place the
    // page before a dialog is opened over it.
    firstFrame_ = container_.clock().after(0, this, [this] { takePendingDebt(); });
}

ClientProfilePage::~ClientProfilePage() = default;

void ClientProfilePage::buildHeader(QVBoxLayout* column) {
    // Creates the header's widgets and their click handlers. Texts that depend on the language
    // come from retranslate(), and those that depend on the client, with visibility and enabling,
    // from render().
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    back_ = new QToolButton(this);
    back_->setObjectName(u"profileBack"_s);
    back_->setFont(theme::iconFont(22));
    back_->setText(QString(QChar(icons::arrowBack)));
    back_->setAutoRaise(true);
    connect(back_, &QToolButton::clicked, this,
            [this] { container_.read(navigatorProvider).backOrReplace(u"/home"_s); });
    header->addWidget(back_, 0, Qt::AlignTop);

    avatar_ = new QToolButton(this);
    avatar_->setObjectName(u"profileAvatar"_s);
    avatar_->setFixedSize(52, 52);
    avatar_->setFont(theme::uiFont(20, QFont::DemiBold));
    avatar_->setProperty("role", u"avatar"_s);
    avatar_->setPopupMode(QToolButton::InstantPopup);
    header->addWidget(avatar_, 0, Qt::AlignTop);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    name_ = elidedLabel(u"largeTitle"_s, this);
    name_->setObjectName(u"profileName"_s);
    titleRow->addWidget(name_);
    verified_ = profilepage::coloured({}, u"primary"_s, this);
    verified_->setFont(theme::iconFont(20));
    verified_->setText(QString(QChar(icons::verified)));
    titleRow->addWidget(verified_);
    blockedChip_ = new StatusChip(QString(), AppColors::errorColor(), icons::block, this);
    titleRow->addWidget(blockedChip_);
    // Gets the route's name and phone for now; render() updates them through
    // setShopChatChipIdentity() when the client has loaded.
    chatChip_ = makeShopChatChip(container_, u"client"_s, clientId_, routeName_.value_or(QString()),
                                 routePhone_.value_or(QString()), this);
    titleRow->addWidget(chatChip_);
    loadingMark_ = new Spinner(16, 2, {}, this);
    titleRow->addWidget(loadingMark_);
    titleRow->addStretch(1);
    lines->addLayout(titleRow);
    auto* infoRow = new QHBoxLayout;
    info_ = plainLabel(u"secondary"_s, this, true);
    info_->setObjectName(u"profileInfo"_s);
    info_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    infoRow->addWidget(info_, 1);
    retryInfo_ = new AppButton(QString(), AppButton::Variant::Text, this);
    setTone(retryInfo_, u"danger"_s);
    connect(retryInfo_, &QPushButton::clicked, this, [this] { container_.invalidate(clientInfoProvider(clientId_)); });
    infoRow->addWidget(retryInfo_);
    lines->addLayout(infoRow);
    // Holds the round contact buttons, which render() throws away and creates again. The other
    // header buttons are created once and only change state.
    contacts_ = new QWidget(this);
    contactsLayout_ = new QHBoxLayout(contacts_);
    contactsLayout_->setContentsMargins(0, 0, 0, 0);
    contactsLayout_->setSpacing(8);
    lines->addWidget(contacts_);
    header->addLayout(lines, 1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    limitButton_ = new AppButton(QString(), AppButton::Variant::Outlined, this);
    limitButton_->setObjectName(u"profileLimit"_s);
    setTone(limitButton_, u"caution"_s);
    qrButton_ = new AppButton(u"QR"_s, AppButton::Variant::Outlined, this);
    qrButton_->setObjectName(u"profileQr"_s);
    settingsButton_ = new AppButton(QString(), AppButton::Variant::Outlined, this);
    settingsButton_->setObjectName(u"profileSettings"_s);
    menuButton_ = new QToolButton(this);
    menuButton_->setObjectName(u"profileMenu"_s);
    menuButton_->setFont(theme::iconFont(22));
    menuButton_->setText(QString(QChar(icons::moreVert)));
    menuButton_->setAutoRaise(true);
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setProperty("menuIndicator", false);
    auto* menu = new QMenu(menuButton_);
    menuButton_->setMenu(menu);
    // The menu is filled each time it opens, so it follows the current permissions and language
    // without a listener. Refreshing is open to everyone; editing and deleting need the owner or
    // the matching permission.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        const Capabilities caps = container_.read(currentCapabilitiesProvider);
        if (caps.isOwner || caps.permissions.editClient)
            menu->addAction(u"Mijoz profilini tahrirlash"_s, this, [this] {
                // The client is read when the entry is chosen, so the dialog starts from the
                // newest data and does not open if none is loaded.
                if (const std::optional<ClientInfo> info = profilepage::loadedInfo(container_, clientId_))
                    spawn(showEditClientDialog(this, container_, clientId_, *info), this);
            });
        menu->addAction(l10n::tr(u"Обновить", u"Yangilash"), this, [this] { refreshAll(); });
        if (caps.isOwner || caps.permissions.deleteClient)
            menu->addAction(l10n::tr(u"Хотите удалить клиента?", u"Mijozni o'chirmoqchimisiz?"), this,
                            [this] { deleteClient(); });
    });
    connect(limitButton_, &QPushButton::clicked, this,
            [this] { spawn(showClientLimitDialog(this, container_, clientId_), this); });
    connect(settingsButton_, &QPushButton::clicked, this,
            [this] { spawn(showClientSettingsDialog(this, container_, clientId_), this); });
    connect(qrButton_, &QPushButton::clicked, this, [this] {
        const std::optional<ClientInfo> info = profilepage::loadedInfo(container_, clientId_);
        // The dialog is opened only for a non-empty share link. render() hides the button by the
        // same condition, so the two should change together.
        if (info && info->shareUrl && !info->shareUrl->isEmpty())
            spawn(showClientQrDialog(this, container_, info->name, *info->shareUrl), this);
    });
    for (QWidget* w : {static_cast<QWidget*>(limitButton_), static_cast<QWidget*>(qrButton_),
                       static_cast<QWidget*>(settingsButton_), static_cast<QWidget*>(menuButton_)})
        actions->addWidget(w, 0, Qt::AlignTop);
    header->addLayout(actions);
    column->addLayout(header);
    about_ = plainLabel(u"body"_s, this, true);
    about_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(about_);

    auto* avatarMenu = new QMenu(avatar_);
    avatar_->setMenu(avatarMenu);
    // Viewing the photo is offered only when there is one, while changing it is always offered.
    // The address is copied into the handler, as the loaded record is local to this function.
    connect(avatarMenu, &QMenu::aboutToShow, this, [this, avatarMenu] {
        avatarMenu->clear();
        const std::optional<ClientInfo> info = profilepage::loadedInfo(container_, clientId_);
        if (info && info->imageUrl && !info->imageUrl->isEmpty()) {
            const QString url = *info->imageUrl;
            avatarMenu->addAction(l10n::tr(u"Посмотреть фото", u"Rasmni ko'rish"), this,
                                  [this, url] { spawn(showNetworkImageDialog(this, container_, url), this); });
        }
        avatarMenu->addAction(l10n::tr(u"Изменить фото", u"Rasmni almashtirish"), this, [this] { changePhoto(); });
    });
}

QWidget* ClientProfilePage::buildSettlementTab() {
    auto* tab = new QWidget(this);
    tab->setObjectName(u"settlementTab"_s);
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(12);
    auto* row = new QHBoxLayout;
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    // The button's index is the value of sub_ and also the page index in subViews_: 0 ordinary, 1
    // instalments, 2 rentals. The pages below have to be added in that order.
    for (int i = 0; i < 3; ++i) {
        auto* b = new AppButton(QString(), AppButton::Variant::Chip, tab);
        b->setObjectName(u"settlementSub"_s + QString::number(i));
        b->setCheckable(true);
        // A click only records the mode and lets render() do the rest. That also corrects the
        // checked state, since clicking the chosen button again would otherwise leave none
        // checked.
        connect(b, &QPushButton::clicked, this, [this, i] {
            sub_ = i;
            render();
        });
        subButtons_ << b;
        segments->addWidget(b);
    }
    row->addLayout(segments);
    row->addStretch(1);
    // Groups the three money buttons so that they can be hidden together in the other modes, while
    // each keeps its own visibility by permission.
    ordinaryActions_ = new QWidget(tab);
    auto* actions = new QHBoxLayout(ordinaryActions_);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    saleButton_ = new AppButton(QString(), AppButton::Variant::Outlined, ordinaryActions_);
    saleButton_->setObjectName(u"saleButton"_s);
    repaymentButton_ = new AppButton(QString(), AppButton::Variant::Filled, ordinaryActions_);
    repaymentButton_->setObjectName(u"repaymentButton"_s);
    setTone(repaymentButton_, u"positiveFill"_s);
    repaymentButton_->setProperty("fadeDisabled", true);
    debtButton_ = new AppButton(QString(), AppButton::Variant::Danger, ordinaryActions_);
    debtButton_->setObjectName(u"debtButton"_s);
    // The name and phone travel with the route so that the sales page has them at hand; a value
    // that is absent is left out of the map.
    connect(saleButton_, &QPushButton::clicked, this, [this] {
        const std::optional<ClientInfo> info = profilepage::loadedInfo(container_, clientId_);
        QVariantMap extra;
        if (info && info->name) extra.insert(u"name"_s, *info->name);
        if (info && info->phone) extra.insert(u"phone"_s, *info->phone);
        container_.read(navigatorProvider).push(u"/sales/client/"_s + QString::number(clientId_), extra);
    });
    connect(repaymentButton_, &QPushButton::clicked, this,
            [this] { spawn(showRepaymentDialog(this, container_, clientId_), this); });
    connect(debtButton_, &QPushButton::clicked, this,
            [this] { spawn(showAddDebtDialog(this, container_, clientId_), this); });
    actions->addWidget(saleButton_);
    actions->addWidget(repaymentButton_);
    actions->addWidget(debtButton_);
    row->addWidget(ordinaryActions_);
    column->addLayout(row);

    subViews_ = new QStackedWidget(tab);
    auto* ordinary = new QWidget(subViews_);
    auto* ordinaryColumn = new QVBoxLayout(ordinary);
    ordinaryColumn->setContentsMargins(0, 0, 0, 0);
    ordinaryColumn->setSpacing(12);
    // Both notes are created without text and get it in retranslate(). render() decides which of
    // them is seen.
    blockedNote_ = NoteBox::text(QString(), AppColors::errorColor(), icons::warningFilled, ordinary);
    blockedNote_->setObjectName(u"blockedNote"_s);
    limitNote_ = NoteBox::text(QString(), AppColors::errorColor(), icons::warningFilled, ordinary);
    limitNote_->setObjectName(u"limitNote"_s);
    ordinaryColumn->addWidget(blockedNote_);
    ordinaryColumn->addWidget(limitNote_);
    ordinaryColumn->addWidget(new ClientOrdersSection(container_, clientId_, ordinary));
    history_ = new HistoryTab(container_, clientId_, ordinary);
    ordinaryColumn->addWidget(history_, 1);
    subViews_->addWidget(ordinary);
    // Runs once, for the instalments page. Its text goes into sideTexts_, where
    // renderInstalments() finds it to hide it when the real section takes its place.
    for (int i = 1; i < 2; ++i) {
        auto* placeholder = new QWidget(subViews_);
        auto* l = new QVBoxLayout(placeholder);
        QLabel* text = plainLabel(u"secondaryBody"_s, placeholder, true);
        text->setAlignment(Qt::AlignCenter);
        l->addWidget(text, 1);
        sideTexts_ << text;
        subViews_->addWidget(placeholder);
    }
    // The rentals mode is built when first shown, so that it loads only then and takes the
    // client's name as loaded by that time.
    rentalsSlot_ = new QWidget(subViews_);
    rentalsSlot_->setObjectName(u"rentalsSlot"_s);
    (new QVBoxLayout(rentalsSlot_))->setContentsMargins(0, 0, 0, 0);
    subViews_->addWidget(rentalsSlot_);
    column->addWidget(subViews_, 1);
    return tab;
}

// Built when its mode is chosen and dropped when another is: the section's filter and page
// last as long as it is shown, and it takes the client's currency of that moment.
void ClientProfilePage::renderInstalments() {
    // The null check lets render() call this freely: the section is built on the first call with
    // its mode chosen and then left alone until the mode changes.
    if (sub_ == 1 && !instalmentsSection_) {
        const std::optional<ClientInfo> info = profilepage::loadedInfo(container_, clientId_);
        // The loaded name is preferred, and the route's is used while the client is still loading
        // or has none.
        const std::optional<QString> name = info && info->name ? info->name : routeName_;
        const qint64 currency = container_.read(effectiveCurrencyIdProvider(clientId_));
        sideTexts_[0]->hide();
        subViews_->widget(1)->layout()->setContentsMargins(0, 0, 0, 0);
        instalmentsSection_ = makeClientInstalmentsSection(container_, clientId_, name, currency, subViews_->widget(1));
        subViews_->widget(1)->layout()->addWidget(instalmentsSection_);
    } else if (sub_ != 1 && instalmentsSection_) {
        // The pointer is cleared at once although the widget goes later, so choosing the mode
        // again builds a fresh section instead of finding the old one.
        instalmentsSection_->deleteLater();
        instalmentsSection_ = nullptr;
    }
}

// Leaves the view empty but with a layout: the tab handler looks at that layout to see whether the
// content is still to be built, and adds it there.
QWidget* ClientProfilePage::buildReportsTab() {
    auto* tab = new QWidget(this);
    tab->setObjectName(u"reportsTab"_s);
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    return tab;
}

// Empty for the same reason as the reports view, and filled with the SmsTab when first opened.
QWidget* ClientProfilePage::buildNotificationsTab() {
    auto* tab = new QWidget(this);
    tab->setObjectName(u"notificationsTab"_s);
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    return tab;
}

QString ClientProfilePage::shownName() const { return name_->text(); }
// Takes the part before the first separator, so it depends on render() putting the phone first and
// joining the parts with exactly this string.
QString ClientProfilePage::shownPhone() const { return info_->text().section(u"  ·  "_s, 0, 0); }

QStringList ClientProfilePage::contactActions() const {
    QStringList out;
    // Visibility is asked relative to the row, so the list is right even while the page itself is
    // not shown.
    for (QToolButton* b : contacts_->findChildren<QToolButton*>())
        if (b->isVisibleTo(contacts_)) out << b->objectName();
    return out;
}

void ClientProfilePage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// Sets the texts that depend only on the language and then calls render() for those that also
// depend on the client. It runs once from the constructor and again on each language change.
void ClientProfilePage::retranslate() {
    back_->setToolTip(l10n::tr(u"Назад", u"Orqaga"));
    tabs_->setTabText(1, l10n::tr(u"Отчёты", u"Hisobotlar"));
    tabs_->setTabText(2, l10n::tr(u"Уведомления", u"Bildirishnomalar"));
    tabs_->setTabText(0, l10n::tr(u"Расчеты", u"Hisob-kitob"));
    // In the order of the tabs. The icons are drawn in the palette's text colour as it is at this
    // moment.
    const char16_t tabGlyphs[] = {icons::exchange, icons::document, icons::bell};
    for (int i = 0; i < 3; ++i)
        tabs_->setTabIcon(i, glyphIcon(tabGlyphs[i], palette().color(QPalette::WindowText), 18));
    subButtons_[0]->setText(l10n::tr(u"Обычный", u"Oddiy"));
    subButtons_[1]->setText(l10n::tr(u"Рассрочка", u"Bo'lib to'lash"));
    subButtons_[2]->setText(l10n::tr(u"Аренда", u"Ijara"));
    saleButton_->setText(l10n::tr(u"Продажа", u"Sotuv"));
    repaymentButton_->setText(l10n::tr(u"Приход", u"Kirim"));
    debtButton_->setText(l10n::tr(u"Расход", u"Chiqim"));
    // The casts rely on the notes having been made by NoteBox::text(), whose child is a label. A
    // note with another kind of content would break them.
    static_cast<QLabel*>(static_cast<NoteBox*>(blockedNote_)->child())
        ->setText(l10n::tr(u"Этот пользователь заблокирован", u"Bu foydalanuvchi bloklangan"));
    static_cast<QLabel*>(static_cast<NoteBox*>(limitNote_)->child())
        ->setText(l10n::tr(u"Лимит этого пользователя превышен", u"Bu foydalanuvchining limiti tugagan"));
    limitButton_->setText(u"Limit"_s);
    settingsButton_->setText(l10n::tr(u"Настройки", u"Sozlamalar"));
    static_cast<StatusChip*>(blockedChip_)->setLabel(l10n::tr(u"Заблокирован", u"Bloklangan"));
    verified_->setToolTip(l10n::tr(u"Пользователь Bexlora", u"Bexlora foydalanuvchisi"));
    sideTexts_[0]->setText(l10n::tr(u"Рассрочки клиента появятся здесь", u"Mijozning bo'lib to'lashlari shu yerda"));
    render();
}

// Brings every part of the page in line with the client, the permissions and the chosen mode. It
// can be called at any time after construction, also while the client is loading, when `info` is
// empty and the route's values are used.
void ClientProfilePage::render() {
    const AsyncValue<ClientInfo> value = container_.read(clientInfoProvider(clientId_));
    const std::optional<ClientInfo> info = value.hasValue() ? std::optional<ClientInfo>(value.value()) : std::nullopt;
    const Capabilities caps = container_.read(currentCapabilitiesProvider);

    // A loaded name made only of spaces counts as missing. The order is the loaded name, then the
    // route's, then "—".
    QString name =
        info && info->name && !info->name->trimmed().isEmpty() ? *info->name : routeName_.value_or(QString());
    if (name.trimmed().isEmpty()) name = u"—"_s;
    name_->setText(format::displayText(name));
    const QString trimmed = name.trimmed();
    // The avatar shows the first letter in upper case, "ali" giving "A", or "?" without a name. A
    // character outside the basic plane takes two UTF-16 units, and taking just one would leave
    // half a character.
    avatar_->setText(trimmed.isEmpty() || trimmed == u"—"
                         ? u"?"_s
                         : trimmed.left(trimmed.at(0).isHighSurrogate() ? 2 : 1).toUpper());
    verified_->setVisible(info && info->isBexloraUser);
    blockedChip_->setVisible(info && info->isClientBlocked);
    setShopChatChipIdentity(chatChip_, name, info && info->phone ? *info->phone : routePhone_.value_or(QString()));
    loadingMark_->setVisible(value.isLoading());

    // The phone has to stay the first part, because shownPhone() cuts it out of the joined line.
    // Once the client has loaded its phone is used, even when the route gave another.
    QStringList parts{formatClientPhone(info ? info->phone : routePhone_)};
    if (info && info->shopName && !info->shopName->isEmpty()) parts << *info->shopName;
    if (info && info->address && !info->address->isEmpty()) parts << *info->address;
    if (info && info->latestPurchaseDate)
        parts << l10n::tr(u"Последняя покупка", u"Oxirgi xarid") + u": "_s +
                     format::formatDate(info->latestPurchaseDate);
    info_->setText(parts.join(u"  ·  "_s));
    // Retry is offered only when there is nothing to show. If a refresh fails while the old data
    // is still held, the page keeps showing that data.
    retryInfo_->setVisible(!info && value.hasError());
    if (value.hasError()) retryInfo_->setText(QString(QChar(0x21bb)) + u" "_s + value.error().message);

    // The contact buttons depend on the phone and the coordinates, so they are created anew each
    // time. Deferred deletion keeps a button alive while its own click is still being handled.
    while (QLayoutItem* item = contactsLayout_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    contacts_->setVisible(info.has_value());
    if (info) {
        QToolButton* copy = profilepage::roundAction(icons::copy, u"primary"_s, u"contactCopy"_s, contacts_);
        copy->setToolTip(l10n::tr(u"Скопировать номер", u"Raqamni nusxalash"));
        connect(copy, &QToolButton::clicked, this, [this] { copyPhone(); });
        contactsLayout_->addWidget(copy);
        QString digits;
        // Keeps the digits alone, since the link adds its own plus sign: "+1 (23) 45" becomes
        // "12345". A phone without digits gets no Telegram button.
        for (const QChar c : info->phone.value_or(QString()))
            if (c.isDigit()) digits += c;
        if (!digits.isEmpty()) {
            QToolButton* tg =
                profilepage::roundAction(icons::send, u"telegram"_s, u"contactTelegramPhone"_s, contacts_);
            tg->setToolTip(l10n::tr(u"Написать в Telegram", u"Telegramda yozish"));
            connect(tg, &QToolButton::clicked, this,
                    [this, digits] { container_.read(profileUrlOpenerProvider)(QUrl(u"https://t.me/+"_s + digits)); });
            contactsLayout_->addWidget(tg);
        }
        QToolButton* share = profilepage::roundAction(icons::share, u"positive"_s, u"contactShare"_s, contacts_);
        share->setToolTip(l10n::tr(u"Поделиться", u"Ulashish"));
        connect(share, &QToolButton::clicked, this, [this] { shareInvitation(); });
        contactsLayout_->addWidget(share);
        // Both coordinates are needed for a point on the map. The handler below dereferences them
        // without a check and relies on this condition.
        if (info->latitude && info->longitude) {
            QToolButton* place =
                profilepage::roundAction(icons::location, u"danger"_s, u"contactLocation"_s, contacts_);
            place->setToolTip(l10n::tr(u"Местоположение", u"Joylashuvi"));
            // A copy for the handler, which runs long after this function's `info` is gone.
            const ClientInfo shown = *info;
            connect(place, &QToolButton::clicked, this, [this, shown] {
                spawn(showClientLocationDialog(this, container_, shown.address, shown.name, *shown.latitude,
                                               *shown.longitude),
                      this);
            });
            contactsLayout_->addWidget(place);
        }
        contactsLayout_->addStretch(1);
    }
    // These stay visible but disabled until the client has loaded, unlike the QR button, which is
    // hidden while there is no share link.
    limitButton_->setEnabled(info.has_value());
    settingsButton_->setEnabled(info.has_value());
    menuButton_->setEnabled(info.has_value());
    qrButton_->setVisible(info && info->shareUrl && !info->shareUrl->isEmpty());
    const QString about = info ? info->about.value_or(QString()).trimmed() : QString();
    about_->setVisible(!about.isEmpty());
    about_->setText(l10n::tr(u"О клиенте", u"Mijoz haqida") + u": "_s + about);

    // Sets all three, because the buttons are checkable one by one and do not exclude each other.
    for (int i = 0; i < subButtons_.size(); ++i) subButtons_[i]->setChecked(i == sub_);
    subViews_->setCurrentIndex(sub_);
    if (sub_ == 2) showRentalsSection();
    ordinaryActions_->setVisible(sub_ == 0);
    // Permissions decide which money buttons are seen, and the client's state decides which can be
    // used.
    saleButton_->setVisible(caps.isOwner || caps.permissions.sellFromStock);
    repaymentButton_->setVisible(caps.isOwner || caps.permissions.addRepayment);
    debtButton_->setVisible(caps.isOwner || caps.permissions.addDebt);
    saleButton_->setEnabled(info.has_value());
    repaymentButton_->setEnabled(info.has_value());
    // A blocked client or one over the debt limit cannot take on more debt, but the repayment
    // button stays enabled so that money can still be received.
    debtButton_->setEnabled(info && !info->isClientBlocked && !info->isDebtLimitOver);
    blockedNote_->setVisible(info && info->isClientBlocked);
    // A blocked client gets only the note about the block, so the two notes are never shown
    // together.
    limitNote_->setVisible(info && !info->isClientBlocked && info->isDebtLimitOver);
    renderInstalments();
}

void ClientProfilePage::showRentalsSection() {
    // A filled slot means the section was built already. Unlike the instalments it is kept when
    // the mode changes, so its name stays the one known when it was first shown.
    if (rentalsSlot_->layout()->count() > 0) return;
    const std::optional<ClientInfo> info = profilepage::loadedInfo(container_, clientId_);
    const QString name =
        info && info->name && !info->name->trimmed().isEmpty() ? *info->name : routeName_.value_or(QString());
    rentalsSlot_->layout()->addWidget(makeClientRentalsSection(container_, clientId_, name, rentalsSlot_));
}

void ClientProfilePage::takePendingDebt() {
    // A page that is neither visible nor placed in a parent returns before take(), so the request
    // stays where it is.
    if (!isVisible() && !parentWidget()) return;
    const std::optional<PendingDebtRequest> request = container_.notifier(pendingDebtDialogProvider).take(clientId_);
    if (!request) return;
    spawn(showAddDebtDialog(this, container_, clientId_, AddDebtOptions{request->amount, request->sourceShopId}), this);
}

// Copies the phone as the record holds it, not the formatted text of the header.
void ClientProfilePage::copyPhone() {
    const std::optional<ClientInfo> info = profilepage::loadedInfo(container_, clientId_);
    QGuiApplication::clipboard()->setText(info ? info->phone.value_or(QString()) : QString());
    showSuccess(this, l10n::tr(u"Номер скопирован", u"Raqam nusxalandi"));
}

// Sharing here means putting the text on the clipboard; the message tells the user to send it on.
void ClientProfilePage::shareInvitation() {
    QGuiApplication::clipboard()->setText(profilepage::invitationText(profilepage::loadedInfo(container_, clientId_)));
    showSuccess(this, l10n::tr(u"Текст приглашения скопирован — отправьте клиенту",
                               u"Taklif matni nusxalandi — mijozga yuboring"));
}

// Drops the cached data behind all parts of the page, including tabs not opened yet. The listeners
// of those that are shown then redraw as the new values arrive.
void ClientProfilePage::refreshAll() {
    container_.invalidate(clientInfoProvider(clientId_));
    // Given without a client and currency key, so the refresh is not limited to the currency shown
    // now.
    container_.invalidate(clientSummaryProvider);
    container_.invalidate(clientBalancesProvider(clientId_));
    container_.invalidate(clientHistoryProvider(clientId_));
    container_.invalidate(clientReportsProvider(clientId_));
    container_.invalidate(smsActionsProvider(clientId_));
    container_.invalidate(telegramHistoryProvider(clientId_));
    container_.invalidate(clientOrdersProvider(clientId_));
    // Also asks for the permissions again, so a changed right shows or hides the buttons and the
    // orders section.
    container_.invalidate(capabilitiesProvider);
}

// Picks an image, uploads it and reports only a failure. The page may close while the picker or
// the upload is open, so the coroutine holds a guarded pointer and its own copies of the container
// pointer and the client id.
void ClientProfilePage::changePhoto() {
    QPointer<ClientProfilePage> self(this);
    ProviderContainer* c = &container_;
    const qint64 clientId = clientId_;
    // The coroutine takes its state as parameters: captures would live in the lambda, which is
    // gone once this function returns.
    auto run = [](auto self, auto c, auto clientId) -> QCoro::Task<void> {
        const QStringList picked = co_await c->read(profileFilePickersProvider).images(self, false);
        // An empty list means that nothing was picked. Of several files only the first is
        // uploaded.
        if (picked.isEmpty() || !self) co_return;
        const ProfileWriteOutcome outcome = co_await withLoading(self, uploadClientPhoto(*c, clientId, picked.first()));
        if (self && !outcome.done()) showError(self, outcome.failure->message);
    };
    spawn(run(self, c, clientId), this);
}

void ClientProfilePage::deleteClient() {
    QPointer<ClientProfilePage> self(this);
    ProviderContainer* c = &container_;
    const qint64 clientId = clientId_;
    // Takes its state as parameters for the same reason as in changePhoto(): they are stored in
    // the coroutine itself, while captures would end with the lambda.
    auto run = [](auto self, auto c, auto clientId) -> QCoro::Task<void> {
        const bool yes =
            co_await confirm(self, l10n::tr(u"Хотите удалить клиента?", u"Mijozni o'chirmoqchimisiz?"),
                             l10n::tr(u"Если вы удалите клиента, вся информация о нем будет удалена!",
                                      u"Agar mijozni o'chirsangiz, u haqida barcha ma'lumotlar o'chiriladi!"),
                             l10n::tr(u"Удалить", u"O'chirish"), true);
        // Nothing is sent without a clear yes, nor if the page was closed while the question was
        // open.
        if (!yes || !self) co_return;
        const ProfileWriteOutcome outcome = co_await withLoading(self, removeClient(*c, clientId));
        if (!self) co_return;
        // On failure the page stays open on the client, with the error shown over it.
        if (!outcome.done()) {
            showError(self, outcome.failure->message);
            co_return;
        }
        // The message comes before the navigation, while the page is still there to carry it.
        // After that the container is reached through its own pointer and no longer through the
        // page.
        showSuccess(self, l10n::tr(u"Клиент успешно удален", u"Mijoz muvaffaqiyatli o'chirildi"));
        c->read(navigatorProvider).backOrReplace(u"/home"_s);
    };
    spawn(run(self, c, clientId), this);
}

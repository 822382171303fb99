/*
 * Sells SMS either as a ready package or as a typed number, and never as both at once. The
 * packages come from smsTariffsProvider; the choice lives in the text of count_ and in selected_.
 * Changes to these lead to showPackages(), which rebuilds the tiles from scratch and ends by
 * deciding whether the buy button is enabled. A purchase is a coroutine that works out the price,
 * asks for the payment method, places the order and, once paid, reloads the data and clears the
 * choice. The widget may be destroyed while the coroutine waits, so it is checked again after
 * those waits before it is used.
 */
#include "features/settings/presentation/sms_tariff_section.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/settings/presentation/section_scaffold.h"
#include "features/settings/profile_controller.h"
#include "features/settings/settings_controller.h"
#include "features/subscriptions/subscriptions_controller.h"
#include "features/subscriptions/subscriptions_feature.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/text_field.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace settings {

namespace {

constexpr int smsTileWidth = 220;
// The smallest count that can be ordered by number. Both texts of the error in buy() spell out the
// 10, so they have to change together with it.
constexpr qint64 smsMinimumCount = 10;

QString packageMoney(double amount) { return format::formatMoney(amount, u"UZS"); }

}  // namespace

// Groups the digits for display. Spaces are removed first, so text that is already grouped can be
// passed in again: "1 500" is read as 1500. Empty text, or text with nothing but spaces, stays
// empty instead of turning into 0. A number too large for qint64 fails to convert and is shown as
// 0.
QString thousandsFormat(const QString& text) {
    QString bare = text;
    bare.remove(u' ');
    if (bare.isEmpty()) return {};
    bool ok = false;
    const qint64 n = bare.toLongLong(&ok);
    return format::formatMoney(double(ok ? n : 0));
}

// Reads the field back as a number: "1 500" gives 1500. Unlike thousandsFormat it does not fall
// back to 0; empty, non-numeric or overflowing text gives nullopt, which buy() treats like a count
// below the minimum.
std::optional<qint64> customCountOf(const QString& text) {
    QString bare = text;
    bare.remove(u' ');
    bool ok = false;
    const qint64 n = bare.toLongLong(&ok);
    if (bare.isEmpty() || !ok) return std::nullopt;
    return n;
}

// ---- tile ----

TariffTile::TariffTile(SmsTariff tariff, bool selected, QWidget* parent)
    : QAbstractButton(parent), tariff_(std::move(tariff)), selected_(selected) {
    setObjectName(u"tariffTile_"_s + QString::number(tariff_.id));
    setCursor(Qt::PointingHandCursor);
    // The tile cannot grow or shrink, and paintEvent relies on that: its offsets are meant for 220
    // by 100.
    setFixedSize(sizeHint());
    // paintEvent draws the name from text(). A tariff without a name gets an empty line, and the
    // rest of the tile keeps its place.
    setText(tariff_.name.value_or(QString()));
}

// Built at each call, so a repaint after a language change picks up the new words. The price text
// works the same way.
QString TariffTile::limitText() const {
    return l10n::tr(u"Лимит SMS", u"SMS limiti") + u": "_s + QString::number(tariff_.smsCount) + u" SMS"_s;
}

QString TariffTile::priceText() const { return l10n::tr(u"Цена: ", u"Narxi: ") + packageMoney(double(tariff_.price)); }

QSize TariffTile::sizeHint() const { return {smsTileWidth, 100}; }

void TariffTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so a disabled tile fades as a whole, frame and text included.
    if (!isEnabled()) p.setOpacity(0.5);
    const ThemeColors colors = ThemeColors::of(AppColors::brightness());
    const QColor primary = AppColors::primaryColor();
    const qreal border = selected_ ? 2 : 1;
    // A pen is centred on its path, so the frame is moved in by half the border width; otherwise
    // the outer half of the line would be clipped at the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setPen(QPen(selected_ ? primary : colors.outline, border));
    p.setBrush(colors.surface);
    p.drawRoundedRect(frame, 16, 16);
    if (hasFocus()) {
        p.setPen(QPen(withAlpha(primary, 0.5), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame.adjusted(3, 3, -3, -3), 13, 13);
    }

    const QRectF inner = QRectF(rect()).adjusted(16, 14, -16, -14);
    // The name and the radio mark.
    QFont nameFont = theme::uiFont(17, QFont::DemiBold);
    p.setFont(nameFont);
    p.setPen(primary);
    // The inner area is 188 wide, so the name gets 160. The other 28 hold the 18 pixel radio mark
    // and a gap of 10, and a longer name is elided before it reaches the mark.
    const QRectF nameBox(inner.left(), inner.top(), inner.width() - 28, QFontMetricsF(nameFont).height());
    p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(nameFont).elidedText(text(), Qt::ElideRight, nameBox.width()));
    const QRectF radio(inner.right() - 18, nameBox.center().y() - 9, 18, 18);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(selected_ ? primary : colors.outline, 2));
    p.drawEllipse(radio.adjusted(1, 1, -1, -1));
    if (selected_) {
        p.setPen(Qt::NoPen);
        p.setBrush(primary);
        // Moving in 5 on each side of the 18 pixel mark leaves a dot 8 across inside the ring.
        p.drawEllipse(radio.adjusted(5, 5, -5, -5));
    }
    // The limit.
    const QFont limitFont = theme::uiFont(13);
    p.setFont(limitFont);
    p.setPen(colors.secondaryText);
    const qreal limitTop = nameBox.bottom() + 6;
    const QRectF limitBox(inner.left(), limitTop, inner.width(), QFontMetricsF(limitFont).height());
    p.drawText(limitBox, Qt::AlignLeft | Qt::AlignVCenter, limitText());
    // The price chip.
    const QFont priceFont = theme::uiFont(13, QFont::Bold);
    p.setFont(priceFont);
    const QFontMetricsF pm(priceFont);
    const QString price = priceText();
    // The chip fits its text plus 20, up to the inner width of 188. The text is elided at the
    // chip's width less 12, so an ordinary price is never cut; that starts only when the price is
    // wider than 176.
    const QRectF chip(inner.left(), limitBox.bottom() + 8, std::min(inner.width(), pm.horizontalAdvance(price) + 20),
                      pm.height() + 8);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(primary, 0.1));
    p.drawRoundedRect(chip, 8, 8);
    p.setPen(primary);
    p.drawText(chip, Qt::AlignCenter, pm.elidedText(price, Qt::ElideRight, chip.width() - 12));
}

// ---- section ----

SmsTariffSection::SmsTariffSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"section_sms"_s);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    count_ = new TextField(body);
    count_->setObjectName(u"smsCount"_s);
    QLineEdit* edit = count_->edit();
    // The space has to be accepted along with the digits: the validator judges the whole text at
    // each keystroke, so a field already showing "1 500" would otherwise refuse further digits.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9 ]*"_s), edit));
    clear_ = edit->addAction(glyphIcon(icons::close, AppColors::muted(), 18), QLineEdit::TrailingPosition);
    clear_->setObjectName(u"smsCountClear"_s);
    clear_->setVisible(false);
    connect(clear_, &QAction::triggered, this, [this] {
        count_->edit()->clear();
        // clear() does not emit textEdited, so the handler is called by hand. Without it the tiles
        // would stay disabled and the clear icon would stay visible.
        onTextEdited(QString());
    });
    connect(edit, &QLineEdit::textEdited, this, &SmsTariffSection::onTextEdited);
    column->addWidget(count_);
    column->addSpacing(16);

    packages_ = new QWidget(body);
    packagesColumn_ = new QVBoxLayout(packages_);
    packagesColumn_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(packages_);
    column->addSpacing(20);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    buy_ = new AppButton(AppButton::Variant::Filled, body);
    buy_->setObjectName(u"smsBuy"_s);
    connect(buy_, &QPushButton::clicked, this, [this] { spawn(buy(), this); });
    actions->addWidget(buy_);
    column->addLayout(actions);
    column->addStretch(1);

    auto* scaffold = new SectionScaffold(l10n::tr(u"SMS пакеты", u"SMS paketlar"), body, {}, true, this);
    scaffold_ = scaffold;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);

    // Redraws the packages when the provider changes, for example after the retry in the error
    // panel has invalidated it.
    subscriptions_ += container_.listen(smsTariffsProvider, [this] { showPackages(); });
    // Comes last because it uses the field, the button and the packages column built above. It
    // also draws the first state of the packages, so the constructor has no separate call for
    // that.
    retranslate();
}

SmsTariffSection::~SmsTariffSection() = default;

void SmsTariffSection::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void SmsTariffSection::retranslate() {
    if (auto* scaffold = qobject_cast<SectionScaffold*>(scaffold_))
        scaffold->setTitle(l10n::tr(u"SMS пакеты", u"SMS paketlar"));
    count_->setLabel(l10n::tr(u"Сколько SMS нужно", u"Nechta SMS kerak?"));
    count_->setPlaceholder(l10n::tr(u"Ввдите число", u"Son kiriting"));
    buy_->setText(l10n::tr(u"Купить", u"Xarid qilish"));
    // The tiles are rebuilt as well, so their texts follow the language.
    showPackages();
}

// Every edit is reformatted, and typing a number drops the package: the purchase is the number.
void SmsTariffSection::onTextEdited(const QString& text) {
    const QString shown = thousandsFormat(text);
    QLineEdit* edit = count_->edit();
    // setText does not emit textEdited, so writing the grouped text back does not call this
    // handler again.
    if (edit->text() != shown) edit->setText(shown);
    // The cursor goes to the end of the grouped text, since grouping can shift the digits around
    // the place where the user typed.
    edit->setCursorPosition(int(shown.size()));
    clear_->setVisible(!shown.isEmpty());
    // Emptying the field keeps selected_ as it is; only a number replaces the package.
    if (!shown.isEmpty()) selected_.reset();
    showPackages();
}

// Reached from a tile's click, and tiles are enabled only while the number field is empty, so a
// package and a number are not chosen together.
void SmsTariffSection::select(qint64 id) {
    selected_ = id;
    showPackages();
}

// Throws away the old content and builds one of four states: tiles, nothing for an empty list, an
// error with a retry, or a spinner. A held value is looked at before an error.
void SmsTariffSection::showPackages() {
    while (QLayoutItem* item = packagesColumn_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // This can run inside a tile's own clicked signal, through select(), so the tile must
            // not be deleted on the spot. Hiding it first keeps the old tiles from showing until
            // the event loop removes them.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Both would otherwise point at widgets that are about to be deleted.
    tiles_.clear();
    error_ = nullptr;
    const AsyncValue<QList<SmsTariff>> value = container_.read(smsTariffsProvider);
    if (const QList<SmsTariff>* list = value.valueIf()) {
        if (!list->isEmpty()) {
            auto* flow = new QWidget(packages_);
            flow->setObjectName(u"smsTariffTiles"_s);
            auto* layout = new FlowLayout(flow, 12, 12);
            layout->setContentsMargins(0, 0, 0, 0);
            // Any text in the field disables the tiles, so a package can be picked again only
            // after the number is cleared.
            const bool enabled = count_->text().isEmpty();
            for (const SmsTariff& tariff : *list) {
                auto* tile = new TariffTile(tariff, selected_ == tariff.id, flow);
                tile->setEnabled(enabled);
                // The id is copied for the lambda, because `tariff` refers to an element of the
                // local list, which is gone by the time of a click.
                const qint64 id = tariff.id;
                connect(tile, &QAbstractButton::clicked, this, [this, id] { select(id); });
                layout->addWidget(tile);
                tiles_ << tile;
            }
            packagesColumn_->addWidget(flow);
        }
    } else if (value.hasError()) {
        error_ = new ErrorView(
            value.error().message, [this] { container_.invalidate(smsTariffsProvider); }, packages_);
        packagesColumn_->addWidget(error_);
    } else {
        auto* area = new QWidget(packages_);
        area->setFixedHeight(120);
        auto* centre = new QVBoxLayout(area);
        centre->addWidget(new Spinner(36, 4, {}, area), 0, Qt::AlignCenter);
        packagesColumn_->addWidget(area);
    }
    // Done on each rebuild, because the button depends on the same three things: loaded packages,
    // the selection and the number field.
    followButton();
}

void SmsTariffSection::followButton() {
    const bool loaded = container_.read(smsTariffsProvider).hasValue();
    // Any number enables the button, even one below the minimum. With "5" in the field it can be
    // pressed, and buy() then explains the limit.
    buy_->setEnabled(loaded && (selected_ || !count_->text().isEmpty()));
}

// Each early co_return before the payment succeeds leaves the field and the selection untouched,
// so the user can try again without entering them anew.
QCoro::Task<void> SmsTariffSection::buy() {
    const AsyncValue<QList<SmsTariff>> loaded = container_.read(smsTariffsProvider);
    if (!loaded.hasValue()) co_return;
    const QList<SmsTariff> packages = loaded.value();
    // `self` turns null if the section is destroyed during a wait. The container is kept as a
    // separate pointer because container_ cannot be read through a destroyed section; the
    // container itself must outlive the purchase.
    QPointer<SmsTariffSection> self(this);
    ProviderContainer* c = &container_;
    // The field decides the kind of purchase and is read once, before the first wait, so later
    // edits do not change an order that is already under way.
    const bool byCount = !count_->text().isEmpty();
    const std::optional<qint64> count = customCountOf(count_->text());
    std::optional<qint64> packageId;
    double amount = 0;
    QList<QWidget*> rows;
    if (byCount) {
        // Covers text that is not a usable number, which gives nullopt, as well as one under 10:
        // "9" stops here and "10" goes on.
        if (!count || *count < smsMinimumCount) {
            showError(this, l10n::tr(u"Минимальное количество sms должно быть 10",
                                     u"Minimal SMS miqdori 10 ta bo'lishi kerak"));
            co_return;
        }
        QCoro::Task<ApiResult<SmsCountPrice>> pricing = priceSmsCount(*c, *count);
        const ApiResult<SmsCountPrice> price = co_await withLoading(this, std::move(pricing));
        if (!self) co_return;
        if (price.isFailure()) {
            showError(this, price.failure().message);
            co_return;
        }
        // A typed count is priced by the service, which also names the tariff the order is placed
        // under. The total it returns is shown to the user and passed to the payment dialog.
        packageId = price.data().tariffId;
        amount = double(price.data().totalPrice);
        rows << subscriptions::summaryRow(l10n::tr(u"Количество SMS:", u"SMS soni:"),
                                          format::formatMoney(double(*count)))
             << subscriptions::summaryRow(l10n::tr(u"Цена", u"Narxi"), packageMoney(amount), true);
    } else {
        const auto chosen =
            std::find_if(packages.cbegin(), packages.cend(), [this](const SmsTariff& t) { return selected_ == t.id; });
        // The selected package may no longer be in the loaded list; then nothing is ordered.
        if (chosen == packages.cend()) co_return;
        packageId = chosen->id;
        amount = double(chosen->price);
        rows << subscriptions::summaryRow(chosen->name.value_or(QString()),
                                          QString::number(chosen->smsCount) + u" SMS"_s)
             << subscriptions::summaryRow(l10n::tr(u"Цена", u"Narxi"), packageMoney(amount), true);
    }
    QCoro::Task<std::optional<QString>> choosing = subscriptions::showPaymentMethodDialog(
        this, *c, rows, l10n::tr(u"Купить лимит SMS", u"SMS limit olish"), true, {}, amount);
    const std::optional<QString> code = co_await std::move(choosing);
    // No code means that the dialog ended without a payment method, so no order is placed. The
    // code is checked together with `self`, as the dialog can stay open for a long time.
    if (!code || !self) co_return;
    QCoro::Task<ApiResult<PaymentLink>> ordering =
        orderSms(*c, *code, byCount ? count : std::nullopt, packageId.value_or(0));
    ApiResult<PaymentLink> answer = co_await withLoading(this, std::move(ordering));
    if (!self) co_return;
    QCoro::Task<bool> handling = subscriptions::handlePaymentResult(this, *c, std::move(answer), *code);
    const bool paid = co_await std::move(handling);
    if (!paid) co_return;
    // Comes before the check of `self` on purpose: the SMS have been paid for, so the data is
    // reloaded even if the user has left the section. It needs only the container.
    reloadAfterSmsPurchase(*c);
    if (!self) co_return;
    // Clearing from code emits no textEdited, so the icon, the selection and the tiles are brought
    // up to date by the lines below. The rebuild enables the tiles and disables the buy button, as
    // nothing is chosen any more.
    count_->edit()->clear();
    clear_->setVisible(false);
    selected_.reset();
    showPackages();
}

}  // namespace settings

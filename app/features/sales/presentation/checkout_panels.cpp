/*
 * Builds the checkout's panels for client, payment, deadline and balances, with the small money
 * rules they share. The owner pushes values in through setters, and a refresh step rewrites texts,
 * colours and visibility from the stored fields. User actions go out through stored callbacks, and
 * the widget keeps showing the old value until a setter brings the new one. The paid amount is
 * different: its text lives in an AmountTextController that the payment section both writes and
 * follows. Widgets that handle language or theme changes do so by running their refresh again.
 */
#include "features/sales/presentation/checkout_panels.h"

#include "core/state/spawn.h"
#include "features/sales/data/pos_cart.h"
#include "features/sales/presentation/sales_common.h"
#include "features/sales/sales_texts.h"
#include "shared/format/date_format.h"
#include "shared/format/display_text.h"
#include "shared/format/trade_decimal.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/switch_toggle.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace sales {

namespace {
constexpr char16_t panelPersonFilled = 0xe7fd;
constexpr char16_t panelPersonOutlined = 0xe7ff;
constexpr qint64 panelFrameMs = 16;
// Room around the pill's box for its shift and its glow.
constexpr int panelPillMarginX = 14;
constexpr int panelPillMarginY = 8;
constexpr qreal panelPillRadius = 12;

// Looked up on each call rather than stored, so the next refresh after a theme change picks up the
// new colour.
QColor panelSecondary() { return AppTheme::colors().secondaryText; }

// Starts empty; the owning widget's refresh or setters fill in the text.
QLabel* panelLabel(QWidget* parent, int pixelSize, QFont::Weight weight = QFont::Normal, bool wrap = false) {
    QLabel* label = plainLabel({}, parent, wrap);
    label->setFont(theme::uiFont(pixelSize, weight));
    return label;
}

// A colour of its own, or (none) the inherited text colour.
void panelTint(QLabel* label, std::optional<QColor> colour) {
    if (!colour) {
        // An empty palette removes an earlier tint, so the parent's colour comes through again.
        label->setPalette(QPalette());
        return;
    }
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, *colour);
    label->setPalette(pal);
}

QString panelColourName(const QColor& c) { return c.name(QColor::HexRgb); }

// Texts and tints are set by code, so neither kind of change reaches them until the widget sets
// them again.
bool panelRestyle(const QEvent* event) { return event->type() == QEvent::LanguageChange || isThemeChange(event); }
}  // namespace

QString panelMoney(double amount, const QString& currencyCode) { return cartMoney(amount, currencyCode); }

QString panelBalance(double amount, const QString& currencyCode) {
    // The trim matters when the code is empty: it removes the space left at the end.
    return (format::formatTradeBalanceDecimal(currencyCode, amount) + u' ' + currencyCode).trimmed();
}

QColor panelBalanceColor(double amount) {
    // Less than half a hundredth counts as zero: 0.004 is neutral, 0.01 positive and -0.01 an
    // error colour. balancePreviewRows() uses the same limit to leave out settled currencies.
    if (std::abs(amount) < 0.005) return panelSecondary();
    return amount > 0 ? AppColors::positive() : AppColors::errorColor();
}

// Text that yields no number counts as payment in full: with a total of 12000 the result is 12000,
// and so no debt appears.
double paidFromInput(QStringView text, double total) { return parseDecimalInput(text).value_or(total); }

// A total of 12000 with 5000 paid leaves 7000; with 15000 paid the difference is negative and the
// debt is 0.
double remainingDebtOf(double total, double paid) { return std::max(0.0, round2(total - paid)); }

// ---- AmountTextController

void AmountTextController::setText(const QString& text) {
    // Equal text stops here, so a field and its controller can pass a change to each other without
    // looping.
    if (text == text_) return;
    text_ = text;
    emit textChanged(text_);
}

// ---- ClientPill

ClientPill::ClientPill(QWidget* parent) : QWidget(parent) {
    setObjectName(u"clientPill"_s);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Many balances wrap onto a second line rather than being cut.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The box is a plain child that placeBox() positions, not part of a layout on the pill; that
    // is what lets the shake move it sideways.
    box_ = new QWidget(this);
    // Clicks land on the pill, whichever label is under the pointer.
    box_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(box_);
    row->setContentsMargins(14, 10, 12, 10);
    row->setSpacing(10);
    icon_ = new IconWidget(
        panelPersonOutlined, 26, [this] { return iconColor(); }, box_);
    row->addWidget(icon_);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    // A long name wraps, and the pill grows to hold it.
    name_ = panelLabel(box_, 16, QFont::DemiBold, true);
    // Ignored takes the name's own width out of the layout's wishes, so a long name wraps instead
    // of widening the pill.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    balances_ = new QLabel(box_);
    // The balances are HTML built in refresh(), which escapes the text it puts in.
    balances_->setTextFormat(Qt::RichText);
    balances_->setFont(theme::uiFont(13));
    balances_->setWordWrap(true);
    column->addWidget(name_);
    column->addWidget(balances_);
    row->addLayout(column, 1);
    choose_ = panelLabel(box_, 13, QFont::Medium);
    row->addWidget(choose_);
    chevron_ = new IconWidget(
        icons::chevronRight, 20, [] { return AppColors::primaryColor(); }, box_);
    row->addWidget(chevron_);
    // Has to come last: refresh() touches the icon, labels and chevron created above.
    refresh();
}

ClientPill::~ClientPill() = default;

void ClientPill::setClient(std::optional<RecentClient> client) {
    client_ = std::move(client);
    // Passing no client brings back the prompt to pick one, along with the prompt's colours.
    refresh();
}

void ClientPill::setOnTap(std::function<void()> onTap) {
    onTap_ = std::move(onTap);
    // The choose text, the chevron and the cursor depend on isTappable(), so they are brought up
    // to date here.
    refresh();
}

void ClientPill::setAttention(bool attention) {
    if (attention_ == attention) return;
    attention_ = attention;
    refresh();
}

// Four full swings that fade out as v goes from 0 to 1. At v = 1/16 the sine is 1 and the shift 10
// * 0.9375 = 9.375 px; at 3/16 it is -8.125. The shift stays under 10 px, within the 14 px side
// margin.
double ClientPill::shakeOffset(double v) { return std::sin(8 * std::numbers::pi * v) * 10 * (1 - v); }

// Six pulses, since abs() folds three sine periods. The first peaks at v = 1/12 with about 0.97,
// the last at 11/12 with about 0.63, and v = 1 ends at zero.
double ClientPill::shakeGlow(double v) { return std::abs(std::sin(6 * std::numbers::pi * v)) * (1 - 0.4 * v); }

void ClientPill::shake() {
    clock_ = &OverlayHost::clockFor(this);
    // A call during a running shake sets the start anew, so the movement begins again from v = 0.
    shakeStart_ = clock_->nowMs();
    shaking_ = clock_->every(panelFrameMs, this, [this] { frame(); });
    // Draws the first state at once instead of waiting for the first tick.
    frame();
}

void ClientPill::frame() {
    // Progress comes from elapsed time, not from counting ticks, so late ticks skip positions but
    // do not lengthen the shake. Without a clock v is 1, the resting state.
    const double v = clock_ ? double(clock_->nowMs() - shakeStart_) / shakeMs : 1;
    if (v >= 1) {
        shaking_.cancel();
        // Reset to exact zero, so the box returns to its place and paintEvent() draws no glow.
        offset_ = 0;
        glow_ = 0;
    } else {
        offset_ = shakeOffset(v);
        glow_ = shakeGlow(v);
    }
    placeBox();
    update();
}

// A chosen client outranks attention_, which shows just while no client is set. boxBorder() and
// boxBorderWidth() follow the same order and must stay in step with this.
QColor ClientPill::boxBackground() const {
    if (client_) return withAlpha(AppColors::primaryColor(), 0.08);
    if (attention_) return withAlpha(AppColors::errorColor(), 0.14);
    return withAlpha(AppColors::attention(), 0.12);
}

QColor ClientPill::boxBorder() const {
    if (client_) return withAlpha(AppColors::primaryColor(), 0.40);
    if (attention_) return AppColors::errorColor();
    return withAlpha(AppColors::attention(), 0.40);
}

qreal ClientPill::boxBorderWidth() const { return !client_ && attention_ ? 2 : 1; }

QColor ClientPill::iconColor() const { return client_ ? AppColors::primaryColor() : AppColors::attention(); }

void ClientPill::refresh() {
    // From here the whole look is rebuilt from client_ and the current language and theme, so
    // calling it repeatedly does no harm to the state.
    icon_->setGlyph(client_ ? panelPersonFilled : panelPersonOutlined);
    if (client_) {
        name_->setText(format::displayText(client_->name));
        // Colours are written into the HTML as names, so a theme change needs the string built
        // again; a palette would not reach them.
        QString html = u"<span style=\"color:%1\">"_s.arg(panelColourName(panelSecondary())) +
                       (sales_texts::currentBalance() + u": "_s).toHtmlEscaped() + u"</span>"_s;
        bool first = true;
        for (const ClientBalance& b : client_->allBalances()) {
            if (!first) html += u"&nbsp;&nbsp;\u00B7&nbsp;&nbsp;"_s;
            first = false;
            // Escaping comes before the spaces are replaced. The other way round, the ampersand of
            // the inserted entity would be escaped too and show up as text.
            html += u"<span style=\"color:%1; font-weight:600\">"_s.arg(panelColourName(panelBalanceColor(b.amount))) +
                    // An amount never breaks across lines; the gaps between amounts may.
                    panelBalance(b.amount, b.currencyCode).toHtmlEscaped().replace(u' ', u"&nbsp;"_s) + u"</span>"_s;
        }
        balances_->setText(html);
    } else {
        name_->setText(sales_texts::pickClient());
    }
    // Without a client the label keeps its old text and is merely hidden; the next client
    // overwrites it.
    balances_->setVisible(client_.has_value());
    choose_->setText(sales_texts::choose() + u" (F4)"_s);
    panelTint(choose_, AppColors::primaryColor());
    choose_->setVisible(isTappable());
    chevron_->setVisible(isTappable());
    setCursor(isTappable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // New text can change the wrapped height, so the parent layout has to ask for it again.
    updateGeometry();
    placeBox();
    update();
}

QSize ClientPill::sizeHint() const { return box_->sizeHint() + QSize(2 * panelPillMarginX, 2 * panelPillMarginY); }

// The text wraps within the box, not the whole pill, so the side margins come off first. A width
// of 300 asks the layout about 272; if it answers 46, the pill needs 46 + 16 = 62. A negative
// answer means the layout has no such height, and the hint's is used.
int ClientPill::heightForWidth(int width) const {
    const int inner = box_->layout()->heightForWidth(width - 2 * panelPillMarginX);
    return (inner < 0 ? box_->sizeHint().height() : inner) + 2 * panelPillMarginY;
}

// The low minimum width lets a narrow column squeeze the pill; the height covers the box at its
// preferred size.
QSize ClientPill::minimumSizeHint() const { return QSize(120, box_->sizeHint().height() + 2 * panelPillMarginY); }

void ClientPill::placeBox() {
    // The shake translates the box without resizing it, so the text does not wrap anew while it
    // moves.
    box_->setGeometry(rect()
                          .adjusted(panelPillMarginX, panelPillMarginY, -panelPillMarginX, -panelPillMarginY)
                          .translated(int(std::lround(offset_)), 0));
}

void ClientPill::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBox();
}

void ClientPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Background and border follow the box's present geometry, so they move together with the
    // labels during a shake.
    const QRectF r = QRectF(box_->geometry());
    if (glow_ > 0) {
        // A soft shadow of the error colour: spread 2, blurred over 18 px in rings.
        constexpr int rings = 9;
        const qreal alpha = glow_ * 0.55;
        p.setPen(Qt::NoPen);
        // Drawn from the outside in, so the overlapping fills grow denser towards the box. Ring 9
        // reaches 11 px out with about 0.025 of alpha, ring 1 reaches 3 px with about 0.22 of it.
        for (int i = rings; i >= 1; --i) {
            const qreal grow = 2 + 18.0 * i / rings / 2;
            QColor c = AppColors::errorColor();
            c.setAlphaF(float(alpha * (1.0 - qreal(i - 1) / rings) / rings * 2));
            p.setBrush(c);
            p.drawRoundedRect(r.adjusted(-grow, -grow, grow, grow), panelPillRadius + grow, panelPillRadius + grow);
        }
    }
    const qreal w = boxBorderWidth();
    QPainterPath path;
    // A pen straddles its path, so the path is pulled in by half the border: 1 px for a border of
    // 2, which keeps the stroke inside the box.
    path.addRoundedRect(r.adjusted(w / 2, w / 2, -w / 2, -w / 2), panelPillRadius, panelPillRadius);
    // The glow's rings are filled and reach under the box. The surface colour covers them before
    // the translucent background goes on top.
    p.fillPath(path, AppTheme::colors().surface);
    p.fillPath(path, boxBackground());
    p.setPen(QPen(boxBorder(), w));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void ClientPill::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // Letting go outside the pill cancels the tap. The callback runs last, after this handler is
    // done with its own work.
    if (event->button() == Qt::LeftButton && onTap_ && rect().contains(event->position().toPoint())) onTap_();
}

void ClientPill::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (panelRestyle(event)) refresh();
}

// ---- TotalRow

TotalRow::TotalRow(QWidget* parent) : QWidget(parent) {
    setObjectName(u"totalRow"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    label_ = panelLabel(this, 17, QFont::DemiBold);
    value_ = panelLabel(this, 24, QFont::Bold);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(label_);
    row->addStretch(1);
    row->addWidget(value_);
    panelTint(value_, AppColors::primaryColor());
}

void TotalRow::setLabel(const QString& label) { label_->setText(label); }

void TotalRow::setValue(const QString& value) {
    value_->setText(value);
    // Tinted with each new value, so the amount takes whatever the primary colour is at that time.
    panelTint(value_, AppColors::primaryColor());
}

// ---- PaymentSection

const QList<QString>& PaymentSection::paymentTypes() {
    // The order is shared state: chips_ is filled in this order, and chip() and refresh() match
    // the two lists by index.
    static const QList<QString> types{u"nasiya"_s, u"cash"_s, u"card"_s, u"terminal"_s, u"bank_account"_s};
    return types;
}

PaymentSection::PaymentSection(QWidget* parent) : QWidget(parent) {
    setObjectName(u"paymentSection"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    title_ = panelLabel(this, 15, QFont::DemiBold);
    column->addWidget(title_);
    // The chips wrap onto a second row in the narrow column of a window under 1280 wide.
    auto* chipBox = new QWidget(this);
    auto* chips = new FlowLayout(chipBox, 6, 6);
    for (const QString& type : paymentTypes()) {
        auto* chip = new AppButton(AppButton::Variant::Chip, chipBox);
        chip->setObjectName(u"paymentChip_"_s + type);
        chip->setCheckable(true);
        // A checkable button has already toggled itself by the time clicked arrives, so its state
        // is put back before the choice is reported.
        connect(chip, &QPushButton::clicked, this, [this, chip, type] {
            // The chip shows the dialog's type until the dialog says otherwise.
            chip->setChecked(type == type_);
            if (onTypeChanged_) onTypeChanged_(type);
        });
        chips_ << chip;
        chips->addWidget(chip);
    }
    column->addWidget(chipBox);

    amountBox_ = new QWidget(this);
    auto* amount = new QVBoxLayout(amountBox_);
    amount->setContentsMargins(0, 4, 0, 0);
    amount->setSpacing(6);
    amountLabel_ = plainLabel(u"inputLabel"_s, amountBox_);
    amount->addWidget(amountLabel_);
    field_ = new PrefixLineEdit(amountBox_);
    field_->setObjectName(u"paidAmountField"_s);
    field_->setValidator(decimalInputFormatter());
    field_->setFont(theme::uiFont(17, QFont::DemiBold));
    amount->addWidget(field_);
    refusal_ = plainLabel(u"error"_s, amountBox_, true);
    refusal_->setObjectName(u"paidAmountRefusal"_s);
    amount->addWidget(refusal_);
    hint_ = panelLabel(amountBox_, 13, QFont::Normal, true);
    amount->addWidget(hint_);
    debtLine_ = panelLabel(amountBox_, 15, QFont::Bold, true);
    amount->addWidget(debtLine_);
    overpayLine_ = panelLabel(amountBox_, 15, QFont::Bold, true);
    amount->addWidget(overpayLine_);
    column->addWidget(amountBox_);
    // textEdited fires for typing but not for setText(), so text that arrives from the controller
    // is not sent back to it. The refresh here also covers a section that has no controller.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (controller_) controller_->setText(text);
        refresh();
    });
    refresh();
}

void PaymentSection::setTitle(std::optional<QString> title) {
    titleText_ = std::move(title);
    // With no title given, refresh() falls back to the standard payment type label.
    refresh();
}

void PaymentSection::setTotal(double total) {
    total_ = total;
    refresh();
}

void PaymentSection::setPaymentType(const QString& paymentType) {
    type_ = paymentType;
    refresh();
}

void PaymentSection::setOnTypeChanged(std::function<void(const QString&)> onTypeChanged) {
    onTypeChanged_ = std::move(onTypeChanged);
}

void PaymentSection::setAmountController(AmountTextController* controller) {
    // Setting the same controller again must not connect a second time or rewrite the field.
    if (controller == controller_) return;
    // Without this the previous controller would go on writing its text into the field.
    disconnect(following_);
    controller_ = controller;
    if (controller) {
        following_ = connect(controller, &AmountTextController::textChanged, this, [this](const QString& text) {
            // When the change began in this field the texts already match; setting it again would
            // throw the cursor to the end while the user types.
            if (field_->text() != text) field_->setText(text);
            refresh();
        });
    }
    // The field takes over the new controller's present text, or empties when there is none;
    // textChanged alone would report later changes but not this one.
    field_->setText(controller ? controller->text() : QString());
    refresh();
}

void PaymentSection::setCurrencyCode(const QString& currencyCode) {
    code_ = currencyCode;
    refresh();
}

double PaymentSection::paid() const { return paidFromInput(controller_ ? controller_->text() : QString(), total_); }

double PaymentSection::remainingDebt() const {
    // The debt stays between nothing and the full total: a paid amount of -100 on 12000 gives
    // 12100, cut to 12000. The inner max keeps the upper bound at zero or more for a negative
    // total, as std::clamp requires.
    return std::clamp(remainingDebtOf(total_, paid()), 0.0, std::max(0.0, total_));
}

AppButton* PaymentSection::chip(const QString& paymentType) const {
    const qsizetype i = paymentTypes().indexOf(paymentType);
    // A type outside paymentTypes() has no chip, so callers must expect null.
    return i < 0 ? nullptr : chips_.at(i);
}

void PaymentSection::refresh() {
    title_->setText(titleText_.value_or(sales_texts::paymentTypeLabel()));
    for (qsizetype i = 0; i < chips_.size(); ++i) {
        chips_[i]->setText(sales_texts::paymentLabel(paymentTypes().at(i)));
        chips_[i]->setChecked(paymentTypes().at(i) == type_);
    }
    const bool onCredit = type_ == u"nasiya";
    amountBox_->setVisible(!onCredit);
    // On credit the amount block is hidden and its texts are left as they were; choosing another
    // type runs refresh() again and renews them.
    if (onCredit) return;
    amountLabel_->setText(sales_texts::paidAmount());
    field_->setPlaceholderText(format::formatTradeMoney(total_, code_));
    field_->setSuffix(code_);
    const QString refusal = decimalInputError(controller_ ? controller_->text() : QString());
    refusal_->setText(refusal);
    refusal_->setVisible(!refusal.isEmpty());
    const double paidNow = paid();
    // Compared exactly: the hint tells what was typed, not what the sale will count as paid.
    hint_->setText(paidNow < total_   ? sales_texts::hintLess()
                   : paidNow > total_ ? sales_texts::hintMore()
                                      : sales_texts::hintExact());
    panelTint(hint_, panelSecondary());
    // The debt has been through round2() while the hint compares exact values. A shortfall that
    // rounds to zero therefore shows the hint for paying less but no debt line.
    const double debt = remainingDebt();
    debtLine_->setVisible(debt > 0);
    debtLine_->setText(sales_texts::remainingDebt() + u": "_s + panelMoney(debt, code_));
    panelTint(debtLine_, AppColors::red());
    // The overpaid part is the plain difference: 15000 paid on 12000 shows 3000.
    overpayLine_->setVisible(paidNow > total_);
    overpayLine_->setText(sales_texts::overpayToBalance() + u": "_s + panelMoney(paidNow - total_, code_));
    panelTint(overpayLine_, AppColors::primaryColor());
}

void PaymentSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (panelRestyle(event)) refresh();
}

// ---- DeadlinePicker

DeadlinePicker::DeadlinePicker(QWidget* parent) : QFrame(parent) {
    setObjectName(u"deadlinePicker"_s);
    // Lets the picker take focus by Tab as well as by click; keyPressEvent() and the focus border
    // depend on it.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 6, 4);
    row->setSpacing(10);
    auto* icon = new IconWidget(
        icons::calendar, 20, [] { return panelSecondary(); }, this);
    // Icon and text pass their clicks to the frame, which opens the calendar. The clear button
    // keeps its own, so clearing does not open it.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    text_ = panelLabel(this, 15, QFont::Medium);
    text_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(text_, 1);
    clear_ = new QToolButton(this);
    clear_->setObjectName(u"deadlineClear"_s);
    clear_->setFont(theme::iconFont(18));
    clear_->setText(QString(QChar(icons::close)));
    clear_->setAutoRaise(true);
    clear_->setCursor(Qt::PointingHandCursor);
    // Reports the wish to clear and leaves deadline_ alone; the display changes when setDeadline()
    // is called.
    connect(clear_, &QToolButton::clicked, this, [this] {
        if (onChanged_) onChanged_(std::nullopt);
    });
    row->addWidget(clear_);
    refresh();
}

void DeadlinePicker::setDeadline(std::optional<QDate> deadline) {
    deadline_ = deadline;
    refresh();
}

void DeadlinePicker::setOnChanged(std::function<void(std::optional<QDate>)> onChanged) {
    onChanged_ = std::move(onChanged);
}

// The offsets are seconds from the local time: the first date is 1 day back, the last 1095 days
// ahead, and the calendar opens on the set deadline or else 7 days ahead.
DeadlinePicker::Range DeadlinePicker::pickerRange(const QDateTime& now) const {
    const QDateTime local = now.toLocalTime();
    return Range{local.addSecs(-86'400).date(), local.addSecs(94'608'000).date(),
                 deadline_.value_or(local.addSecs(604'800).date())};
}

void DeadlinePicker::refresh() {
    text_->setText(deadline_ ? format::formatDate(QDateTime(*deadline_, QTime(0, 0))) : sales_texts::deadline());
    // A chosen date takes the inherited text colour; the placeholder is drawn in the secondary
    // one.
    panelTint(text_, deadline_ ? std::nullopt : std::optional<QColor>(panelSecondary()));
    clear_->setVisible(deadline_.has_value());
    update();
}

void DeadlinePicker::openPicker() {
    // Time comes from the overlay host's clock, the same source the pill uses for its shake.
    const Range range = pickerRange(OverlayHost::clockFor(this).now());
    // The coroutine takes what it needs as parameters; a lambda's captures would be gone.
    auto run = [](QPointer<DeadlinePicker> self, Range range) -> QCoro::Task<void> {
        const std::optional<QDate> picked = co_await pickDate(self, range.initial, range.first, range.last);
        // The picker may be destroyed while the calendar is open, so the guarded pointer is tested
        // after the wait. A calendar that returns no date leaves the deadline as it was.
        if (self && picked && self->onChanged_) self->onChanged_(*picked);
    };
    spawn(run(QPointer<DeadlinePicker>(this), range), this);
}

void DeadlinePicker::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) openPicker();
}

void DeadlinePicker::keyPressEvent(QKeyEvent* event) {
    // Gives the keyboard the same way in as a click; other keys go on to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        openPicker();
        return;
    }
    QFrame::keyPressEvent(event);
}

void DeadlinePicker::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (panelRestyle(event)) refresh();
}

void DeadlinePicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(path, withAlpha(panelSecondary(), 0.10));
    if (hasFocus()) {
        p.setPen(QPen(AppTheme::colors().focusBorder, 1.5));
        p.drawPath(path);
    }
}

// ---- GeneralClientSwitch

GeneralClientSwitch::GeneralClientSwitch(QWidget* parent) : QWidget(parent) {
    setObjectName(u"generalClientSwitch"_s);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    title_ = panelLabel(this, 15, QFont::DemiBold);
    explanation_ = panelLabel(this, 13, QFont::Normal, true);
    for (QLabel* l : {title_, explanation_}) {
        // Clicks on the texts fall through to the row, so the whole row works as the switch.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(l);
    }
    row->addLayout(column, 1);
    toggle_ = new SwitchToggle(this);
    toggle_->setObjectName(u"generalClientToggle"_s);
    connect(toggle_, &QAbstractButton::clicked, this, [this](bool checked) {
        // The switch shows the dialog's value until the dialog passes the new one.
        toggle_->setChecked(value_);
        if (onChanged_) onChanged_(checked);
    });
    row->addWidget(toggle_, 0, Qt::AlignVCenter);
    refresh();
}

void GeneralClientSwitch::setValue(bool value) {
    value_ = value;
    refresh();
}

void GeneralClientSwitch::setOnChanged(std::function<void(bool)> onChanged) { onChanged_ = std::move(onChanged); }

void GeneralClientSwitch::refresh() {
    // setChecked() does not emit clicked, so showing the value cannot trigger the callback.
    toggle_->setChecked(value_);
    title_->setText(sales_texts::generalClient());
    explanation_->setText(value_ ? sales_texts::generalClientOn() : sales_texts::generalClientOff());
    panelTint(explanation_, panelSecondary());
}

void GeneralClientSwitch::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // Asks for the opposite of value_ without storing it. The toggle handles clicks on itself, so
    // one click does not report twice.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onChanged_)
        onChanged_(!value_);
}

void GeneralClientSwitch::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (panelRestyle(event)) refresh();
}

// ---- ConfirmationSummary

ConfirmationSummary::ConfirmationSummary(QWidget* parent) : QWidget(parent) {
    setObjectName(u"confirmationSummary"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    totalLine_ = panelLabel(this, 14);
    paidLine_ = panelLabel(this, 14);
    resultLine_ = panelLabel(this, 15, QFont::Bold);
    for (QLabel* l : {totalLine_, paidLine_, resultLine_}) column->addWidget(l);
    refresh();
}

void ConfirmationSummary::setValues(double total, double paid, const QString& currencyCode) {
    total_ = total;
    paid_ = paid;
    code_ = currencyCode;
    refresh();
}

// Repeats the condition that refresh() uses to tint the result line; the two must change together.
QColor ConfirmationSummary::resultColor() const {
    return !showsOverpayment() && remainingDebt() > 0 ? AppColors::red() : palette().color(QPalette::WindowText);
}

void ConfirmationSummary::refresh() {
    totalLine_->setText(sales_texts::total() + u": "_s + panelMoney(total_, code_));
    paidLine_->setText(sales_texts::paidAmount() + u": "_s + panelMoney(paid_, code_));
    const bool over = showsOverpayment();
    // The last line has two uses: with an overpayment it names the surplus, otherwise the debt,
    // which may be zero and then keeps the inherited colour.
    resultLine_->setText(over ? sales_texts::overpayToBalance() + u": "_s + panelMoney(paid_ - total_, code_)
                              : sales_texts::remainingDebt() + u": "_s + panelMoney(remainingDebt(), code_));
    panelTint(resultLine_, !over && remainingDebt() > 0 ? std::optional<QColor>(AppColors::red()) : std::nullopt);
}

void ConfirmationSummary::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (panelRestyle(event)) refresh();
}

// ---- BalancePreview

QList<BalancePreviewRow> balancePreviewRows(const RecentClient& client, const QList<SaleCurrencyLine>& lines) {
    QList<QString> codes;
    // Currencies of this sale come first, in the order of its lines.
    for (const SaleCurrencyLine& line : lines) codes << line.currencyCode;
    const auto sold = [&lines](const QString& code) {
        return std::any_of(lines.begin(), lines.end(),
                           [&code](const SaleCurrencyLine& l) { return l.currencyCode == code; });
    };
    // Then come the client's other currencies with a balance that is not settled. The sale does
    // not touch them, so before and after are equal.
    for (const ClientBalance& b : client.allBalances())
        if (std::abs(b.amount) >= 0.005 && !sold(b.currencyCode)) codes << b.currencyCode;
    QList<BalancePreviewRow> rows;
    for (const QString& code : codes) {
        const double before = client.balanceIn(code);
        // Paying less than the total lowers the balance. With 2000 before, a total of 12000 and
        // 5000 paid, the change is -7000 and the row ends at -5000.
        double change = 0;
        for (const SaleCurrencyLine& l : lines)
            if (l.currencyCode == code) change += l.paid - l.total;
        rows.push_back({code, before, before + change});
    }
    return rows;
}

BalancePreview::BalancePreview(QWidget* parent) : QWidget(parent) {
    setObjectName(u"balancePreview"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading_ = panelLabel(this, 14, QFont::DemiBold);
    columns_ = panelLabel(this, 12);
    columns_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    heading->addWidget(heading_);
    heading->addStretch(1);
    heading->addWidget(columns_);
    column->addLayout(heading);
    lines_ = new QWidget(this);
    auto* grid = new QGridLayout(lines_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    // The last column takes the spare width, which pushes the right-aligned new balances to the
    // edge.
    grid->setColumnStretch(2, 1);
    column->addWidget(lines_);
    retranslate();
}

void BalancePreview::setValues(const RecentClient& client, const QList<SaleCurrencyLine>& lines) {
    rows_ = balancePreviewRows(client, lines);
    // Every key typed in a paid amount lands here: the labels stay while the rows keep their count.
    if (rowLabels_.size() == rows_.size()) {
        showRows();
        return;
    }
    // The cast holds because the constructor gives lines_ a grid layout.
    auto* grid = static_cast<QGridLayout*>(lines_->layout());
    // Cleared before the labels are deleted, so the list holds no pointers to dead widgets.
    rowLabels_.clear();
    // takeAt() hands over the layout item but does not delete the label it holds, so both are
    // deleted here.
    while (QLayoutItem* item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < int(rows_.size()); ++i) {
        QLabel* before = panelLabel(lines_, 15, QFont::Medium);
        QLabel* arrow = panelLabel(lines_, 14);
        arrow->setText(u"\u2192"_s);
        QLabel* after = panelLabel(lines_, 16, QFont::Bold);
        after->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(before, i, 0);
        grid->addWidget(arrow, i, 1);
        grid->addWidget(after, i, 2);
        // Restores the rule that showRows() relies on: one pair of labels for each entry of rows_,
        // at the same index.
        rowLabels_.push_back({before, after});
    }
    showRows();
}

void BalancePreview::showRows() {
    for (int i = 0; i < int(rows_.size()); ++i) {
        const BalancePreviewRow& row = rows_.at(i);
        auto [before, after] = rowLabels_.at(i);
        before->setText(panelBalance(row.before, row.currencyCode));
        panelTint(before, panelBalanceColor(row.before));
        after->setText(panelBalance(row.after, row.currencyCode));
        panelTint(after, panelBalanceColor(row.after));
    }
}

QLabel* BalancePreview::beforeLabel(int row) const {
    // A row outside the current list gives null. The pointers last until setValues() next changes
    // the number of rows.
    return row >= 0 && row < rowLabels_.size() ? rowLabels_.at(row).first : nullptr;
}

QLabel* BalancePreview::afterLabel(int row) const {
    return row >= 0 && row < rowLabels_.size() ? rowLabels_.at(row).second : nullptr;
}

void BalancePreview::retranslate() {
    heading_->setText(sales_texts::checkoutClientBalance());
    columns_->setText(sales_texts::checkoutBeforeAfter());
    panelTint(columns_, panelSecondary());
    // Balance colours come from the theme, so the rows are tinted again too; before the first
    // setValues() there are none and this does nothing.
    showRows();
}

void BalancePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, withAlpha(AppColors::primaryColor(), 0.06));
}

void BalancePreview::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (panelRestyle(event)) retranslate();
}

}  // namespace sales

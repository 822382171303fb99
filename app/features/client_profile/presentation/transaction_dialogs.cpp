/*
 * Builds the form that records a client's new debt or a repayment, with amount, currency,
 * deadline, payment method, photos, a voice file and an SMS preview. User actions and provider
 * updates change member state, and render() then derives the widgets' visibility, texts and
 * enabled flags from that state. Photos and voice are uploaded as soon as they are picked, so
 * submit() deals with server ids and not with files. submit() checks the input, and runSubmit()
 * gathers a TransactionDraft, records it and closes the dialog or unlocks it again. Work that
 * waits holds a QPointer to the dialog and tests it after each wait, because the dialog can be
 * closed meanwhile.
 */
#include "features/client_profile/presentation/transaction_dialogs.h"

#include "core/currency/widgets/currency_dropdown.h"
#include "core/permissions/capabilities.h"
#include "core/session/session.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/uploads/file_pickers.h"
#include "core/uploads/upload_repository.h"
#include "features/client_profile/client_profile_controller.h"
#include "features/client_profile/client_profile_texts.h"
#include "features/client_profile/presentation/client_extras_dialogs.h"
#include "shared/format/amount_input.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/money_input.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"

#include <QtCore/QPointer>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "shared/models/json_io.h"
#include "theme/icons.h"

using namespace Qt::StringLiterals;

// The dialog reaches the file pickers through this provider, so it depends on two callables and
// not on the upload module's functions.
const Provider<ProfileFilePickers> profileFilePickersProvider([](Ref) {
    return ProfileFilePickers{[](QWidget* parent, bool multiple) { return uploads::pickImages(parent, multiple); },
                              [](QWidget* parent) { return uploads::pickAudio(parent); }};
});

// The environment value wins when the variable is set. A variable that is set but empty gives an
// empty number, because the default applies just to an unset one.
const Provider<QString> smsShortNumberProvider([](Ref) {
    return qEnvironmentVariable("BEXLORA_SMS_SHORT_NUMBER", u"3700"_s);
});

namespace {
namespace txdialog {

// Accepts the flag in several JSON shapes: true, 1, 1.0 and the string "1" count as on. Other
// values count as off, including null, 2 and the string "true".
bool truthyFlag(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer()) return v.get<long long>() == 1;
    if (v.is_number_float()) return v.get<double>() == 1.0;
    if (v.is_string()) return v.get<std::string>() == "1";
    return false;
}

// A 72 px thumbnail of a picked image, veiled while it uploads or after it failed.
class DraftThumb : public QWidget {
public:
    // The picture is decoded here, once, from the local file. The draft is copied, so a later
    // change of its upload state shows only after renderDrafts() builds a new thumbnail.
    DraftThumb(const TransactionDialog::ImageDraft& draft, std::function<void()> onRemove, QWidget* parent)
        : QWidget(parent), draft_(draft) {
        setFixedSize(72, 72);
        QImageReader reader(draft.path);
        // Applies the orientation stored in the image's metadata, so phone photos are not shown on
        // their side.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        // KeepAspectRatioByExpanding fills the square and lets the longer side stick out: a
        // 4000x3000 picture becomes 96x72. An unreadable file leaves pixmap_ null, and
        // paintEvent() fills a plain tile instead.
        if (!image.isNull())
            pixmap_ =
                QPixmap::fromImage(image.scaled(72, 72, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        auto* remove = new QToolButton(this);
        remove->setObjectName(u"draftRemove"_s);
        remove->setFont(theme::iconFont(14));
        remove->setText(QString(QChar(icons::close)));
        remove->setGeometry(50, 2, 20, 20);
        remove->setProperty("role", u"imageRemove"_s);
        connect(remove, &QToolButton::clicked, this, std::move(onRemove));
        if (draft.uploading()) {
            auto* spin = new Spinner(
                22, 2, [] { return QColor(Qt::white); }, this);
            // Centres the 22 px spinner in the 72 px tile: (72 - 22) / 2 = 25.
            spin->move(25, 25);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        // The clip rounds the corners of the picture, the fallback fill and the dark veil alike,
        // so it has to be set before they are drawn.
        p.setClipPath(clip);
        // The negative offset crops both sides evenly. A 96 px wide pixmap starts at (72 - 96) / 2
        // = -12, which cuts 12 px from the left and 12 px from the right.
        if (!pixmap_.isNull())
            p.drawPixmap((width() - pixmap_.width()) / 2, (height() - pixmap_.height()) / 2, pixmap_);
        else
            p.fillRect(rect(), withAlpha(AppColors::muted(), 0.2));
        if (draft_.uploading() || draft_.failed) p.fillRect(rect(), QColor(0, 0, 0, 110));
        if (draft_.failed) {
            p.setPen(Qt::white);
            p.setFont(theme::iconFont(24));
            p.drawText(rect(), Qt::AlignCenter, QString(QChar(icons::warningFilled)));
        }
    }

private:
    TransactionDialog::ImageDraft draft_;
    QPixmap pixmap_;
};

}  // namespace txdialog
}  // namespace

// Builds the widgets without their static texts, fills in a given amount, connects the signals and
// subscribes to the providers. retranslate() comes last because it writes to nearly every widget
// and ends in render(), so all of them must exist by then.
TransactionDialog::TransactionDialog(ProviderContainer& container, qint64 clientId, bool isDebt,
                                     std::optional<double> initialAmount, std::optional<qint64> preResolvedShopId,
                                     std::optional<qint64> debtId, std::optional<qint64> currencyId, QWidget* parent)
    : DialogContent(parent),
      container_(container),
      clientId_(clientId),
      isDebt_(isDebt),
      initialAmount_(initialAmount),
      preResolvedShopId_(preResolvedShopId),
      debtId_(debtId),
      fixedCurrencyId_(currencyId) {
    setObjectName(isDebt ? u"addDebtDialog"_s : u"repaymentDialog"_s);
    // A currency passed in is fixed for the life of the dialog; otherwise the client's effective
    // currency is the starting choice. This must be set before watchSummary() and the dropdown,
    // which both read it.
    currencyId_ = currencyId ? *currencyId : container_.read(effectiveCurrencyIdProvider(clientId));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    icon_ = new QLabel(this);
    icon_->setFont(theme::iconFont(24));
    icon_->setText(QString(QChar(isDebt ? icons::removeCircle : icons::plusCircle)));
    setTone(icon_, isDebt ? u"danger"_s : u"positive"_s);
    title_ = plainLabel(u"dialogTitle"_s, this);
    titleRow->addWidget(icon_);
    titleRow->addWidget(title_, 1);
    productSale_ = new AppButton(QString(), AppButton::Variant::Text, this);
    productSale_->setObjectName(u"productSale"_s);
    connect(productSale_, &QPushButton::clicked, this, [this] { closeDialog(); });
    titleRow->addWidget(productSale_);
    outer->addLayout(titleRow);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(12);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    scroll_ = scroll;
    // The error line sits at the foot of the body, below what a small window shows.
    // The body's height follows its width (the attach buttons wrap), so the new range comes before
    // the line has its place: it is brought into view once that layout has run.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (revealError_ && error_->isVisible())
            QMetaObject::invokeMethod(
                this, [this] { scroll_->ensureWidgetVisible(error_, 0, 0); }, Qt::QueuedConnection);
        // The request to reveal the line lasts for one range change. Left set, it would pull the
        // view back to the error whenever the body later grew, for example when a photo is added.
        revealError_ = false;
    });

    balance_ = plainLabel(u"emphasis"_s, body);
    balance_->setObjectName(u"balanceLine"_s);
    column->addWidget(balance_);

    auto* amountRow = new QHBoxLayout;
    amountRow->setSpacing(12);
    auto* amountColumn = new QVBoxLayout;
    amountColumn->setSpacing(4);
    amountLabel_ = plainLabel(u"inputLabel"_s, body);
    amount_ = new QLineEdit(body);
    amount_->setObjectName(u"amountField"_s);
    amount_->setClearButtonEnabled(true);
    MoneyInputFormatter{2}.attach(amount_);
    amountColumn->addWidget(amountLabel_);
    amountColumn->addWidget(amount_);
    amountRow->addLayout(amountColumn, 1);
    // Stays empty while the client is still loading. The clientInfoProvider listener below hands
    // the list to the dropdown when it arrives.
    std::optional<QList<qint64>> partyIds;
    if (const auto card = info()) partyIds = card->enabledCurrencyIds;
    currency_ = new CurrencyDropdown(
        container_, currencyId_, [this](const CurrencyInfo& c) { changeCurrency(c.id); }, partyIds,
        l10n::tr(u"Валюта", u"Valyuta"), !fixedCurrencyId_, 160, body);
    amountRow->addWidget(currency_, 0, Qt::AlignBottom);
    column->addLayout(amountRow);

    total_ = plainLabel(u"secondary"_s, body);
    total_->setObjectName(u"totalDebtLine"_s);
    column->addWidget(total_);

    limitLabel_ = plainLabel({}, nullptr, true);
    limitBox_ = new NoteBox(limitLabel_, AppColors::errorColor(), icons::warningFilled, body);
    limitBox_->setObjectName(u"limitWarning"_s);
    column->addWidget(limitBox_);

    paymentRow_ = new QWidget(body);
    auto* paymentColumn = new QVBoxLayout(paymentRow_);
    paymentColumn->setContentsMargins(0, 0, 0, 0);
    paymentCaption_ = plainLabel(u"inputLabel"_s, paymentRow_);
    paymentColumn->addWidget(paymentCaption_);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // The order of these four keys is a contract: retranslate() assigns the labels and render()
    // the checked state by index, so a key added or moved here must be changed in both lists there
    // as well.
    for (const QString& key : {u"cash"_s, u"card"_s, u"terminal"_s, u"bank_account"_s}) {
        auto* chip = new AppButton(QString(), AppButton::Variant::Chip, paymentRow_);
        chip->setObjectName(u"payment_"_s + key);
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, key] {
            paymentType_ = key;
            render();
        });
        chips->addWidget(chip);
        paymentChips_ << chip;
    }
    chips->addStretch(1);
    paymentColumn->addLayout(chips);
    column->addWidget(paymentRow_);

    descriptionLabel_ = plainLabel(u"inputLabel"_s, body);
    description_ = new QPlainTextEdit(body);
    description_->setObjectName(u"descriptionField"_s);
    // The field takes between two and four lines of its own font, plus 16 px for the frame and
    // margins, so it follows the font size.
    const int lineH = description_->fontMetrics().lineSpacing();
    description_->setMinimumHeight(lineH * 2 + 16);
    description_->setMaximumHeight(lineH * 4 + 16);
    column->addWidget(descriptionLabel_);
    column->addWidget(description_);

    // The attach buttons wrap under each other where their texts are long (Russian at the
    // smallest window), so the body never grows wider than the dialog.
    auto* attach = new QWidget(body);
    auto* attachRow = new FlowLayout(attach, 8, 8);
    attachRow->setContentsMargins(0, 0, 0, 0);
    photo_ = new AppButton(QString(), AppButton::Variant::Outlined, body);
    photo_->setObjectName(u"photoButton"_s);
    connect(photo_, &QPushButton::clicked, this, &TransactionDialog::pickImages);
    voice_ = new AppButton(QString(), AppButton::Variant::Outlined, body);
    voice_->setObjectName(u"voiceButton"_s);
    connect(voice_, &QPushButton::clicked, this, &TransactionDialog::pickVoice);
    voiceRemove_ = new QToolButton(body);
    voiceRemove_->setObjectName(u"voiceRemove"_s);
    voiceRemove_->setFont(theme::iconFont(18));
    voiceRemove_->setText(QString(QChar(icons::close)));
    voiceRemove_->setAutoRaise(true);
    // Clears the id and the name together, so the button goes back to its prompt and no voice id
    // is submitted. Text that the upload added to the description stays there.
    connect(voiceRemove_, &QToolButton::clicked, this, [this] {
        voiceId_.reset();
        voiceName_.reset();
        render();
    });
    attachRow->addWidget(photo_);
    attachRow->addWidget(voice_);
    attachRow->addWidget(voiceRemove_);
    column->addWidget(attach);
    thumbs_ = new QWidget(body);
    thumbsLayout_ = new QHBoxLayout(thumbs_);
    thumbsLayout_->setContentsMargins(0, 0, 0, 0);
    thumbsLayout_->setSpacing(8);
    column->addWidget(thumbs_);

    deadlineSection_ = new QWidget(body);
    auto* deadlineColumn = new QVBoxLayout(deadlineSection_);
    deadlineColumn->setContentsMargins(0, 0, 0, 0);
    deadlineColumn->setSpacing(8);
    const QDate today = container_.clock().now().date();
    deadlineField_ = new DateField(
        QString(), std::nullopt, [this](std::optional<QDate> d) { setDeadline(d); }, today, std::nullopt, true,
        deadlineSection_);
    deadlineField_->setObjectName(u"deadlineField"_s);
    daysLeft_ = plainLabel(u"secondary"_s, deadlineSection_);
    daysLeft_->setObjectName(u"daysLeft"_s);
    smsTimeLabel_ = plainLabel({}, nullptr, true);
    smsTimeNote_ = new NoteBox(smsTimeLabel_, AppColors::primaryColor(), icons::info, deadlineSection_);
    deadlineColumn->addWidget(deadlineField_);
    deadlineColumn->addWidget(daysLeft_);
    deadlineColumn->addWidget(smsTimeNote_);
    column->addWidget(deadlineSection_);

    smsBox_ = new QFrame(body);
    smsBox_->setObjectName(u"smsPreview"_s);
    smsBox_->setProperty("tint", u"primary"_s);
    smsLayout_ = new QVBoxLayout(smsBox_);
    smsLayout_->setContentsMargins(10, 10, 10, 10);
    smsLayout_->setSpacing(6);
    column->addWidget(smsBox_);

    error_ = plainLabel(u"error"_s, body, true);
    error_->setObjectName(u"errorLine"_s);
    column->addWidget(error_);
    column->addStretch(1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = new AppButton(QString(), AppButton::Variant::Text, this);
    cancel_->setObjectName(u"cancelButton"_s);
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    submit_ = new AppButton(QString(), isDebt ? AppButton::Variant::Danger : AppButton::Variant::Filled, this);
    submit_->setObjectName(u"submitButton"_s);
    if (!isDebt) setTone(submit_, u"positiveFill"_s);
    connect(submit_, &QPushButton::clicked, this, &TransactionDialog::submit);
    actions->addWidget(cancel_);
    actions->addWidget(submit_);
    outer->addLayout(actions);

    setMinimumWidth(472);

    // Runs before textChanged is connected, so filling the field does not call render() on a
    // half-built dialog. A given amount of 0 or less leaves the field empty, and render() then
    // does not offer the client's debt either, because initialAmount_ has a value.
    if (initialAmount_ && *initialAmount_ > 0) {
        showPrefilled(format::formatInputAmount(*initialAmount_));
        prefilled_ = true;
    }
    connect(amount_, &QLineEdit::textChanged, this, [this] {
        render();
        scheduleSms();
    });
    // Enter goes straight to submit() and does not depend on the submit button being enabled, so
    // submit() has to repeat the checks that disable the button.
    connect(amount_, &QLineEdit::returnPressed, this, [this] {
        if (!saving_) submit();
    });
    // The prefilled text was set before the signal was connected, so the SMS preview has to be
    // started by hand. The zero delay puts it after the constructor.
    if (!amount_->text().isEmpty()) prefillTimer_ = container_.clock().after(0, this, [this] { scheduleSms(); });

    // Client data can arrive or change while the dialog is open. The allowed currencies go to the
    // dropdown first, then the rest of the form is redrawn.
    subscriptions_ += container_.listen(clientInfoProvider(clientId_), [this] {
        if (const auto card = info()) currency_->setPartyIds(card->enabledCurrencyIds);
        render();
    });
    subscriptions_ += container_.listen(currentShopInfoProvider, [this] { render(); });
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { render(); });
    subscriptions_ += container_.listen(selectedShopProvider, [this] { render(); });
    watchSummary();
    retranslate();
}

TransactionDialog::~TransactionDialog() = default;

// Selected, so that an amount typed over it replaces it instead of running on from its digits.
void TransactionDialog::showPrefilled(const QString& amount) {
    // Once the constructor has connected textChanged, this call also runs render() and
    // scheduleSms(). That is why render() does not call it directly.
    amount_->setText(amount);
    amount_->selectAll();
}

// The summary is keyed by client and currency, so this must run again after each change of
// currencyId_. Its subscription has a member of its own, because it is replaced while the others
// stay.
void TransactionDialog::watchSummary() {
    summarySubscription_ =
        container_.listen(clientSummaryProvider(ClientCurrencyKey{clientId_, currencyId_}), [this] { render(); });
}

// Empty as long as the provider holds no value, so callers must cope with a client that is not
// loaded.
std::optional<ClientInfo> TransactionDialog::info() const {
    const AsyncValue<ClientInfo> v = container_.read(clientInfoProvider(clientId_));
    return v.hasValue() ? std::optional<ClientInfo>(v.value()) : std::nullopt;
}

std::optional<ClientSummary> TransactionDialog::summary() const {
    const AsyncValue<ClientSummary> v =
        container_.read(clientSummaryProvider(ClientCurrencyKey{clientId_, currencyId_}));
    return v.hasValue() ? std::optional<ClientSummary>(v.value()) : std::nullopt;
}

// Answers false until the shop is loaded, and also when the shop's data is no object or lacks the
// key, so the payment row stays hidden in doubt.
bool TransactionDialog::paymentMethodEnabled() const {
    const AsyncValue<std::optional<ShopInfo>> shop = container_.read(currentShopInfoProvider);
    const std::optional<ShopInfo>* loaded = shop.valueIf();
    if (!loaded || !*loaded) return false;
    const Json& raw = (*loaded)->raw();
    // The key is tested first because raw is const: indexing a const object cannot insert a
    // missing key, so the key has to be there.
    if (!raw.is_object() || !raw.contains("repayment_payment_method_enabled")) return false;
    return txdialog::truthyFlag(raw["repayment_payment_method_enabled"]);
}

// A debt takes as many photos as the current capabilities allow, which can change while the dialog
// is open. A repayment takes one.
int TransactionDialog::imageLimit() const {
    return isDebt_ ? container_.read(currentCapabilitiesProvider).debtImageLimit() : 1;
}

// Compares the client's present debt plus the typed amount with the limit for the chosen currency.
// With a limit of 1000 and a balance of -700, typing 300 gives exactly 1000 and passes, while 400
// gives 1100 and is refused. Until the summary is loaded the debt counts as 0, so just the typed
// amount is measured.
TransactionDialog::LimitCheck TransactionDialog::limitCheck() const {
    const std::optional<ClientInfo> card = info();
    const std::optional<qint64> limit = card ? card->limitFor(currencyId_) : std::nullopt;
    // Repayments are not limited, and a limit of 0 is treated like no limit at all.
    if (!isDebt_ || !limit || *limit == 0) return {};
    double debt = 0;
    if (const auto s = summary()) {
        const double left = s->leftBalance ? format::parseAmount(*s->leftBalance) : 0.0;
        // A negative balance is debt. A prepayment is not subtracted, so it does not raise what
        // the client may borrow.
        if (left < 0) debt = -left;
    }
    const double typed = format::parseInputAmount(amount_->text()).value_or(0);
    return {debt, debt + typed > double(*limit), double(*limit)};
}

// Used both for the warning box and as the error text in submit(), so the two read the same. The
// present debt is mentioned only if there is one; without a summary the currency code is empty.
QString TransactionDialog::limitWarningText() const {
    const LimitCheck check = limitCheck();
    const std::optional<ClientSummary> s = summary();
    const QString code = s ? s->currencyCode.value_or(QString()) : QString();
    const QString limit = format::formatMoney(check.limit.value_or(0), code);
    if (check.currentDebt > 0)
        return l10n::tr(u"Внимание: лимит превышен! Текущий долг: ",
                        u"Ogohlantirish: Limitdan oshib ketdi! Joriy qarz: ") +
               format::formatMoney(check.currentDebt, code) +
               l10n::tr(u". Максимальный лимит: ", u". Maksimal limit: ") + limit;
    return l10n::tr(u"Внимание: лимит превышен! Максимальный лимит: ",
                    u"Ogohlantirish: Limitdan oshib ketdi! Maksimal limit: ") +
           limit;
}

QString TransactionDialog::titleText() const { return title_->text(); }

// Sets the texts that depend on the language and the dialog's kind alone. Texts that also carry
// state, such as counters, totals and warnings, are written by render(), which therefore has to
// follow.
void TransactionDialog::retranslate() {
    title_->setText(debtId_ ? l10n::tr(u"Закрыть долг", u"Qarzni yopish") : transactionTitle(isDebt_));
    productSale_->setText(l10n::tr(u"Из товаров", u"Mahsulotlardan"));
    productSale_->setIcon(glyphIcon(icons::inventory, AppColors::primaryColor(), 18));
    amountLabel_->setText((isDebt_ ? l10n::tr(u"Сумма", u"Miqdori") : l10n::tr(u"Текущий долг", u"Joriy qarz")) +
                          u" *"_s);
    amount_->setPlaceholderText(isDebt_ ? l10n::tr(u"введите сумму", u"miqdorni kiriting")
                                        : l10n::tr(u"Добавьте сумму", u"Miqdorni qo'shish"));
    paymentCaption_->setText(l10n::tr(u"Способ оплаты", u"To'lov usuli"));
    const QStringList payLabels{l10n::tr(u"Наличные", u"Naqd"), l10n::tr(u"Карта", u"Karta"),
                                l10n::tr(u"Терминал", u"Terminal"), l10n::tr(u"Банковский счёт", u"Bank hisob")};
    for (int i = 0; i < paymentChips_.size(); ++i) paymentChips_[i]->setText(payLabels[i]);
    descriptionLabel_->setText(l10n::tr(u"Зачем (необязательный)?", u"Nima uchun (ixtiyoriy)?"));
    description_->setPlaceholderText(l10n::tr(u"Продукт 1,\nПродукт 2", u"Mahsulot 1,\nMahsulot 2"));
    deadlineField_->setLabel(l10n::tr(u"Крайний срок", u"Qaytarish sanasi"));
    voiceRemove_->setToolTip(l10n::tr(u"Удалить", u"Bekor qilish"));
    cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
    submit_->setText(isDebt_ ? l10n::tr(u"Расход", u"Chiqim") : l10n::tr(u"Добавить погашение", u"To'lov qo'shish"));
    render();
}

// Redraws the form from member state and the providers, and may be called at any moment after
// construction. Code that changes a member shown here must call it afterwards. It must not set the
// amount text directly, since textChanged calls back into it.
void TransactionDialog::render() {
    const std::optional<ClientInfo> card = info();
    const std::optional<ClientSummary> s = summary();
    const Capabilities caps = container_.read(currentCapabilitiesProvider);

    productSale_->setVisible(isDebt_ && (caps.isOwner || caps.permissions.sellFromStock));
    productSale_->setEnabled(!saving_);

    if (s) {
        // A summary without a balance counts as 0, and 0 is shown as a prepayment in the positive
        // tone.
        const double left = s->leftBalance ? format::parseAmount(*s->leftBalance) : 0.0;
        balance_->setText(
            (left >= 0 ? l10n::tr(u"Предоплата", u"Oldindan to'lov") : l10n::tr(u"Остаток долга", u"Qoldiq qarz")) +
            u": "_s + format::formatMoney(left, s->currencyCode.value_or(QString())));
        setTone(balance_, left >= 0 ? u"positive"_s : u"danger"_s);
    }
    balance_->setVisible(s.has_value());

    // The repayment opens with the client's whole debt once the totals are known.
    if (!isDebt_ && !initialAmount_ && !prefilled_ && s) {
        // Set before the timer fires, so the renders in between do not queue a second fill. It is
        // also set when there is no debt, so a later change of the totals does not put an amount
        // into the field unasked.
        prefilled_ = true;
        const double left = s->leftBalance ? format::parseAmount(*s->leftBalance) : 0.0;
        if (left < 0)
            prefillTimer_ = container_.clock().after(0, this, [this, left] {
                if (amount_->text().isEmpty()) showPrefilled(format::formatInputAmount(left));
            });
    }

    const double typed = format::parseInputAmount(amount_->text()).value_or(0);
    if (isDebt_ && typed > 0 && s) {
        // Shows what the debts would add up to after saving: 500 already owed and 120 typed give
        // 620. This uses the summary's totalDebts and not the balance shown at the top of the
        // form.
        const double totalDebts = s->totalDebts ? format::parseAmount(*s->totalDebts) : 0.0;
        total_->setText(l10n::tr(u"Общая сумма долга", u"Umumiy qarz miqdori") + u": "_s +
                        format::formatMoney(totalDebts + typed, s->currencyCode.value_or(QString())));
        total_->show();
    } else {
        total_->hide();
    }

    const LimitCheck check = limitCheck();
    limitBox_->setVisible(check.exceeded);
    if (check.exceeded) limitLabel_->setText(limitWarningText());

    const bool payments = !isDebt_ && paymentMethodEnabled();
    paymentRow_->setVisible(payments);
    static const QStringList keys{u"cash"_s, u"card"_s, u"terminal"_s, u"bank_account"_s};
    // A click toggles a checkable chip by itself, so clicking the selected one would switch it
    // off. Setting all chips from paymentType_ here turns it on again and leaves exactly the
    // chosen one checked.
    for (int i = 0; i < paymentChips_.size(); ++i) {
        paymentChips_[i]->setChecked(keys[i] == paymentType_);
        paymentChips_[i]->setEnabled(!saving_);
    }

    const int limit = imageLimit();
    photo_->setIcon(glyphIcon(icons::addPhoto, palette().color(QPalette::ButtonText), 18));
    photo_->setText(l10n::tr(u"Прикрепить фото", u"Rasm biriktirish") + u" ("_s + QString::number(drafts_.size()) +
                    u"/"_s + QString::number(limit) + u")"_s);
    // Drafts that failed to upload still take a place, so they have to be removed before another
    // photo can be added.
    photo_->setEnabled(!saving_ && drafts_.size() < limit);
    voice_->setText(voiceName_.value_or(l10n::tr(u"Голосовое сообщение (файл)", u"Ovozli xabar (fayl)")));
    voice_->setIcon(voiceUploading_ ? QIcon() : glyphIcon(icons::mic, palette().color(QPalette::ButtonText), 18));
    voice_->setBusy(voiceUploading_);
    voice_->setEnabled(!saving_ && !voiceUploading_);
    // Tied to the id and not to the name, so the button appears once the upload has succeeded and
    // not while it runs.
    voiceRemove_->setVisible(voiceId_.has_value());

    deadlineSection_->setVisible(isDebt_);
    deadlineField_->setValue(deadline_);
    if (deadline_) {
        // Counts calendar days from the container's clock: from the 10th to the 15th is 5, and a
        // deadline of today gives 0.
        const qint64 days = container_.clock().now().date().daysTo(*deadline_);
        daysLeft_->setText(l10n::tr(u"До возвращения осталось время:", u"Qaytarishgacha qolgan vaqt:") + u" "_s +
                           QString::number(days) + u" "_s + l10n::tr(u"дней", u"kun"));
    }
    daysLeft_->setVisible(deadline_.has_value());
    const bool smsTime = card && card->shopSmsTime && !card->shopSmsTime->isEmpty();
    if (smsTime) {
        const QStringList parts = card->shopSmsTime->split(u':');
        // Keeps hours and minutes and drops seconds: "09:30:00" becomes "09:30", and "09:30" stays
        // as it is.
        const QString time = parts.mid(0, 2).join(u':');
        const QString number = container_.read(smsShortNumberProvider);
        smsTimeLabel_->setText(l10n::isRussian() ? u"Напоминания будут отправлены с короткого номера "_s + number +
                                                       u" в "_s + time + u" указанного дня."_s
                                                 : u"Eslatmalar belgilangan kuni soat "_s + time + u" da "_s + number +
                                                       u" qisqa raqamdan yuboriladi"_s);
    }
    smsTimeNote_->setVisible(smsTime);

    // An amount that is no number says so while it is typed.
    const QString typedError = format::typedAmountError(amount_->text());
    // The complaint about the typed text hides the error from the last submit. Once the text is a
    // valid number, that older error shows again until a submit passes its checks.
    error_->setText(typedError.isEmpty() ? errorText_.value_or(QString()) : typedError);
    error_->setVisible(!typedError.isEmpty() || errorText_.has_value());
    currency_->setEditable(!saving_ && !fixedCurrencyId_);
    cancel_->setEnabled(!saving_);
    submit_->setBusy(saving_);
    submit_->setEnabled(!saving_ && !check.exceeded);
    renderSmsBox();
}

// Throws away the content of the preview box and builds it again from sms_ and smsLoading_. It can
// run on its own, so an SMS reply does not need a full render().
void TransactionDialog::renderSmsBox() {
    while (QLayoutItem* item = smsLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        // The heading row is a nested layout, and its labels are children of smsBox_, not of the
        // layout. They have to be deleted one by one here, or they would stay visible in the box
        // after the row is gone.
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (inner->widget()) inner->widget()->deleteLater();
                delete inner;
            }
        }
        // For a nested row this deletes the layout itself, since a QLayout is its own layout item.
        delete item;
    }
    const bool show = smsLoading_ || (sms_ && !sms_->smsDisabled);
    smsBox_->setVisible(show);
    if (!show) return;
    // The spinner is for the first calculation. While a later one runs, the previous preview stays
    // in place, so the box does not collapse with each change of the amount. Past this return sms_
    // is known to hold a value.
    if (smsLoading_ && !sms_) {
        smsLayout_->addWidget(new Spinner(18, 2, {}, smsBox_), 0, Qt::AlignCenter);
        return;
    }
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    auto* icon = new QLabel(smsBox_);
    icon->setFont(theme::iconFont(16));
    icon->setText(QString(QChar(icons::sms)));
    setTone(icon, u"primary"_s);
    QLabel* heading = plainLabel(u"strong"_s, smsBox_);
    heading->setText(l10n::tr(u"Предпросмотр SMS", u"SMS ko'rinishi"));
    head->addWidget(icon);
    head->addWidget(heading, 1);
    if (sms_->charCount) {
        QLabel* count = plainLabel(u"hint"_s, smsBox_);
        count->setText(QString::number(*sms_->charCount));
        head->addWidget(count);
    }
    smsLayout_->addLayout(head);
    if (sms_->previewText && !sms_->previewText->isEmpty()) {
        QLabel* text = plainLabel(u"body"_s, smsBox_, true);
        text->setObjectName(u"smsPreviewText"_s);
        text->setText(*sms_->previewText);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        smsLayout_->addWidget(text);
    }
    QString cost;
    // A charge in money takes precedence over the SMS allowance. If neither is given, cost stays
    // empty and no cost line is added.
    if (sms_->moneyCharged && sms_->cashAmount)
        cost = client_profile_texts::sms_cost_deduction_from_balance(*sms_->cashAmount);
    else if (sms_->smsLimit)
        cost = client_profile_texts::sms_cost_deduction_from_limit(*sms_->smsLimit);
    if (!cost.isEmpty()) {
        QLabel* line = plainLabel(u"caption"_s, smsBox_, true);
        line->setObjectName(u"smsCostLine"_s);
        line->setText(cost);
        smsLayout_->addWidget(line);
    }
}

QString TransactionDialog::smsPreviewText() const {
    // isVisibleTo() asks whether the box would show inside the dialog, so the result does not
    // depend on the dialog itself being on screen.
    if (!smsBox_->isVisibleTo(const_cast<TransactionDialog*>(this))) return {};
    QStringList parts;
    if (sms_ && sms_->previewText) parts << *sms_->previewText;
    if (auto* cost = smsBox_->findChild<QLabel*>(u"smsCostLine"_s)) parts << cost->text();
    return parts.join(u'\n');
}

// Waits for a pause of 500 ms in the typing before asking the server. Typing 1500 quickly restarts
// the timer at each digit and leads to one request for 1500 instead of four.
void TransactionDialog::scheduleSms() {
    smsTimer_.cancel();
    const double amount = format::parseInputAmount(amount_->text()).value_or(0);
    if (amount <= 0) {
        // Without a positive amount there is nothing to calculate, so the last preview is dropped
        // at once instead of after the delay.
        if (sms_) {
            sms_.reset();
            renderSmsBox();
        }
        return;
    }
    smsTimer_ = container_.clock().after(500, this, [this] { sendSmsPreCalc(); });
}

void TransactionDialog::sendSmsPreCalc() {
    const std::optional<UserShop> shop = container_.read(selectedShopProvider);
    if (!shop) return;
    // Numbers the request so that replies can be told apart. If request 2 is sent while 1 is still
    // on its way, the reply to 1 finds smsRequest_ at 2 and is ignored, and the preview cannot
    // fall back to an older amount.
    const int request = ++smsRequest_;
    smsLoading_ = true;
    renderSmsBox();
    const double amount = format::parseInputAmount(amount_->text()).value_or(0);
    ClientProfileRepository& repository = container_.read(clientProfileRepositoryProvider);
    // The call takes a whole amount, so fractions are rounded: 1250.6 is sent as 1251. This
    // affects the preview alone; the saved transaction keeps the typed value.
    auto task = repository.smsPreCalculate(qint64(std::round(amount)), clientId_, shop->id,
                                           isDebt_ ? u"debt_created"_s : u"repayment_created"_s);
    spawn(std::move(task), this, [this, request](ApiResult<SmsPreCalc> result) {
        if (request != smsRequest_) return;
        smsLoading_ = false;
        // A failed calculation clears the preview, which hides the box. No error is shown, since
        // the preview is not needed for saving.
        sms_ = result.isSuccess() ? std::optional<SmsPreCalc>(result.data()) : std::nullopt;
        renderSmsBox();
    });
}

void TransactionDialog::changeCurrency(qint64 id) {
    if (id == currencyId_) return;
    // A repayment's amount belongs to the old currency's debt, so it is cleared; a new debt keeps
    // what was typed. Clearing runs render() through textChanged, so it comes before prefilled_ is
    // reset: otherwise that render could queue the old currency's debt for the field.
    if (!isDebt_ && !initialAmount_) amount_->clear();
    currencyId_ = id;
    // Lets render() fill in the debt of the new currency once its summary is there. An amount
    // given by the caller counts as filled already and is kept.
    prefilled_ = initialAmount_.has_value();
    watchSummary();
    render();
}

void TransactionDialog::setDeadline(std::optional<QDate> deadline) {
    deadline_ = deadline;
    render();
}

// Saving is a state of the whole form: render() reads saving_ to lock the buttons and the currency
// and to show the submit button as busy.
void TransactionDialog::setSaving(bool saving) {
    saving_ = saving;
    render();
}

// Rebuilds the row of thumbnails from drafts_, so it must follow each change to the list or to a
// draft's upload state. The photo counter belongs to render(), which callers run as well.
void TransactionDialog::renderDrafts() {
    while (QLayoutItem* item = thumbsLayout_->takeAt(0)) {
        // Deletion is put off because this can run from the click on a thumbnail's own remove
        // button, which must outlive its signal.
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    for (int i = 0; i < drafts_.size(); ++i) {
        const QString path = drafts_[i].path;
        thumbsLayout_->addWidget(new txdialog::DraftThumb(
            drafts_[i],
            [this, path] {
                // Looks the draft up by path at the time of the click. The break removes a single
                // entry, even if the same file was picked twice.
                for (int j = 0; j < drafts_.size(); ++j)
                    if (drafts_[j].path == path) {
                        drafts_.removeAt(j);
                        break;
                    }
                renderDrafts();
                render();
            },
            thumbs_));
    }
    thumbsLayout_->addStretch(1);
    thumbs_->setVisible(!drafts_.isEmpty());
}

// Lets the user choose files, adds them as drafts without an id so that their thumbnails appear at
// once, then uploads them.
void TransactionDialog::pickImages() {
    const int limit = imageLimit();
    const int free = limit - int(drafts_.size());
    if (free <= 0) {
        showError(this, client_profile_texts::desktop_image_limit_reached(limit));
        return;
    }
    QPointer<TransactionDialog> self(this);
    const ProfileFilePickers pickers = container_.read(profileFilePickersProvider);
    const bool multiple = isDebt_ && free > 1;
    // The coroutine takes its state as parameters: captures would live in the lambda, which is
    // gone once this function returns.
    auto run = [](auto self, auto pickers, auto multiple, auto free) -> QCoro::Task<void> {
        const QStringList picked = co_await pickers.images(self, multiple);
        // The picker may stay open for long, so the dialog can be gone when it returns. An empty
        // list means nothing was chosen.
        if (!self || picked.isEmpty()) co_return;
        QList<int> rows;
        // The picker is not told how many places are left, so extra files are cut off here. With a
        // limit of 5 and 3 photos attached, free is 2 and the first 2 of 4 picked files are kept.
        for (const QString& path : picked.mid(0, free)) {
            rows << int(self->drafts_.size());
            self->drafts_ << ImageDraft{path, std::nullopt, false};
        }
        self->renderDrafts();
        self->render();
        co_await self->uploadDrafts(rows);
    };
    spawn(run(self, pickers, multiple, free), this);
}

// Uploads the given drafts one after another, redrawing after each, so thumbnails lose their
// spinners in turn. A failure marks its own draft and the loop goes on with the next file.
QCoro::Task<void> TransactionDialog::uploadDrafts(QList<int> rows) {
    QPointer<TransactionDialog> self(this);
    const std::optional<UserShop> shop = container_.read(selectedShopProvider);
    const std::optional<qint64> shopId = shop ? std::optional<qint64>(shop->id) : std::nullopt;
    UploadRepository& uploads = container_.read(uploadRepositoryProvider);
    const QString model = isDebt_ ? u"debt"_s : u"repayment"_s;
    const qint64 clientId = clientId_;
    QStringList paths;
    // Row numbers are turned into paths before the first wait, because the user may remove a
    // thumbnail during an upload and shift the rows behind it.
    for (int row : rows) paths << drafts_[row].path;
    for (const QString& path : paths) {
        const ApiResult<qint64> result = co_await uploads.uploadImage(clientId, model, path, shopId);
        if (!self) co_return;
        for (ImageDraft& d : self->drafts_) {
            // Finds the draft again by path, and skips those already finished. If one file was
            // picked twice, the first result settles the first entry and the second result the
            // other. If the draft was removed meanwhile, nothing matches and the id is dropped.
            if (d.path != path || !d.uploading()) continue;
            if (result.isSuccess())
                d.id = result.data();
            else
                d.failed = true;
            break;
        }
        if (result.isFailure()) showError(self, localizedMessage(result.failure()));
        self->renderDrafts();
        self->render();
    }
}

void TransactionDialog::pickVoice() {
    QPointer<TransactionDialog> self(this);
    const ProfileFilePickers pickers = container_.read(profileFilePickersProvider);
    auto run = [](auto self, auto pickers) -> QCoro::Task<void> {
        const std::optional<QString> path = co_await pickers.audio(self);
        if (!self || !path) co_return;
        co_await self->uploadVoice(*path);
    };
    spawn(run(self, pickers), this);
}

// Replaces any voice file attached before. The old id is dropped at the start, so the form cannot
// be saved with the new file's name and the old file's id. If the upload fails, the name is
// cleared too and no voice file is attached.
QCoro::Task<void> TransactionDialog::uploadVoice(QString path) {
    QPointer<TransactionDialog> self(this);
    voiceUploading_ = true;
    voiceId_.reset();
    voiceName_ = fileNameOf(path);
    render();
    const qint64 userId = container_.read(sessionProvider).id;
    UploadRepository& uploads = container_.read(uploadRepositoryProvider);
    const ApiResult<VoiceUpload> result =
        co_await uploads.uploadVoice(clientId_, path, userId, isDebt_ ? u"debt"_s : u"repayment"_s);
    if (!self) co_return;
    self->voiceUploading_ = false;
    if (result.isSuccess()) {
        self->voiceId_ = result.data().id;
        // The description is read after the upload, so words typed while it ran are kept and the
        // returned text is added behind them.
        if (!result.data().text.isEmpty())
            self->description_->setPlainText(self->description_->toPlainText() + result.data().text);
    } else {
        self->voiceName_.reset();
        showError(self, localizedMessage(result.failure()));
    }
    self->render();
}

// Scrolls twice if needed: at once, for when the line already has its place, and again from the
// rangeChanged handler, for when showing it makes the body taller.
void TransactionDialog::revealError() {
    if (!error_->isVisible()) return;
    revealError_ = true;  // for when the body grows to hold the line
    scroll_->ensureWidgetVisible(error_, 0, 0);
}

// Checks the form in a fixed order and stops at the first problem, which goes to the error line.
// Nothing is sent until all checks pass.
void TransactionDialog::submit() {
    if (saving_) return;
    const std::optional<double> amount = format::parseInputAmount(amount_->text());
    const auto fail = [this](const QString& text) {
        errorText_ = text;
        render();
        revealError();
    };
    // Tested before the check for a missing amount, so that text which is no valid number gets its
    // own message and not the one for an empty field.
    if (const QString range = format::typedAmountError(amount_->text()); !range.isEmpty()) return fail(range);
    if (!amount || *amount <= 0)
        return fail(
            isDebt_ ? l10n::tr(u"Это поле является обязательным.", u"Bu maydon to'ldirilishi shart.")
                    : l10n::tr(u"Инвестируйте в сокращение долга!", u"Qarzni kamaytirish uchun pul mablag' kiriting!"));
    bool uploading = voiceUploading_;
    // An unfinished upload has no id yet and would be left out of the saved transaction without
    // notice, so saving waits for it.
    for (const ImageDraft& d : drafts_) uploading = uploading || d.uploading();
    if (uploading)
        return fail(l10n::tr(u"Дождитесь загрузки файлов или удалите незагруженные",
                             u"Fayllar yuklanishini kuting yoki yuklanmaganini olib tashlang"));
    if (!container_.read(selectedShopProvider)) return fail(l10n::tr(u"Выберите магазин", u"Do'konni tanlang"));
    // The button is disabled over the limit, but Enter in the amount field still gets here, so the
    // limit is checked again.
    if (limitCheck().exceeded) return fail(limitWarningText());
    spawn(runSubmit(*amount), this);
}

// Takes the amount that submit() has checked, instead of reading the field again after a wait.
QCoro::Task<void> TransactionDialog::runSubmit(double amount) {
    QPointer<TransactionDialog> self(this);
    std::optional<qint64> business = preResolvedShopId_;
    if (!business) {
        // Without a shop from the caller, the client's shop is worked out here. This may wait, so
        // the dialog and the selected shop are both checked again afterwards.
        business = co_await resolveClientShopId(this, info());
        if (!self) co_return;
    }
    if (!container_.read(selectedShopProvider)) co_return;
    errorText_.reset();
    setSaving(true);
    TransactionDraft draft;
    draft.isDebt = isDebt_;
    draft.clientId = clientId_;
    draft.clientShopId = business;
    draft.currencyId = currencyId_;
    // The currency is remembered as a preference only if the user was free to choose it, not when
    // the caller fixed it.
    draft.rememberCurrency = !fixedCurrencyId_;
    draft.amount = amount;
    if (isDebt_) draft.deadline = deadline_;
    draft.description = description_->toPlainText();
    // Drafts whose upload failed have no id and are left out, so a failed photo does not stop the
    // transaction from being saved.
    for (const ImageDraft& d : drafts_)
        if (d.id) draft.imageIds << *d.id;
    draft.voiceId = voiceId_;
    // Sent just when the payment row applies. Otherwise the draft's payment type is left
    // untouched, even though paymentType_ may hold a value.
    if (!isDebt_ && paymentMethodEnabled()) draft.paymentType = paymentType_;
    draft.debtId = debtId_;
    // The draft is filled without a wait after setSaving(true), so edits made while the request
    // runs do not change what is recorded.
    const TransactionOutcome outcome = co_await recordTransaction(container_, std::move(draft));
    if (!self) co_return;
    if (outcome.status == TransactionOutcome::Status::uncertain) {
        // Saving again could record it twice: the page's history shows whether it went in.
        QWidget* anchor = self->anchor();
        const QString text = localizedMessage(*outcome.failure);
        // The anchor and the text are fetched before closing, because the message is to appear on
        // the page and the dialog may be gone by then. The result is false, since it is not known
        // that anything was recorded.
        self->closeDialog(false);
        showError(anchor, text);
        co_return;
    }
    if (!outcome.recorded()) {
        if (outcome.failure) self->errorText_ = localizedMessage(*outcome.failure);
        // Unlocks the form with its content kept, so the user can correct it and try again. The
        // error is scrolled into view afterwards, because setSaving() runs the render() that shows
        // it.
        self->setSaving(false);
        self->revealError();
        co_return;
    }
    QWidget* anchor = self->anchor();
    // Closing with true reports a recorded transaction, in contrast to the uncertain case above.
    self->closeDialog(true);
    showSuccess(anchor, l10n::tr(u"Запрос выполнен успешно.", u"So'rov muvofaqqiyatli bajarildi."));
}

// The whole form on a large window; a small one scrolls the body and keeps the buttons in view.
QSize TransactionDialog::sizeHint() const { return DialogContent::sizeHint().expandedTo(QSize(472, 640)); }

namespace {
// Takes over a dialog that has no parent yet. Without an overlay host around the context the
// dialog is deleted and null is returned, so callers must test the result before using it.
TransactionDialog* openTransaction(QWidget* context, TransactionDialog* dialog) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) {
        delete dialog;
        return nullptr;
    }
    // The amount field gets the focus, so a prefilled and selected amount can be typed over at
    // once.
    host->open(dialog, {.width = 520, .maxWidth = 520, .initialFocus = dialog->amountField()});
    return dialog;
}
}  // namespace

// Opens the debt form. The user may choose the currency here, and a shop already known to the
// caller saves runSubmit() from working it out.
TransactionDialog* openAddDebtDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                     AddDebtOptions options) {
    return openTransaction(context, new TransactionDialog(container, clientId, true, options.initialAmount,
                                                          options.preResolvedShopId, std::nullopt, std::nullopt));
}

// Opens the repayment form. A currency in the options locks the dropdown, and a debt id ties the
// payment to that debt and changes the title. The client's shop is worked out when saving.
TransactionDialog* openRepaymentDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                       RepaymentOptions options) {
    return openTransaction(context, new TransactionDialog(container, clientId, false, options.amount, std::nullopt,
                                                          options.debtId, options.currencyId));
}

// Finishes when the dialog is closed, or at once if it could not be opened. The result is not
// passed on, so a caller cannot tell from this whether a debt was recorded.
QCoro::Task<void> showAddDebtDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                    AddDebtOptions options) {
    TransactionDialog* dialog = openAddDebtDialog(context, container, clientId, options);
    if (!dialog) co_return;
    QPointer<OverlayDialog> frame = dialog->dialog();
    if (frame) co_await frame->result();
}

QCoro::Task<void> showRepaymentDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                      RepaymentOptions options) {
    TransactionDialog* dialog = openRepaymentDialog(context, container, clientId, options);
    if (!dialog) co_return;
    // The frame is held through a QPointer and tested, so a dialog without a frame ends the wait
    // at once instead of being dereferenced.
    QPointer<OverlayDialog> frame = dialog->dialog();
    if (frame) co_await frame->result();
}

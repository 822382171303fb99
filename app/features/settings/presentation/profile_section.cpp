/*
 * Builds the profile page of settings and the flows started from it, plus two free-standing flows
 * for leaving a shop and deleting the account. The page listens to the user info provider; each
 * loaded value rebuilds the account card, the inviter tile and the linked services, while the
 * balance strip stays and the form survives as long as its key is unchanged. Saving, photo
 * picking, phone checking and bot opening run as coroutines that end in a dialog, a message or a
 * reload of the user info, which comes back through the same listener. Since widgets may die while
 * a coroutine waits, the code after a wait works from locals or checks a QPointer first.
 */
#include "features/settings/presentation/profile_section.h"

#include "core/permissions/capabilities.h"
#include "core/session/session.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/uploads/file_pickers.h"
#include "features/settings/data/phone_format.h"
#include "features/settings/presentation/phone_verify_dialog.h"
#include "features/settings/presentation/section_scaffold.h"
#include "features/settings/presentation/settings_common.h"
#include "features/settings/profile_controller.h"
#include "features/settings/settings_controller.h"
#include "features/settings/settings_texts.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/network_picture.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/text_field.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include <algorithm>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace settings {

namespace {

constexpr char16_t giftCardGlyph = 0xe8f6;

// The owner's main balance as the owner's status carries it; none while it is not there.
std::optional<double> ownerWalletBalance(const Capabilities& caps) {
    // Each step that finds nothing gives nullopt instead of zero, so the tile shows an ellipsis
    // until a balance is known. A null wallet_balance is treated like a missing one.
    if (!caps.ownerStatus || !caps.ownerStatus->is_object()) return std::nullopt;
    const auto owner = caps.ownerStatus->find("owner");
    if (owner == caps.ownerStatus->end() || !owner->is_object()) return std::nullopt;
    const auto balance = owner->find("wallet_balance");
    if (balance == owner->end() || balance->is_null()) return std::nullopt;
    return wire::number(&*balance);
}

}  // namespace

// The label and value stay blank until setTexts is called, so whoever creates a tile has to fill
// it. The button is optional and may come without a parent: adding the row to the card's layout
// reparents it, and from then on the widget tree owns it.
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
    // HexArgb writes the colour as #AARRGGBB, which keeps the 0.1 alpha of the background; the
    // plain name() form would drop it and give a solid square.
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
    // With an ignored horizontal size hint a long amount cannot widen the tile, so two tiles with
    // equal stretch keep sharing the strip evenly.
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

// Cursor, focus and the flag change together: a tile that does nothing must not show a hand or be
// a stop for the Tab key, and one that can be clicked must also be reachable by keyboard.
void BalanceTile::setTappable(bool tappable) {
    tappable_ = tappable;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
}

void BalanceTile::mouseReleaseEvent(QMouseEvent* event) {
    // The position test lets the user cancel a tap by dragging off the tile before letting go.
    // Only the left button counts.
    if (tappable_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit tapped();
    QWidget::mouseReleaseEvent(event);
}

void BalanceTile::keyPressEvent(QKeyEvent* event) {
    // A handled key returns without the base class, which would ignore the event and pass it on to
    // the parent widget.
    if (tappable_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)) {
        emit tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The role decides the layout once, at construction. A seller gets one tile that cannot be tapped
// and has no top-up button, fed by the owner's balance in the capabilities; anyone else gets the
// wallet and referral tiles, both tappable. The callback is called without a check, so it must not
// be empty.
WalletStrip::WalletStrip(ProviderContainer& container, bool isSeller,
                         std::function<void(SettingsSection)> onOpenSection, QWidget* parent)
    : QWidget(parent), container_(container), seller_(isSeller), open_(std::move(onOpenSection)) {
    setObjectName(u"walletStrip"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    if (!seller_) {
        // Created before the main tile because that tile takes the button in its constructor. For
        // a seller topUp_ is passed on unset and the tile adds no button.
        topUp_ = iconButton(icons::plusCircle, u"stripTopUp"_s, nullptr);
        setTone(topUp_, u"primary"_s);
        connect(topUp_, &QToolButton::clicked, this, [this] { open_(SettingsSection::wallet); });
    }
    auto* main = new BalanceTile(icons::wallet, topUp_, this);
    main->setObjectName(u"mainBalanceTile"_s);
    main->setTappable(!seller_);
    connect(main, &BalanceTile::tapped, this, [this] { open_(SettingsSection::wallet); });
    row->addWidget(main, 1);
    // The order of tiles_ matters: refreshTiles expects the main balance at index 0 and the
    // referral balance, if there is one, at index 1.
    tiles_ << main;
    if (seller_) {
        // A seller's balance comes with the capabilities, so the wallet history and referral total
        // are neither listened to nor read for that role.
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
    // Fills the tiles once from whatever the providers hold now, so they are not blank while
    // waiting for the first change.
    refreshTiles();
}

WalletStrip::~WalletStrip() = default;

void WalletStrip::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) refreshTiles();
    QWidget::changeEvent(event);
}

// Reads the providers afresh on each call, so the same method serves data changes and language
// changes. The test is on the optional and not on the amount: a balance of 0 is shown as money,
// and only an unknown one becomes an ellipsis.
void WalletStrip::refreshTiles() {
    std::optional<double> main;
    if (seller_) {
        main = ownerWalletBalance(container_.read(currentCapabilitiesProvider));
    } else {
        const auto history = container_.read(walletHistoryProvider);
        if (history.hasValue()) main = history.value().totalWalletBalance;
    }
    tiles_[0]->setTexts(settings_texts::mainBalance(), main ? format::formatMoney(*main, u"UZS") : u"…"_s);
    if (topUp_) topUp_->setToolTip(l10n::tr(u"Пополнить", u"To'ldirish"));
    // Only the non-seller strip has a second tile, so this check also keeps the referral provider
    // unread for sellers.
    if (tiles_.size() > 1) {
        const auto total = container_.read(referralTotalProvider);
        tiles_[1]->setTexts(l10n::tr(u"Реферальный баланс", u"Referal hisob"),
                            total.hasValue() ? format::formatMoney(double(total.value()), u"UZS") : u"…"_s);
    }
}

namespace {

constexpr int profileAvatarRadius = 36;
constexpr int profileRingWidth = 3;
constexpr char16_t profileCameraGlyph = 0xe412;  // photo camera
constexpr char16_t profileEmailGlyph = 0xe0e6;   // alternate e-mail
const QColor profileOrange(0xFFFF9800);

// The first character of the trimmed name, upper-cased; "?" for none.
QString profileInitialOf(const std::optional<QString>& name) {
    const QString trimmed = name.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? u"?"_s : trimmed.left(1).toUpper();
}

QFrame* serviceDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setProperty("role", u"serviceDivider"_s);
    return line;
}

// A row of the linked services: icon, title over subtitle, then whatever ends it.
QHBoxLayout* linkedServiceRow(IconWidget* icon, QLabel* title, QLabel* subtitle) {
    // The row is returned without a parent; the caller must add it to a layout, which then takes
    // ownership. The icon is pinned to the top so that a subtitle wrapping over several lines does
    // not pull it down from the title.
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    return row;
}

}  // namespace

// ---- account card ----

AccountAvatar::AccountAvatar(ProviderContainer& container, const UserInfo& info, QWidget* parent)
    : QWidget(parent), initial_(profileInitialOf(info.name)), ring_(info.isOwner()) {
    setObjectName(u"accountAvatar"_s);
    // sizeHint depends on ring_, so the flag has to be set before this call, as it is in the
    // initialiser list.
    setFixedSize(sizeHint());
    if (info.image) {
        const int d = 2 * profileAvatarRadius;
        photo_ = new NetworkPicture(container, *info.image, QSize(d, d), profileAvatarRadius, this);
        // The photo is moved in by the ring width so the gradient stays visible around it: with a
        // ring a 72-pixel photo sits at (3, 3) in a 78-pixel widget, without one it fills the
        // widget from (0, 0).
        const int inset = ring_ ? profileRingWidth : 0;
        photo_->setGeometry(inset, inset, d, d);
        // A picture that cannot be had leaves the initial showing.
        connect(photo_, &NetworkPicture::finished, this, [this] { photo_->setVisible(photo_->isLoaded()); });
        // Sets the state for right now, before any finished signal: an unloaded picture stays
        // hidden and the painted initial shows in its place.
        photo_->setVisible(photo_->isLoaded());
    }
}

// Twice the radius of 36 gives 72; an owner's ring adds 3 on both sides, making 78.
QSize AccountAvatar::sizeHint() const {
    const int d = 2 * profileAvatarRadius + (ring_ ? 2 * profileRingWidth : 0);
    return {d, d};
}

// Paints from the outside in: the ring for an owner, then the tinted face, then the initial. The
// photo is a child widget, so once visible it covers the face and the letter without this method
// knowing about it.
void AccountAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QRectF face = rect();
    if (ring_) {
        QLinearGradient ring(face.topLeft(), face.bottomRight());
        ring.setColorAt(0.0, QColor(0xFFF58529));
        ring.setColorAt(0.33, QColor(0xFFDD2A7B));
        ring.setColorAt(0.66, QColor(0xFF8134AF));
        ring.setColorAt(1.0, QColor(0xFF515BD4));
        p.setBrush(ring);
        p.drawEllipse(face);
        face = face.adjusted(profileRingWidth, profileRingWidth, -profileRingWidth, -profileRingWidth);
        // The face is filled with only 12% alpha, so the gradient would shine through it. This
        // opaque circle in the window colour cuts the middle out and leaves just a 3-pixel ring.
        p.setBrush(palette().window());
        p.drawEllipse(face);
    }
    const QColor primary = AppColors::primaryColor();
    p.setBrush(withAlpha(primary, 0.12));
    p.drawEllipse(face);
    p.setPen(primary);
    p.setFont(theme::uiFont(26, QFont::DemiBold));
    p.drawText(face, Qt::AlignCenter, initial_);
}

// Takes its texts from the info once and has no update path of its own; new data or a new language
// reaches it when ProfileSection builds a new card.
AccountCard::AccountCard(ProviderContainer& container, const UserInfo& info, QWidget* parent) : QWidget(parent) {
    setObjectName(u"accountCard"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new CardFrame(this);
    outer->addWidget(card);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    avatar_ = new AccountAvatar(container, info, card);
    row->addWidget(avatar_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    name_ = plainLabel({}, card);
    name_->setObjectName(u"accountName"_s);
    name_->setFont(theme::uiFont(18, QFont::DemiBold));
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const QString name = info.name.value_or(QString()).trimmed();
    // Trimming only decides whether there is a name at all: a name of blanks shows the dash, while
    // any other is shown as stored.
    name_->setText(name.isEmpty() ? u"—"_s : *info.name);
    texts->addWidget(name_);
    auto* phoneRow = new QHBoxLayout;
    phoneRow->setSpacing(6);
    phone_ = plainLabel(u"secondary"_s, card);
    phone_->setObjectName(u"accountPhone"_s);
    phone_->setText(formatPhone(info.phoneNumber));
    phoneRow->addWidget(phone_);
    // The mark speaks about a number, so without one there is neither a tick nor a warning.
    if (info.phoneNumber && !info.phoneNumber->isEmpty()) {
        // An absent flag counts as verified.
        const bool verified = info.isVerifiedPhone.value_or(true);
        // Both lambdas are wrapped in ColorFn because they have different types and the
        // conditional operator needs a common one.
        mark_ = new IconWidget(verified ? icons::verified : icons::warning, 16,
                               verified ? IconWidget::ColorFn([] { return AppColors::positive(); })
                                        : IconWidget::ColorFn([] { return profileOrange; }),
                               card);
        mark_->setObjectName(u"phoneMark"_s);
        mark_->setToolTip(verified ? l10n::tr(u"Телефон подтверждён", u"Telefon tasdiqlangan")
                                   : l10n::tr(u"Телефон не подтверждён", u"Telefon tasdiqlanmagan"));
        phoneRow->addWidget(mark_);
    }
    phoneRow->addStretch(1);
    texts->addLayout(phoneRow);
    row->addLayout(texts, 1);
    if (info.userType) {
        // Only an absent user type leaves the pill out. Any present type that is not an owner is
        // labelled as a seller.
        pill_ = info.isOwner() ? new StatusPill(l10n::tr(u"Владелец", u"Yaratuvchi"), AppColors::primaryColor(), card)
                               : new StatusPill(l10n::tr(u"Продавец", u"Sotuvchi"), AppColors::positive(), card);
        pill_->setObjectName(u"rolePill"_s);
        row->addWidget(pill_, 0, Qt::AlignVCenter);
    }
    card->body()->addLayout(row);
}

// ---- inviter ----

InviterTile::InviterTile(const Inviter& inviter, QWidget* parent) : QWidget(parent) {
    setObjectName(u"inviterTile"_s);
    const QString name = inviter.name.value_or(QString());
    initial_ = name.isEmpty() ? u"?"_s : name.left(1).toUpper();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new CardFrame(this);
    outer->addWidget(card);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    QLabel* circle = plainLabel({}, card);
    circle->setObjectName(u"inviterInitial"_s);
    circle->setFixedSize(40, 40);
    circle->setAlignment(Qt::AlignCenter);
    circle->setFont(theme::uiFont(16, QFont::DemiBold));
    circle->setText(initial_);
    // The radius of 20 is half the fixed size of 40, which turns the square label into a circle;
    // change the two together.
    circle->setStyleSheet(u"color: white; background: #6938EF; border-radius: 20px;"_s);
    row->addWidget(circle, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* caption = plainLabel(u"secondary"_s, card);
    QFont small = theme::uiFont(10, QFont::Medium);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    caption->setFont(small);
    caption->setText(settings_texts::invitedBy().toUpper());
    texts->addWidget(caption);
    name_ = plainLabel({}, card);
    name_->setObjectName(u"inviterName"_s);
    name_->setFont(theme::uiFont(14, QFont::DemiBold));
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name_->setText(name);
    texts->addWidget(name_);
    detail_ = plainLabel(u"secondary"_s, card);
    detail_->setObjectName(u"inviterDetail"_s);
    detail_->setFont(theme::uiFont(12));
    detail_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QString detail = formatPhone(inviter.phoneNumber);
    // The business name follows the formatted phone after a middle dot, and the separator is added
    // only when there is a name to put behind it.
    if (inviter.businessName && !inviter.businessName->isEmpty()) detail += u" · "_s + *inviter.businessName;
    detail_->setText(detail);
    texts->addWidget(detail_);
    row->addLayout(texts, 1);
    card->body()->addLayout(row);
}

// ---- the form ----

ProfileForm::ProfileForm(ProviderContainer& container, const UserInfo& info, QWidget* parent)
    : QWidget(parent), container_(container), info_(info), savedPhone_(savedPhoneOf(info.phoneNumber)) {
    // savedPhone_ is the baseline for the whole form: it fills the phone field, and every later
    // check for a changed number compares the field with it. The form never moves this baseline
    // itself; new account data brings a new form.
    setObjectName(u"profileForm"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new CardFrame(this);
    outer->addWidget(card);
    QVBoxLayout* column = card->body();

    auto* header = new QHBoxLayout;
    title_ = plainLabel({}, card);
    title_->setFont(theme::uiFont(16, QFont::DemiBold));
    header->addWidget(title_, 1);
    photo_ = new AppButton(AppButton::Variant::Outlined, card);
    photo_->setObjectName(u"profilePhoto"_s);
    connect(photo_, &QPushButton::clicked, this, &ProfileForm::pickPhoto);
    header->addWidget(photo_);
    column->addLayout(header);

    name_ = new TextField(card);
    name_->setObjectName(u"profileName"_s);
    name_->edit()->setText(info.name.value_or(QString()));
    column->addWidget(name_);

    phone_ = new TextField(card);
    phone_->setObjectName(u"profilePhone"_s);
    // The country code is a fixed prefix, so the field's own text holds just the nine digits after
    // it, for example 901234567 for +998 901234567.
    phone_->prefixEdit()->setPrefix(u"+998 "_s);
    phone_->edit()->setMaxLength(9);
    // The pattern accepts zero to nine digits so that a number can be typed or erased step by
    // step; completeness is judged only when saving.
    phone_->edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,9}"_s), phone_));
    phone_->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    phone_->edit()->setText(savedPhone_);
    // Connected only after the saved number is set. follow() writes to the save button, which does
    // not exist yet, so a textChanged signal from the line above would come too early.
    connect(phone_->edit(), &QLineEdit::textChanged, this, &ProfileForm::follow);
    column->addWidget(phone_);

    // Only an explicit false counts as unverified. An absent flag brings no notice, in line with
    // the account card, which shows the tick for it.
    const bool unverified =
        info.isVerifiedPhone == std::optional<bool>(false) && info.phoneNumber && !info.phoneNumber->isEmpty();
    if (unverified) {
        verify_ = new AppButton(AppButton::Variant::Chip, card);
        verify_->setObjectName(u"profileVerify"_s);
        connect(verify_, &QPushButton::clicked, this, &ProfileForm::verifyExisting);
        notice_ =
            new NoticeBar(settings_texts::phoneVerifyGateSubtitle(), profileOrange, icons::warning, verify_, card);
        notice_->setObjectName(u"profileVerifyNotice"_s);
        column->addWidget(notice_);
    }

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    save_ = new AppButton(AppButton::Variant::Filled, card);
    save_->setObjectName(u"profileSave"_s);
    // The lambda drops the checked flag that clicked carries and calls save without a photo path.
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    actions->addWidget(save_);
    column->addLayout(actions);
    // Must come last: it touches the title, the fields and both buttons, and through follow() also
    // the notice and the save label.
    retranslate();
}

// Tells whether a form still matches the account. It joins the id, name, phone and verified flag,
// so id 7, name Ali with no phone and no flag gives "7-Ali-null-null". Data outside these four,
// such as the picture, can change without replacing the form.
QString ProfileForm::keyOf(const UserInfo& info) {
    const QString flag = info.isVerifiedPhone ? (*info.isVerifiedPhone ? u"true"_s : u"false"_s) : u"null"_s;
    return QStringList{QString::number(info.id), info.name.value_or(u"null"_s), info.phoneNumber.value_or(u"null"_s),
                       flag}
        .join(u'-');
}

// The settings:: qualifier is needed because the member's own name hides the free function inside
// the class.
bool ProfileForm::isPhoneChanged() const { return settings::isPhoneChanged(phone_->text(), savedPhone_); }

QString ProfileForm::changeLine() const {
    return isPhoneChanged() ? l10n::tr(u"После сохранения на новый номер придёт SMS-код",
                                       u"Saqlangach yangi raqamga SMS kod yuboriladi")
                            : QString();
}

void ProfileForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void ProfileForm::retranslate() {
    title_->setText(l10n::tr(u"Информация о профиле", u"Profil ma'lumotlari"));
    photo_->setIcon(glyphIcon(profileCameraGlyph, AppColors::primaryColor(), 18));
    photo_->setText(l10n::tr(u"Изменить фото", u"Rasmni o'zgartirish"));
    name_->setLabel(l10n::tr(u"Имя", u"Ism"));
    phone_->setLabel(l10n::tr(u"Телефон номер", u"Telefon"));
    if (verify_) verify_->setText(l10n::tr(u"Проверить", u"Tasdiqlash"));
    // The help line and the save label are made of translated words too, but they depend on the
    // typed number, so follow() writes them.
    follow();
}

// The line under the phone, the notice and the save label follow every keystroke.
void ProfileForm::follow() {
    const bool changed = isPhoneChanged();
    phone_->setHelp(changeLine());
    // The notice is about the saved number. Once another number is typed, saving brings its own
    // code, so the offer to check the old one is taken away; typing the saved number again brings
    // it back.
    if (notice_) notice_->setVisible(!changed);
    const QString saveWord = l10n::tr(u"Сохранить", u"Saqlash");
    save_->setText(changed ? saveWord + u" · "_s + l10n::tr(u"Проверить", u"Tasdiqlash") : saveWord);
}

// Locks the form while a request is out. The flag matters besides the disabled buttons, because
// save, pickPhoto and verifyExisting read it before starting anything.
void ProfileForm::setSaving(bool saving) {
    saving_ = saving;
    photo_->setEnabled(!saving);
    if (verify_) verify_->setEnabled(!saving);
    save_->setBusy(saving);
}

void ProfileForm::save(std::optional<QString> photoPath) {
    // Needed here as well as in the button handlers: choosePhoto arrives at this point after the
    // picker closes, and another request may have started in the meantime.
    if (saving_) return;
    spawn(run(std::move(photoPath)), this);
}

// Sends the draft through saveProfile, shows how it ended, and asks for an SMS code if the outcome
// calls for one. A failed or incomplete save leaves the fields as typed so the user can correct
// them.
QCoro::Task<void> ProfileForm::run(std::optional<QString> photoPath) {
    QPointer<ProfileForm> self(this);
    // The container pointer and user id are copied into the coroutine, so the steps after the
    // dialog can run without touching members of a form that may be gone.
    ProviderContainer* c = &container_;
    const qint64 userId = info_.id;
    // The draft is a snapshot: anything typed while the request is out does not change what is
    // being sent.
    ProfileDraft draft{name_->text(), phone_->text(), std::move(photoPath)};
    // Validation sends nothing, so the saving flag is set only for what goes out.
    const bool valid =
        !draft.name.trimmed().isEmpty() && QString(draft.phone).remove(QRegularExpression(u"\\D"_s)).size() >= 9;
    // With a blank name or, say, the eight digits 90123456, the buttons are not locked.
    // saveProfile is still called, and its status picks the message to show.
    if (valid) setSaving(true);
    QCoro::Task<ProfileSaveOutcome> saving = saveProfile(*c, userId, savedPhone_, std::move(draft));
    const ProfileSaveOutcome outcome = co_await std::move(saving);
    // The form can be replaced or closed during the wait; without this check setSaving would work
    // on a destroyed widget.
    if (!self) co_return;
    setSaving(false);
    using Status = ProfileSaveOutcome::Status;
    switch (outcome.status) {
    case Status::incomplete:
        showError(this, l10n::tr(u"Заполните имя и телефон", u"Ism va telefon raqamini to'ldiring"));
        co_return;
    case Status::badPhone:
        showError(this, l10n::tr(u"Введите корректный номер телефона", u"Iltimos, to'g'ri telefon raqamini kiriting"));
        co_return;
    // Relies on a failed outcome carrying its failure, which is dereferenced without a check.
    case Status::failed: showError(this, outcome.failure->message); co_return;
    case Status::saved:
        // A message that came with the outcome takes precedence; the fixed text is the fallback
        // when there is none.
        showSuccess(
            this, outcome.message.value_or(l10n::tr(u"Запрос выполнен успешно.", u"So'rov muvofaqqiyatli bajarildi.")));
        co_return;
    // The one status that goes on past the switch; all the others have returned, so the dialog
    // below opens only when a code is needed.
    case Status::needsCode: break;
    }
    QCoro::Task<bool> asking = showPhoneVerifyDialog(this, *c, outcome.phone, userId);
    const bool verified = co_await std::move(asking);
    // The form may be gone by now: what follows belongs to the account, not to the form.
    if (verified) co_await applySavedProfile(*c, outcome.name, outcome.phone);
    // Runs whether or not the code was confirmed, so the page goes back to what the service holds
    // even after a cancelled dialog.
    reloadUserInfo(*c);
}

void ProfileForm::pickPhoto() {
    if (saving_) return;
    spawn(choosePhoto(), this);
}

QCoro::Task<void> ProfileForm::choosePhoto() {
    QPointer<ProfileForm> self(this);
    QCoro::Task<QStringList> picking = uploads::pickImages(window());
    const QStringList paths = co_await std::move(picking);
    // Goes on only with exactly one non-empty path; an empty choice or several pictures end the
    // flow without a message.
    if (!self || paths.size() != 1 || paths.first().isEmpty()) co_return;
    // The photo travels in an ordinary save, so the name and phone now in the fields go with it. A
    // number edited beforehand can therefore lead to the code dialog here too.
    save(paths.first());
}

void ProfileForm::verifyExisting() {
    if (saving_) return;
    spawn(askCode(), this);
}

// Asks the service for a code to the number it holds, then the dialog; the user info reloads
// whatever the dialog ended with.
QCoro::Task<void> ProfileForm::askCode() {
    QPointer<ProfileForm> self(this);
    ProviderContainer* c = &container_;
    // Uses the number from the loaded info and not the text of the field, because the notice
    // offers to check the saved number.
    const QString phone = info_.phoneNumber.value_or(QString());
    const qint64 userId = info_.id;
    setSaving(true);
    QCoro::Task<AccountWriteOutcome> asking = resendPhoneCode(*c, phone, userId);
    const AccountWriteOutcome sent = co_await std::move(asking);
    if (!self) co_return;
    // Unlocks the form before the result is looked at, so it is usable again after a failure as
    // well as while the dialog is open.
    setSaving(false);
    if (!sent.succeeded()) {
        showError(this, sent.failure->message);
        co_return;
    }
    QCoro::Task<bool> dialog = showPhoneVerifyDialog(this, *c, phone, userId);
    const bool verified = co_await std::move(dialog);
    // A dialog closed with its window (a test's teardown) answers after the form and its
    // container went.
    if (!self) co_return;
    // The session is invalidated only when the number was confirmed, whereas the user info below
    // is reloaded in either case.
    if (verified) container_.invalidate(sessionProvider);
    reloadUserInfo(*c);
}

// ---- linked services ----

LinkedAccountsCard::LinkedAccountsCard(ProviderContainer& container, const UserInfo& info, bool isSeller,
                                       QWidget* parent)
    : QWidget(parent), container_(container), connected_(info.telegramConnected.value_or(false)) {
    // An absent Telegram flag counts as not connected, so the card then offers to connect the bot.
    setObjectName(u"linkedAccountsCard"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new CardFrame(this);
    outer->addWidget(card);
    QVBoxLayout* column = card->body();

    const QString email = info.googleEmail.value_or(QString());
    auto* googleIcon = new IconWidget(
        profileEmailGlyph, 22, [] { return AppColors::primaryColor(); }, card);
    QLabel* googleTitle = plainLabel(u"strong"_s, card);
    googleTitle->setText(u"Google"_s);
    google_ = wrappedTextLabel(u"secondary"_s, card);
    google_->setObjectName(u"googleLine"_s);
    // The Google row is for information only: it shows the linked address, or says that linking is
    // done in the mobile app, and has no button.
    google_->setText(email.isEmpty() ? l10n::tr(u"Не привязан. Google-аккаунт можно привязать в мобильном приложении.",
                                                u"Ulanmagan. Google akkauntni mobil ilovadan ulash mumkin.")
                                     : email);
    QHBoxLayout* googleRow = linkedServiceRow(googleIcon, googleTitle, google_);
    if (!email.isEmpty())
        googleRow->addWidget(new IconWidget(
            icons::checkCircle, 20, [] { return AppColors::positive(); }, card));
    column->addLayout(googleRow);

    // Sellers get the Google row alone. The bot members stay unset for them, so any later use of
    // botLine_ or bot_ has to allow for that.
    if (isSeller) return;
    column->addWidget(serviceDivider(card));
    auto* botIcon = new IconWidget(
        icons::send, 22, [] { return QColor(0xFF0088CC); }, card);
    QLabel* botTitle = plainLabel(u"strong"_s, card);
    botTitle->setText(u"@"_s + container_.read(telegramBotProvider).username);
    botLine_ = wrappedTextLabel(u"secondary"_s, card);
    botLine_->setObjectName(u"botLine"_s);
    botLine_->setText(connected_ ? l10n::tr(u"Telegram-бот подключён: ежедневные отчёты и пополнение кошелька",
                                            u"Telegram bot ulangan: kunlik hisobotlar va hamyonni to'ldirish")
                                 : l10n::tr(u"Подключите бота для ежедневных отчётов и пополнения кошелька",
                                            u"Kunlik hisobotlar va hamyonni to'ldirish uchun botni ulang"));
    QHBoxLayout* botRow = linkedServiceRow(botIcon, botTitle, botLine_);
    bot_ = new AppButton(connected_ ? AppButton::Variant::Outlined : AppButton::Variant::Filled, card);
    bot_->setObjectName(u"botButton"_s);
    bot_->setText(connected_ ? l10n::tr(u"Открыть", u"Ochish") : l10n::tr(u"Подключить", u"Ulash"));
    connect(bot_, &QPushButton::clicked, this, [this] { spawn(openBot(), this); });
    botRow->addWidget(bot_, 0, Qt::AlignVCenter);
    column->addLayout(botRow);
}

QCoro::Task<void> LinkedAccountsCard::openBot() {
    ProviderContainer* c = &container_;
    // Fixed before the wait, so the line after it reads no member of a card that a rebuild may
    // have removed.
    const bool withToken = !connected_;
    QCoro::Task<bool> opening = openBexloraBot(this, *c, withToken);
    const bool opened = co_await std::move(opening);
    // Reloads only after an attempt to connect, when the account's Telegram flag may have changed.
    // Opening a bot that is already connected has nothing to refresh.
    if (opened && withToken) reloadUserInfo(*c);
}

// ---- the section ----

ProfileSection::ProfileSection(ProviderContainer& container, std::function<void(SettingsSection)> onOpenSection,
                               QWidget* parent)
    : QWidget(parent), container_(container), open_(std::move(onOpenSection)) {
    setObjectName(u"section_profile"_s);
    // Read once: the role shapes the strip and the linked services for the life of this page.
    seller_ = container_.read(sessionProvider).isSeller();
    stack_ = new AsyncStack([this] { reloadUserInfo(container_); }, 36, 4);
    stack_->setObjectName(u"profileStack"_s);
    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // Built once, before the first follow(), because showInfo places this same strip again on
    // every rebuild. The lambda guards against an empty open_, which the strip itself does not
    // check.
    strip_ = new WalletStrip(
        container_, seller_,
        [this](SettingsSection s) {
            if (open_) open_(s);
        },
        content);
    stack_->setContent(content);

    refresh_ = iconButton(icons::refresh, u"profileRefresh"_s, nullptr);
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    connect(refresh_, &QToolButton::clicked, this, &ProfileSection::refresh);
    auto* scaffold =
        new SectionScaffold(l10n::tr(u"Информация о профиле", u"Profil ma'lumotlari"), stack_, {refresh_}, true, this);
    scaffold_ = scaffold;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);
    // The listener covers later changes, and the direct call after it shows what the provider
    // already holds. Both need the stack, the column and the strip to be in place.
    subscriptions_ += container_.listen(userInfoProvider, [this] { follow(); });
    follow();
}

ProfileSection::~ProfileSection() = default;

void ProfileSection::refresh() { refreshProfile(container_); }

void ProfileSection::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        if (auto* scaffold = qobject_cast<SectionScaffold*>(scaffold_))
            scaffold->setTitle(l10n::tr(u"Информация о профиле", u"Profil ma'lumotlari"));
        refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
        // Shows the current info again, which creates the cards anew with texts in the new
        // language. The form, whose key has not changed, is kept and translates itself in its own
        // changeEvent.
        follow();
    }
    QWidget::changeEvent(event);
}

void ProfileSection::follow() {
    const AsyncValue<UserInfo> value = container_.read(userInfoProvider);
    // The stack handles the value's state itself and returns a pointer only when there is info to
    // show; otherwise the column is left as it was.
    if (const UserInfo* info = stack_->showValue(value)) showInfo(*info);
}

void ProfileSection::showInfo(const UserInfo& info) {
    // The strip stays; everything else follows the loaded info.
    while (QLayoutItem* item = column_->takeAt(0)) {
        // takeAt only removes the item from the layout, so the widgets need separate handling. The
        // strip and the form are spared because they are placed again below; the form's fate is
        // decided there by its key.
        if (QWidget* w = item->widget(); w && w != strip_ && w != form_) {
            // deleteLater waits for the event loop, so a widget whose handler led to this rebuild
            // is not destroyed while still in use. Hiding it first keeps the old card from showing
            // over the new one until then.
            w->hide();
            w->deleteLater();
        }
        // Frees just the layout item; a widget it pointed to is not deleted with it.
        delete item;
    }
    account_ = new AccountCard(container_, info);
    column_->addWidget(account_);
    // Cleared first because the old tile is about to be deleted and the new info may have no
    // inviter.
    inviter_ = nullptr;
    if (info.inviter) {
        column_->addSpacing(12);
        inviter_ = new InviterTile(*info.inviter);
        column_->addWidget(inviter_);
    }
    column_->addSpacing(12);
    column_->addWidget(strip_);
    column_->addSpacing(16);
    const QString key = ProfileForm::keyOf(info);
    // Keeping the form while the key matches preserves unsaved typing. If a reload brings only a
    // new picture, the account card is rebuilt and the half-typed name stays; if the name, phone
    // or verified flag differs, a fresh form starts from the new data.
    if (!form_ || key != formKey_) {
        if (form_) {
            form_->hide();
            // Once the old form is deleted, the QPointer held by its coroutines turns null, and
            // that is how they notice they have been replaced.
            form_->deleteLater();
        }
        form_ = new ProfileForm(container_, info);
        formKey_ = key;
    }
    column_->addWidget(form_);
    column_->addSpacing(16);
    linked_ = new LinkedAccountsCard(container_, info, seller_);
    column_->addWidget(linked_);
    column_->addStretch(1);
}

bool mayLeaveBusiness(const std::optional<UserShop>& selected, const QList<UserShop>& shops) {
    // The role is compared without regard to case, and there must be at least two shops so that
    // one remains to move to. A seller with one shop gets false, with two gets true; an owner gets
    // false with any number.
    return selected && selected->userType && selected->userType->toUpper() == u"SELLER" && shops.size() >= 2;
}

// The shop and the list are taken by value so the coroutine keeps its own copies across the waits.
// The container is only referenced and has to outlive the flow.
QCoro::Task<void> leaveBusiness(QWidget* context, ProviderContainer& container, UserShop shop, QList<UserShop> shops) {
    QPointer<QWidget> ctx(context);
    ProviderContainer* c = &container;
    const QString name = shop.name.value_or(QString());
    const bool confirmed = co_await confirm(context, settings_texts::leaveBusiness(),
                                            settings_texts::leaveBusinessConfirm(name), l10n::tr(u"Да", u"Ha"), true);
    // The context widget may have closed while the question was open; then nothing is sent, even
    // if the answer was yes.
    if (!confirmed || !ctx) co_return;
    QCoro::Task<AccountWriteOutcome> leaving = leaveShopAndMove(*c, shop, shops);
    const AccountWriteOutcome outcome = co_await withLoading(ctx, std::move(leaving));
    if (!ctx) co_return;
    if (!outcome.succeeded())
        showError(ctx, outcome.failure->message);
    else
        showSuccess(ctx, settings_texts::businessLeft(name));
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
    // Handed to deleteOwnAccount, which decides when the success message appears. It captures the
    // QPointer and not the bare widget, so a call that comes after the context has closed does
    // nothing.
    auto announce = [ctx] {
        if (ctx) showSuccess(ctx, l10n::tr(u"Удаление аккаунта завершено", u"Akkaunt o'chirish tugallandi"));
    };
    QCoro::Task<AccountWriteOutcome> deleting = deleteOwnAccount(*c, announce);
    const AccountWriteOutcome outcome = co_await withLoading(ctx, std::move(deleting));
    // Reports only a failure, since success is announced through the callback. The check on ctx
    // comes after the wait because the widget may not have outlived the deletion.
    if (!outcome.succeeded() && ctx) showError(ctx, outcome.failure->message);
}

}  // namespace settings

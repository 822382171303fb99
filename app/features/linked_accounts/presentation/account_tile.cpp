/*
 * Draws one saved account as a row: a round avatar, the name with an optional badge, the masked
 * phone, and at the end either a widget supplied by the caller or the check mark of the active
 * account. The avatar shows initials from the start, and loadAvatarImage() later lays a fetched
 * picture over them if one arrives. A row built without a tap handler is inert: it has no hand
 * cursor, no hover highlight and no click.
 */
#include "features/linked_accounts/presentation/account_tile.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/linked_accounts/data/linked_accounts_repository.h"
#include "shared/format/display_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

// ---- AccountAvatar ----

AccountAvatar::AccountAvatar(SavedAccount account, int size, QWidget* parent)
    : QWidget(parent), account_(std::move(account)), size_(size), initials_(SavedAccount::initials(account_.name)) {
    setObjectName(u"accountAvatar"_s);
    setFixedSize(size_, size_);
}

// The test is case-sensitive and lets "https" through as well. A true result also guarantees that
// avatarUrl is set, which loadAvatarImage() relies on when it dereferences it.
bool AccountAvatar::wantsImage() const { return account_.avatarUrl && account_.avatarUrl->startsWith(u"http"); }

// Takes the image over and schedules a repaint; a null image brings the bare initials back.
void AccountAvatar::setImage(QImage image) {
    image_ = std::move(image);
    update();
}

// Paints from back to front: tinted disc, initials, picture. The initials are drawn even when
// there is a picture, so they show through its transparent parts.
void AccountAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(0, 0, size_, size_);
    const QColor primary = AppColors::primaryColor();
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(primary, 0.12));
    p.drawEllipse(r);
    QFont f = theme::uiFont(14, QFont::DemiBold);
    f.setPointSizeF(f.pointSizeF());
    // Ties the initials to the avatar's size: at 40 pixels, 40 * 0.36 = 14.4, rounded to 14.
    f.setPixelSize(qRound(size_ * 0.36));
    p.setFont(f);
    p.setPen(primary);
    p.drawText(r, Qt::AlignCenter, initials_);
    if (!image_.isNull()) {
        QPainterPath clip;
        clip.addEllipse(r);
        // Keeps the corners of the picture out of the circle. It is set after the disc and the
        // initials, so it limits the picture alone.
        p.setClipPath(clip);
        p.drawImage(r, image_.scaled(size_, size_, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    }
}

// ---- AccountBadge ----

AccountBadge::AccountBadge(const QString& text, QWidget* parent) : QLabel(parent) {
    setObjectName(u"accountBadge"_s);
    setTextFormat(Qt::PlainText);
    setProperty("role", u"badge"_s);
    setText(text);
    // Holds the badge at its size hint, so in a tight row it is the name that gives way.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// ---- AccountTile ----

AccountTile::AccountTile(SavedAccount account, bool active, std::function<void()> onTap, QWidget* trailing,
                         QWidget* parent)
    : QWidget(parent), account_(std::move(account)), active_(active), onTap_(std::move(onTap)) {
    // The id makes each row's name distinct: user 300 gives "accountTile:300".
    setObjectName(u"accountTile:"_s + QString::number(account_.userId));
    // Makes Qt repaint the row when the pointer enters or leaves; paintEvent() depends on that to
    // draw and clear the highlight.
    setAttribute(Qt::WA_Hover);
    if (onTap_) setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    avatar_ = new AccountAvatar(account_, 40, this);
    row->addWidget(avatar_);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    // A long name ends in "…" with the whole of it in the tooltip.
    title_ = elidedLabel(u"strong"_s, this);
    title_->setObjectName(u"accountName"_s);
    // An account without a name is titled with its masked phone, which then also appears in the
    // line below.
    title_->setText(format::displayText(account_.name.isEmpty() ? account_.phoneMasked : account_.name));
    titleRow->addWidget(title_);
    // badge_ stays null for other accounts, so it must be checked before use, as changeEvent()
    // does.
    if (account_.isPrimary) {
        badge_ = new AccountBadge(l10n::tr(u"Основной", u"Asosiy"), this);
        titleRow->addWidget(badge_);
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    auto* phone = plainLabel(u"secondary"_s, this);
    phone->setObjectName(u"accountPhone"_s);
    phone->setText(format::displayText(account_.phoneMasked));
    texts->addWidget(phone);
    row->addLayout(texts, 1);

    // A trailing widget takes precedence over the check mark. Reparenting hands it to the tile, so
    // a caller may create it without a parent and need not delete it.
    if (trailing) {
        trailing->setParent(this);
        row->addWidget(trailing);
    } else if (active_) {
        check_ = new IconWidget(
            icons::checkCircle, 22, [] { return AppColors::positive(); }, this);
        check_->setObjectName(u"activeMark"_s);
        row->addWidget(check_);
    }
}

void AccountTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
        // The copy keeps the handler alive while it runs, since a tap may close the dialog that
        // holds this row. For the same reason the function returns right after the call without
        // touching a member.
        const auto tap = onTap_;
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void AccountTile::paintEvent(QPaintEvent*) {
    if (!onTap_ || !underMouse()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(AppTheme::colors().onSurface, 0.05));
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

// Only the badge holds translated text; the name and the phone are account data and stay as they
// are.
void AccountTile::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && badge_) badge_->setText(l10n::tr(u"Основной", u"Asosiy"));
    QWidget::changeEvent(event);
}

void loadAvatarImage(ProviderContainer& container, AccountAvatar* avatar) {
    if (!avatar->wantsImage()) return;
    LinkedAccountsRepository& repository = container.read(linkedAccountsRepositoryProvider);
    // The list may be rebuilt, and this avatar destroyed, while the request is under way, so the
    // completion holds a guarded pointer.
    QPointer<AccountAvatar> target(avatar);
    spawn(repository.avatar(*avatar->account().avatarUrl), avatar, [target](ApiResult<QImage> r) {
        // A failed request or an undecodable, null picture is dropped quietly, which leaves the
        // initials in place.
        if (target && r.isSuccess() && !r.data().isNull()) target->setImage(r.data());
    });
}

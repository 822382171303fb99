/*
 * Shows one member of the community with an avatar, a block button and a card per business, and
 * supplies the loading panel, failure panel, avatar and header it is built from. load() starts
 * runLoad(), which stores the answer in member_ and rebuilds the profile through showMember().
 * showState() derives the visible panel and the button from loading_, failed_, busy_ and member_,
 * so it must run after a change to any of them. Blocking goes through runToggle(), which reloads
 * the member after a successful write. Both coroutines check that the page still exists after a
 * wait.
 */
#include "features/community/presentation/community_member_page.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "features/community/community_controller.h"
#include "features/community/community_routes.h"
#include "features/community/data/community_repository.h"
#include "features/community/presentation/community_page_texts.h"
#include "router/navigator.h"
#include "shared/format/grapheme.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/network_picture.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace community {

namespace {

// Indexes into states_, so the constructor must add the loading, failure and profile panels in
// this order.
enum MemberState { memberLoading, memberFailed, memberShown };

// The labels belong to parent and the row to the layout it is added to, so the caller has nothing
// to delete.
QLabel* memberIconLine(char16_t glyph, const QString& text, bool selectable, QWidget* parent, QVBoxLayout* into) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* icon = new QLabel(QString(QChar(glyph)), parent);
    icon->setFont(theme::iconFont(16));
    icon->setProperty("role", u"secondary"_s);
    // Keeps the icon beside the first line when the text wraps over several.
    row->addWidget(icon, 0, Qt::AlignTop);
    QLabel* label = wrappedTextLabel(u"body"_s, parent);
    label->setText(text);
    if (selectable) label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    row->addWidget(label, 1);
    into->addLayout(row);
    return label;
}

}  // namespace

// Comes without a parent: the caller owns it until a layout or stack takes it.
QWidget* communityLoadingPanel() {
    auto* box = new QWidget;
    (new QVBoxLayout(box))->addWidget(new Spinner(36, 4, {}, box), 0, Qt::AlignCenter);
    return box;
}

// Both the text and the button label start empty and are for the caller to fill, which lets a page
// set them again when the language changes. The panel has no parent yet. The retry is tied to
// context, so it is not called once that object is gone.
CommunityFailurePanel communityFailurePanel(const QString& retryName, QObject* context, std::function<void()> retry) {
    CommunityFailurePanel out;
    out.panel = new QWidget;
    auto* column = new QVBoxLayout(out.panel);
    column->addStretch(1);
    out.text = wrappedTextLabel(u"body"_s, out.panel);
    out.text->setAlignment(Qt::AlignCenter);
    column->addWidget(out.text);
    out.retry = new AppButton(QString(), AppButton::Variant::Text, out.panel);
    out.retry->setObjectName(retryName);
    QObject::connect(out.retry, &QAbstractButton::clicked, context, std::move(retry));
    column->addWidget(out.retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return out;
}

QString communityInitial(const std::optional<QString>& name) {
    const QString letter = format::firstGrapheme(name);
    return letter.isEmpty() ? u"?"_s : letter;
}

// Draws a tinted disc, then either the picture or the initial on it. The painter's state is saved
// and restored, so the clip, font and pen do not leak into the caller's drawing.
void paintCommunityAvatar(QPainter* p, const QRectF& circle, const QImage& picture,
                          const std::optional<QString>& name) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addEllipse(circle);
    p->fillPath(path, withAlpha(AppColors::primaryColor(), 0.15));
    if (!picture.isNull()) {
        p->setClipPath(path);
        // Expanding fills the circle whatever the shape, and the excess is clipped. A picture of
        // 200 by 100 for a circle 72 wide becomes 144 by 72 and, with the circle at the origin,
        // starts at x = 36 - 72 = -36.
        const QImage scaled =
            picture.scaled(circle.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QPointF at(circle.center().x() - scaled.width() / 2.0, circle.center().y() - scaled.height() / 2.0);
        p->drawImage(at, scaled);
    } else {
        QFont font = theme::uiFont(1, QFont::Bold);
        // The letter is 0.7 of the radius: 72 wide gives 36 * 0.7 = 25.2, so 25 pixels. The lower
        // bound of 1 is there because a pixel size must be positive. This replaces the size passed
        // to uiFont.
        font.setPixelSize(qMax(1, int(std::lround(circle.width() / 2 * 0.7))));
        p->setFont(font);
        p->setPen(AppColors::primaryColor());
        p->drawText(circle, Qt::AlignCenter, communityInitial(name));
    }
    p->restore();
}

// The size is fixed at twice the radius, so 36 gives 72 by 72. An empty address is treated like an
// absent one: no picture is created and paintEvent() draws the initial instead.
CommunityAvatar::CommunityAvatar(ProviderContainer& container, std::optional<QString> url, std::optional<QString> name,
                                 int radius, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), radius_(radius) {
    setFixedSize(2 * radius, 2 * radius);
    if (url && !url->isEmpty()) {
        picture_ = new NetworkPicture(container, *url, size(), radius, this);
        picture_->setGeometry(rect());
    }
}

QString CommunityAvatar::initial() const { return communityInitial(name_); }

// With a picture this paints just the disc, as the child widget is drawn above its parent. The
// initial appears when there is no address at all, not while a picture is loading.
void CommunityAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!picture_) {
        paintCommunityAvatar(&p, QRectF(rect()), QImage(), name_);
        return;
    }
    // The picture covers the circle once it arrives.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(AppColors::primaryColor(), 0.15));
    p.drawEllipse(rect());
}

void communityBack(ProviderContainer& container) {
    container.read(navigatorProvider).backOrReplace(QStringView(CommunityRoutes::page).toString());
}

// Hands the title label back through the reference; it is empty and belongs to the header. The
// back button keeps a reference to the container, which therefore has to outlive the header.
QWidget* communityPageHeader(ProviderContainer& container, QLabel*& title, QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QToolButton* back = iconButton(icons::arrowBack, u"communityBack"_s, header);
    QObject::connect(back, &QToolButton::clicked, header, [&container] { communityBack(container); });
    row->addWidget(back);
    title = plainLabel(u"largeTitle"_s, header);
    row->addWidget(title, 1);
    return header;
}

// Builds the widgets without their texts, then calls retranslate(), which touches the labels and
// so needs them all created. The first load comes last, when the panels it switches between exist.
CommunityMemberPage::CommunityMemberPage(ProviderContainer& container, qint64 userId, QWidget* parent)
    : QWidget(parent),
      container_(container),
      repository_(container.read(communityRepositoryProvider)),
      userId_(userId) {
    setObjectName(u"communityMemberPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(communityPageHeader(container, title_, this));

    auto* card = new CardFrame(this);
    states_ = new QStackedWidget(card);
    states_->addWidget(communityLoadingPanel());

    const CommunityFailurePanel failed = communityFailurePanel(u"communityMemberRetry"_s, this, [this] { load(); });
    failureText_ = failed.text;
    retry_ = failed.retry;
    states_->addWidget(failed.panel);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setProperty("role", u"clearScroll"_s);
    profile_ = new QWidget;
    auto* profileColumn = new QVBoxLayout(profile_);
    profileColumn->setContentsMargins(4, 4, 4, 4);
    profileColumn->setSpacing(12);
    auto* who = new QHBoxLayout;
    who->setSpacing(16);
    // A fixed holder, so the row keeps its place for the avatar while showMember() deletes one and
    // creates the next.
    avatarSlot_ = new QWidget(profile_);
    avatarSlot_->setFixedSize(72, 72);
    who->addWidget(avatarSlot_);
    name_ = plainLabel(u"heading"_s, profile_);
    QFont nameFont = name_->font();
    nameFont.setPixelSize(theme::scaledPixels(18));
    nameFont.setBold(true);
    name_->setFont(nameFont);
    who->addWidget(name_, 1);
    block_ = new AppButton(QString(), AppButton::Variant::Outlined, profile_);
    block_->setObjectName(u"communityMemberBlock"_s);
    connect(block_, &QAbstractButton::clicked, this, [this] { toggleBlock(); });
    who->addWidget(block_);
    profileColumn->addLayout(who);
    count_ = plainLabel(u"body"_s, profile_);
    count_->setObjectName(u"communityMemberCount"_s);
    profileColumn->addWidget(count_);
    none_ = wrappedTextLabel(u"secondarySmall"_s, profile_);
    none_->setObjectName(u"communityMemberNoBusiness"_s);
    profileColumn->addWidget(none_);
    cardsBox_ = new QWidget(profile_);
    cardsFlow_ = new FlowLayout(cardsBox_, 12, 12);
    cardsFlow_->setContentsMargins(0, 0, 0, 0);
    profileColumn->addWidget(cardsBox_);
    profileColumn->addStretch(1);
    scroll->setWidget(profile_);
    states_->addWidget(scroll);
    card->body()->addWidget(states_);
    column->addWidget(card, 1);

    retranslate();
    load();
}

// Serves the first opening and the retry button alike. The flags change before the request starts,
// so the spinner replaces an earlier failure at once.
void CommunityMemberPage::load() {
    loading_ = true;
    failed_ = false;
    showState();
    spawn(runLoad(), this);
}

QCoro::Task<void> CommunityMemberPage::runLoad() {
    // The page can be closed while the answer is under way; the pointer then turns null and no
    // member may be touched.
    QPointer<CommunityMemberPage> self(this);
    QCoro::Task<ApiResult<CommunityMember>> task = repository_.member(userId_);
    ApiResult<CommunityMember> r = co_await std::move(task);
    if (!self) co_return;
    loading_ = false;
    if (r.isSuccess()) {
        member_ = r.takeData();
        showMember();
    } else {
        // An earlier member_ is kept, but failed_ takes precedence in showState(), so the failure
        // panel is what appears.
        failed_ = true;
    }
    showState();
}

// Does nothing before a member has loaded or while a write and its reload are running. The member
// is passed by value, because the reload replaces member_ while runToggle() is still at work.
void CommunityMemberPage::toggleBlock() {
    if (!member_ || busy_) return;
    spawn(runToggle(*member_), this);
}

QCoro::Task<void> CommunityMemberPage::runToggle(CommunityMember member) {
    QPointer<CommunityMemberPage> self(this);
    // Settled once from the copy, so the request and the message afterwards agree even though the
    // reload changes the member.
    const bool blocking = !member.isBlocked;
    const CommunityPageStrings s = pageL();
    if (blocking) {
        QCoro::Task<bool> asked = confirm(this, s.block(), s.blockMessage(), s.block(), true);
        const bool confirmed = co_await std::move(asked);
        // Nothing needs undoing on a refusal, since busy_ is set after the question. Unblocking
        // skips the question.
        if (!confirmed || !self) co_return;
    }
    busy_ = true;
    showState();
    QCoro::Task<CommunityWriteOutcome> task =
        blocking ? blockMember(container_, member.id) : unblockMember(container_, member.id);
    const CommunityWriteOutcome outcome = co_await std::move(task);
    if (!self) co_return;
    if (outcome.succeeded()) {
        showSuccess(this, blocking ? s.userBlocked() : s.unblocked());
        // Sets the flags itself instead of calling load(), which would return at once. Awaiting
        // runLoad() here keeps the button disabled until the new state has arrived.
        loading_ = true;
        failed_ = false;
        showState();
        QCoro::Task<void> reload = runLoad();
        co_await std::move(reload);
        // runLoad() also returns normally when the page is gone, so the check has to be repeated.
        if (!self) co_return;
    } else {
        showError(this, s.somethingWrong());
    }
    // Reached after a success, a failed write and a failed reload alike, so the button becomes
    // usable again in all three.
    busy_ = false;
    showState();
}

// Needs member_ to be set. Old avatar and cards are deleted first, so a reload replaces them
// rather than adding a second set.
void CommunityMemberPage::showMember() {
    const CommunityMember& m = *member_;
    delete avatar_;
    avatar_ = new CommunityAvatar(container_, m.avatarUrl, m.name, 36, avatarSlot_);
    // A child created after its parent is already on screen stays hidden until shown.
    avatar_->show();
    name_->setText(m.name.value_or(QString()).trimmed());
    for (QWidget* c : cards_) delete c;
    // The pointers are dangling after the deletes and must go before new cards are added.
    cards_.clear();
    for (const CommunityBusiness& b : m.businesses) {
        auto* card = new CardFrame(cardsBox_);
        card->setFixedWidth(360);
        card->body()->setSpacing(6);
        QLabel* title = wrappedTextLabel(u"strong"_s, card);
        title->setText(b.name.value_or(QString()));
        card->body()->addWidget(title);
        // Absent and empty values add no label, which avoids blank gaps in the card.
        auto line = [&](const std::optional<QString>& v, const QString& role) {
            if (!v || v->isEmpty()) return;
            QLabel* l = wrappedTextLabel(role, card);
            l->setText(*v);
            card->body()->addWidget(l);
        };
        line(b.category, u"secondary"_s);
        line(b.description, u"body"_s);
        if (b.address && !b.address->isEmpty()) memberIconLine(icons::location, *b.address, false, card, card->body());
        // The phone can be selected and copied, unlike the address above.
        if (b.phone && !b.phone->isEmpty()) memberIconLine(pageglyphs::phone, *b.phone, true, card, card->body());
        cardsFlow_->addWidget(card);
        cards_ << card;
    }
}

// Loading wins over failure, and failure over the profile; having no member at all counts as
// failure. The part after the check for member_ reads the member, so it is skipped until one has
// loaded.
void CommunityMemberPage::showState() {
    states_->setCurrentIndex(loading_ ? memberLoading : (failed_ || !member_) ? memberFailed : memberShown);
    if (!member_) return;
    const CommunityMember& m = *member_;
    const CommunityPageStrings s = pageL();
    // Hidden when the member's id equals the one in local storage.
    block_->setVisible(m.id != container_.read(localStorageProvider).getID());
    block_->setEnabled(!busy_);
    block_->setText(m.isBlocked ? s.unblock() : s.block());
    // The look follows the action on offer: a blocked member gets the open lock in the primary
    // colour, any other the block icon in red.
    const QColor tone = m.isBlocked ? AppColors::primaryColor() : AppColors::red();
    block_->setIcon(glyphIcon(m.isBlocked ? pageglyphs::lockOpen : icons::block, tone, 18));
    setTone(block_, m.isBlocked ? QString() : u"dangerOutline"_s);
    // The number comes from its own field and not from the length of the list, while the note
    // below depends on the list.
    count_->setText(s.businessLimit() + u": "_s + QString::number(m.businessesCount));
    none_->setVisible(m.businesses.isEmpty());
}

// Sets the fixed texts and leaves those that depend on the member to showState(). Names and
// business details are data and stay as they are.
void CommunityMemberPage::retranslate() {
    const CommunityPageStrings s = pageL();
    title_->setText(s.memberTitle());
    failureText_->setText(s.somethingWrong());
    retry_->setText(s.retry());
    none_->setText(s.noBusinessData());
    showState();
}

void CommunityMemberPage::changeEvent(QEvent* event) {
    // Qt sends this event when the application's translators change; the base class still has to
    // receive it.
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace community

/*
 * Draws the conversation's top bar and builds the sheets for people, muting and chat information.
 * Data enters through setArgs, which stores it and runs render, renderLines and retranslate in
 * turn; taps leave through the callbacks held in the same arguments. The click connections are
 * made once and look up the callback when the tap comes, so new arguments need no reconnecting.
 * The sheets are filled in their constructors and shown by coroutines that wait for them to close.
 * changeChatMute joins the mute sheet to the chat's notifier.
 */
#include "features/shop_chat/presentation/widgets/chat_header.h"

#include "core/state/container.h"
#include "features/shop_chat/presentation/widgets/chat_avatar.h"
#include "features/shop_chat/presentation/widgets/chat_mode_toggle.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "features/shop_chat/presentation/widgets/chat_sheets.h"
#include "features/shop_chat/presentation/widgets/mode_ledger_sheet.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "features/shop_chat/shop_chat_texts.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// The texts are fixed in the language of the moment, so the list has to be made again for each
// menu.
QList<std::pair<ChatHeaderMenu, QString>> chatHeaderMenuItems(bool isActive, bool isMuted) {
    QList<std::pair<ChatHeaderMenu, QString>> items{
        {ChatHeaderMenu::normalMode, l10n::tr(u"Обычный режим", u"Oddiy rejim")},
        {ChatHeaderMenu::people, l10n::tr(u"Участники", u"Ishtirokchilar")}};
    // The mute text names what the tap will do, not the present state: a muted chat offers to turn
    // the sound on.
    if (isActive)
        items.append({ChatHeaderMenu::mute,
                      isMuted ? l10n::tr(u"Включить звук", u"Ovozni yoqish") : l10n::tr(u"Без звука", u"Ovozsiz")});
    return items;
}

std::optional<int> chatHeaderPeopleCount(const QList<ChatPerson>& people) {
    // The partner's people decide whether a number is shown, but the number counts both shops. Two
    // of theirs and one of mine give 3; three of mine alone, or an empty list, give nothing.
    const bool partnerHasPeople =
        std::any_of(people.begin(), people.end(), [](const ChatPerson& p) { return !p.isMyShop; });
    if (!partnerHasPeople) return std::nullopt;
    return int(people.size());
}

// Telegram on my own shop's side does not set the badge.
bool chatHeaderTelegram(const QList<ChatPerson>& people) {
    return std::any_of(people.begin(), people.end(),
                       [](const ChatPerson& p) { return !p.isMyShop && p.telegramConnected; });
}

namespace {

// These three ask for the current palette on each call, so a repaint after a theme change picks up
// the new colours.
QColor chatHeaderAccent() { return ChatPalette::current().accentText(); }
QColor chatHeaderFill() { return ChatPalette::current().quoteFill(); }
QColor chatHeaderMuted() { return ChatPalette::current().mutedText(); }

QString chatHeaderRoleWord(bool client) {
    return client ? l10n::tr(u"Клиент", u"Mijoz") : l10n::tr(u"Поставщик", u"Ta'minotchi");
}

// Used by the bar, the person rows and the information sheet, so their avatars share one object
// name. A missing url means no picture address is given.
QWidget* chatHeaderAvatar(Clock& clock, const QString& name, qint64 seed, std::optional<QString> url, bool telegram,
                          int size, QWidget* parent) {
    auto* avatar = new ChatAvatar(clock, name, seed, std::move(url), size, telegram, parent);
    avatar->setObjectName(u"chatAvatar"_s);
    return avatar;
}

// The name and second line: a button to tap and to announce, holding the children.
class ChatHeaderInfoArea : public QAbstractButton {
public:
    // Focus comes by Tab and not by click, so a mouse tap does not leave the focus highlight
    // behind.
    explicit ChatHeaderInfoArea(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // The size follows the child layout, so it changes when the second line is shown or hidden.
    // Without a layout the hint is an invalid size, which sets no preference.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    // A button of this base class has to paint itself. At rest nothing is drawn and the bar shows
    // through; the tint appears while focused or pressed, and the children paint above it.
    void paintEvent(QPaintEvent*) override {
        if (!hasFocus() && !isDown()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(chatHeaderMuted(), 0.1));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

}  // namespace

// ---- ChatRoleChip ----

ChatRoleChip::ChatRoleChip(QWidget* parent) : QWidget(parent) {
    setObjectName(u"chatRoleChip"_s);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The word is painted and not held in a label, so assistive tools learn it through the
    // accessible name.
    setAccessibleName(word());
}

// The two words differ in width, so the layout is told to ask for the size again before the
// repaint.
void ChatRoleChip::setClient(bool isClient) {
    client_ = isClient;
    setAccessibleName(word());
    updateGeometry();
    update();
}

QString ChatRoleChip::word() const { return chatHeaderRoleWord(client_); }

// The width is a left margin of 10, an icon of 14, a gap of 4, the word and a right margin of 10.
// A word 60 pixels wide gives 98. The font must match the one in paintEvent, or the word may be
// cut.
QSize ChatRoleChip::sizeHint() const {
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    return {10 + 14 + 4 + QFontMetrics(f).horizontalAdvance(word()) + 10, 26};
}

void ChatRoleChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(chatHeaderFill());
    // A corner radius of half the height gives round ends: 13 for the 26 pixel chip.
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.setPen(chatHeaderAccent());
    // Without the icon font the glyph is skipped, but its room stays, so the word does not move
    // and sizeHint still holds.
    if (theme::hasIconFont()) {
        p.setFont(theme::iconFont(14));
        p.drawText(QRectF(10, 0, 14, height()), Qt::AlignCenter,
                   QString(QChar(client_ ? icons::person : icons::localShipping)));
    }
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    // The word starts at 28, which is the 10, 14 and 4 counted in sizeHint; change the two
    // together.
    p.drawText(QRectF(28, 0, width() - 28, height()), Qt::AlignVCenter | Qt::AlignLeft, word());
}

void ChatRoleChip::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Setting the same role again refreshes the accessible name, the width and the picture for the
    // new language.
    if (event->type() == QEvent::LanguageChange) setClient(client_);
}

// ---- ChatHeader ----

ChatHeader::ChatHeader(Clock& clock, QWidget* parent) : QWidget(parent), clock_(clock) {
    setObjectName(u"chatHeader"_s);
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(6);

    back_ = iconButton(icons::arrowBack, u"chatBack"_s, this);
    connect(back_, &QToolButton::clicked, this, [this] {
        // An empty std::function throws when called, so each callback is tested first; a header
        // without arguments ignores taps.
        if (args_.onBack) args_.onBack();
    });
    row->addWidget(back_);

    auto* info = new ChatHeaderInfoArea(this);
    info_ = info;
    info_->setObjectName(u"chatInfoArea"_s);
    auto* infoRow = new QHBoxLayout(info_);
    infoRow->setContentsMargins(4, 2, 4, 2);
    infoRow->setSpacing(10);
    avatarSlot_ = new QWidget(info_);
    avatarSlot_->setFixedSize(36, 36);
    // Mouse events pass through the avatar, name and people line to the button beneath, so a tap
    // on any of them counts as a tap on the information area.
    avatarSlot_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* slotLayout = new QHBoxLayout(avatarSlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    infoRow->addWidget(avatarSlot_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    name_ = elidedLabel(u"strong"_s, info_);
    name_->setObjectName(u"chatPartnerName"_s);
    name_->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(name_);
    // The toggle is left without the mouse pass-through attribute, so it can receive its own
    // clicks inside the larger button.
    toggle_ = new ChatModeToggle(info_);
    texts->addWidget(toggle_, 0, Qt::AlignLeft);
    peopleLine_ = new QWidget(info_);
    peopleLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* peopleRow = new QHBoxLayout(peopleLine_);
    peopleRow->setContentsMargins(0, 0, 0, 0);
    peopleRow->setSpacing(4);
    peopleCount_ = plainLabel(u"secondarySmall"_s, peopleLine_);
    peopleCount_->setObjectName(u"chatPeopleCount"_s);
    // The colour is passed as a function and not as a value fixed at construction.
    muted_ = new IconWidget(icons::notificationsOff, 14, chatHeaderMuted, peopleLine_);
    muted_->setObjectName(u"chatMutedMark"_s);
    peopleRow->addWidget(peopleCount_);
    peopleRow->addWidget(muted_);
    peopleRow->addStretch(1);
    texts->addWidget(peopleLine_);
    infoRow->addLayout(texts, 1);
    // Connected through the local pointer, because info_ is typed as QWidget, which has no clicked
    // signal.
    connect(info, &QAbstractButton::clicked, this, [this] {
        if (args_.onInfo) args_.onInfo();
    });
    row->addWidget(info_, 1);

    chip_ = new ChatRoleChip(this);
    row->addWidget(chip_, 0, Qt::AlignVCenter);
    menu_ = iconButton(icons::moreVert, u"chatMenu"_s, this);
    connect(menu_, &QToolButton::clicked, this, &ChatHeader::openMenu);
    row->addWidget(menu_);
    // Renders the default arguments at once, so the avatar exists and each part has its right
    // visibility before setArgs is first called.
    render();
}

void ChatHeader::setArgs(ChatHeaderArgs args) {
    args_ = std::move(args);
    render();
}

void ChatHeader::render() {
    // The avatar is made anew when its name, colour or badge change.
    const bool telegram = chatHeaderTelegram(args_.people);
    const AvatarKey key{args_.partnerName, args_.avatarSeed, telegram};
    // The null test matters on the first pass: the default arguments give a key equal to the
    // untouched avatarKey_, so the key alone would report no change and no avatar would be made.
    if (avatar_ && key == avatarKey_) {
        renderLines();
        return;
    }
    avatarKey_ = key;
    if (avatar_) {
        // The old avatar leaves the layout and is hidden now, so it cannot share the slot with the
        // new one. Its deletion waits for the event loop, in case one of its events is still being
        // handled.
        avatarSlot_->layout()->removeWidget(avatar_);
        avatar_->hide();
        avatar_->deleteLater();
    }
    avatar_ = chatHeaderAvatar(clock_, args_.partnerName, args_.avatarSeed, std::nullopt, telegram, 36, avatarSlot_);
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    avatarSlot_->layout()->addWidget(avatar_);
    // A child added to a parent that is already visible starts hidden.
    avatar_->show();
    renderLines();
}

void ChatHeader::renderLines() {
    name_->setText(args_.partnerName);
    info_->setAccessibleName(args_.partnerName);
    // The toggle needs both a mode to show and a callback to report to.
    const bool twoWay = args_.mode.has_value() && bool(args_.onModeChanged);
    toggle_->setVisible(twoWay);
    if (twoWay) {
        toggle_->setMode(*args_.mode);
        toggle_->setOnChanged(args_.onModeChanged);
    }
    const std::optional<int> count = chatHeaderPeopleCount(args_.people);
    // The second line holds either the toggle or the people line. In a one-way chat the line goes
    // away when there is neither a count nor a mute.
    peopleLine_->setVisible(!twoWay && (count || args_.isMuted));
    // Count and mark are switched apart, so a muted chat without partner people shows the mark
    // alone.
    peopleCount_->setVisible(count.has_value());
    muted_->setVisible(args_.isMuted);
    // This looks at the mode alone, so a mode without a callback shows neither toggle nor chip.
    chip_->setVisible(!args_.mode.has_value());
    chip_->setClient(args_.isClient);
    retranslate();
}

// Sets the texts that depend on the language, so a language change can run it without touching the
// avatar or the visibility of the parts. The buttons show just an icon, so their tooltip doubles
// as the accessible name.
void ChatHeader::retranslate() {
    const std::optional<int> count = chatHeaderPeopleCount(args_.people);
    peopleCount_->setText(count ? ShopChatStrings::shop_chat_people_count(*count) : QString());
    back_->setToolTip(l10n::tr(u"Назад", u"Orqaga"));
    back_->setAccessibleName(back_->toolTip());
    menu_->setToolTip(l10n::tr(u"Меню", u"Menyu"));
    menu_->setAccessibleName(menu_->toolTip());
}

QMenu* ChatHeader::buildMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(u"chatHeaderMenu"_s);
    // A new menu is built for each opening, with the current texts and mute state, and frees
    // itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& [item, text] : chatHeaderMenuItems(args_.isActive, args_.isMuted)) {
        QAction* action = menu->addAction(text);
        action->setData(int(item));
        // The action fires after the temporary item list is gone, so the lambda holds its own
        // copy.
        const ChatHeaderMenu chosen = item;
        connect(action, &QAction::triggered, this, [this, chosen] { choose(chosen); });
    }
    return menu;
}

void ChatHeader::openMenu() {
    QMenu* menu = buildMenu();
    // Starts at the button's bottom right corner and moves left by the menu's width, so the right
    // edges line up. With the button ending at x 400 and a menu 180 wide, the menu starts at 220.
    // The call returns without waiting for a choice.
    menu->popup(menu_->mapToGlobal(QPoint(menu_->width(), menu_->height())) - QPoint(menu->sizeHint().width(), 0));
}

void ChatHeader::choose(ChatHeaderMenu item) {
    if (args_.onMenu) args_.onMenu(item);
}

void ChatHeader::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The chip handles the language event itself, so its word is not set here.
    if (event->type() == QEvent::LanguageChange) retranslate();
    // The bar's own colours are read in paintEvent, so a repaint is enough.
    if (isThemeChange(event)) update();
}

void ChatHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::colors().surface);
    p.setPen(AppTheme::colors().outline);
    // The last pixel row is height minus one, 55 in the 56 pixel bar; a line at the full height
    // would fall outside the widget.
    p.drawLine(0, height() - 1, width(), height() - 1);
}

// ---- Sheets ----

namespace {

QLabel* chatHeaderSheetTitle(const QString& text, QWidget* parent) {
    QLabel* title = chatsheet::label(text, chatsheet::titleColor(), 17, 600, parent);
    title->setObjectName(u"sheetTitle"_s);
    return title;
}

// One person: avatar, name over shop and role.
QWidget* chatHeaderPersonRow(Clock& clock, const ChatPerson& person, QWidget* parent) {
    auto* row = new QWidget(parent);
    // The user id in the object name lets one person's row be found among the others.
    row->setObjectName(u"personRow_"_s + QString::number(person.userId));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 6, 0, 6);
    h->setSpacing(12);
    // A fixed slot: an avatar with its badge is wider than one without.
    auto* slot = new QWidget(row);
    slot->setFixedWidth(44);
    auto* slotRow = new QHBoxLayout(slot);
    slotRow->setContentsMargins(0, 0, 0, 0);
    // The shop's id is the seed, so people of one shop share it, while the name and picture are
    // the person's own.
    slotRow->addWidget(
        chatHeaderAvatar(clock, person.name, person.shopId, person.avatarUrl, person.telegramConnected, 36, slot), 0,
        Qt::AlignLeft | Qt::AlignVCenter);
    h->addWidget(slot);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel* name = chatsheet::label(person.name, chatsheet::titleColor(), 14, 600, row);
    name->setObjectName(u"personName"_s);
    // With the Ignored policy the text's own width is not used as a hint, so a long name cannot
    // widen the sheet.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Empty parts are left out before joining, so a person with a shop but no role gets no loose
    // dot.
    QStringList parts;
    if (!person.shopName.isEmpty()) parts << person.shopName;
    const QString role = ChatPeopleSheet::roleText(person.role);
    if (!role.isEmpty()) parts << role;
    QLabel* detail = chatsheet::label(parts.join(u" · "_s), chatsheet::mutedColor(), 12, 400, row);
    detail->setObjectName(u"personDetail"_s);
    detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name);
    texts->addWidget(detail);
    h->addLayout(texts, 1);
    return row;
}

void chatHeaderAddPeople(Clock& clock, QVBoxLayout* column, const QList<ChatPerson>& people, QWidget* parent) {
    // My shop's people after the partner's.
    QList<ChatPerson> ordered;
    for (const ChatPerson& p : people)
        if (!p.isMyShop) ordered << p;
    for (const ChatPerson& p : people)
        if (p.isMyShop) ordered << p;
    for (const ChatPerson& p : ordered) column->addWidget(chatHeaderPersonRow(clock, p, parent));
    // An empty list gets a line of text, so the sheet does not show a bare title.
    if (people.isEmpty()) {
        QLabel* none = chatsheet::label(l10n::tr(u"Участников нет", u"Ishtirokchilar yo'q"), chatsheet::mutedColor(),
                                        13, 400, parent);
        none->setObjectName(u"noPeople"_s);
        column->addWidget(none);
    }
}

}  // namespace

QString ChatPeopleSheet::roleText(const std::optional<QString>& role) {
    // A missing role and an empty one both give empty text, which the person row then leaves out.
    if (!role || role->isEmpty()) return {};
    if (*role == u"owner") return l10n::tr(u"Владелец", u"Egasi");
    if (*role == u"seller") return l10n::tr(u"Продавец", u"Sotuvchi");
    // A role not known here is shown as it came, untranslated.
    return *role;
}

// The rows are built once from the list passed in; later changes to the people need a new sheet.
ChatPeopleSheet::ChatPeopleSheet(Clock& clock, QList<ChatPerson> people, QWidget* parent) : QWidget(parent) {
    setObjectName(u"chatPeopleSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(chatHeaderSheetTitle(l10n::tr(u"Участники", u"Ishtirokchilar"), this));
    column->addSpacing(8);
    chatHeaderAddPeople(clock, column, people, this);
}

// The first of each pair is the code passed to setMute and must stay the same in both languages;
// the second is the text shown. Unmuting is not a choice here: changeChatMute sends "off" itself.
QList<std::pair<QString, QString>> ChatMuteSheet::choices() {
    return {{u"8h"_s, l10n::tr(u"На 8 часов", u"8 soatga")},
            {u"1w"_s, l10n::tr(u"На 7 дней", u"7 kunga")},
            {u"forever"_s, l10n::tr(u"Пока не включу", u"Men yoqmagunimcha")}};
}

ChatMuteSheet::ChatMuteSheet(QWidget* parent) : QWidget(parent) {
    setObjectName(u"chatMuteSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(chatHeaderSheetTitle(l10n::tr(u"Без звука", u"Ovozsiz"), this));
    column->addSpacing(6);
    for (const auto& [code, text] : choices()) {
        // The open-ended choice gets the crossed-out bell and the timed ones a clock.
        auto* row = new ChatChoiceRow(code == u"forever" ? icons::notificationsOff : icons::schedule,
                                      chatsheet::accentTextColor, text, QString(), this);
        row->setObjectName(u"mute_"_s + code);
        const QString chosen = code;
        // The code becomes the dialog's closing value, which showChatMuteSheet reads. It is
        // copied, because the list of choices is gone when the tap comes.
        connect(row, &QAbstractButton::clicked, this, [this, chosen] { closeDialogOf(this, chosen); });
        column->addWidget(row);
    }
}

ChatInfoSheet::ChatInfoSheet(Clock& clock, QString partnerName, qint64 avatarSeed, QList<ChatPerson> people,
                             QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"chatInfoSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The badge follows the same rule as in the bar, so both avatars agree for the same people.
    column->addWidget(
        chatHeaderAvatar(clock, partnerName, avatarSeed, std::nullopt, chatHeaderTelegram(people), 72, this), 0,
        Qt::AlignHCenter);
    QLabel* name = chatsheet::label(partnerName, chatsheet::titleColor(), 18, 600, this);
    name->setObjectName(u"infoName"_s);
    name->setAlignment(Qt::AlignHCenter);
    // A long partner name wraps here and stays readable in full, unlike the elided one in the bar.
    name->setWordWrap(true);
    column->addWidget(name);
    // The count line is left out when nobody is from the partner's shop, though my own people are
    // still listed below.
    if (const std::optional<int> count = chatHeaderPeopleCount(people)) {
        QLabel* line =
            chatsheet::label(ShopChatStrings::shop_chat_people_count(*count), chatsheet::mutedColor(), 13, 400, this);
        line->setObjectName(u"infoPeopleCount"_s);
        line->setAlignment(Qt::AlignHCenter);
        column->addWidget(line);
    }
    column->addSpacing(10);
    column->addWidget(
        chatsheet::label(l10n::tr(u"Участники", u"Ishtirokchilar"), chatsheet::mutedColor(), 13, 600, this));
    chatHeaderAddPeople(clock, column, people, this);
}

QCoro::Task<void> showChatPeopleSheet(QWidget* context, QList<ChatPerson> people) {
    auto showing = showChatSheet(context, new ChatPeopleSheet(OverlayHost::clockFor(context), std::move(people)));
    // Waits until the sheet is closed; this sheet gives no answer to pass on.
    co_await std::move(showing);
}

QCoro::Task<std::optional<QString>> showChatMuteSheet(QWidget* context) {
    auto showing = showChatSheet(context, new ChatMuteSheet, chatSheetMenuWidth);
    const QVariant value = co_await std::move(showing);
    // Closing without a choice yields an invalid QVariant, which is kept apart from a chosen code.
    if (!value.isValid()) co_return std::nullopt;
    co_return value.toString();
}

QCoro::Task<void> showChatInfoSheet(QWidget* context, QString partnerName, qint64 avatarSeed,
                                    QList<ChatPerson> people) {
    auto* sheet =
        new ChatInfoSheet(OverlayHost::clockFor(context), std::move(partnerName), avatarSeed, std::move(people));
    auto showing = showChatSheet(context, sheet, chatSheetInfoWidth);
    co_await std::move(showing);
}

QCoro::Task<void> changeChatMute(QWidget* context, ProviderContainer& container, qint64 chatId, bool muted) {
    // The widget may be destroyed while the coroutine waits. The QPointer then turns null, and it
    // is tested after each wait before the widget is used again. The container is held by
    // reference and used after the first wait, so it must outlive this task.
    QPointer<QWidget> alive(context);
    QString mute = u"off"_s;
    // A muted chat skips the sheet and sends "off" directly.
    if (!muted) {
        auto asking = showChatMuteSheet(context);
        const std::optional<QString> chosen = co_await std::move(asking);
        // A dismissed sheet leaves the chat as it was, and nothing is sent.
        if (!chosen || !alive) co_return;
        mute = *chosen;
    }
    auto sending = container.notifier(shopChatThreadProvider(chatId)).setMute(mute);
    const ShopChatResult<bool> answer = co_await std::move(sending);
    // Success is silent here. If the widget is gone the request has still been sent, but an error
    // has nowhere to appear.
    if (!alive || answer.isSuccess()) co_return;
    // The general text stands in when the answer carries no message.
    showError(alive, answer.message.value_or(l10n::tr(u"Не удалось загрузить.", u"Yuklab bo'lmadi.")));
}

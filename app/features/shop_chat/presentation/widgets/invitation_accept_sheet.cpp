/*
 * Shows an invitation to a chat, where the user picks a shop, compares the opening balances of
 * both sides and accepts or declines. The sheet keeps the selection, the preview and the loading
 * and busy states, and derives what is visible and enabled from them in one render step that
 * follows a change. Picking a shop requests a preview; the answer fills the preview block, and the
 * basis chosen there goes out with the acceptance. The coroutines hold the sheet weakly and test
 * it after a wait, because it may have closed meanwhile. The dialog ends with a number, or with no
 * value when it is dismissed.
 */
#include "features/shop_chat/presentation/widgets/invitation_accept_sheet.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "features/shop_chat/presentation/widgets/chat_avatar.h"
#include "features/shop_chat/presentation/widgets/chat_formatters.h"
#include "features/shop_chat/presentation/widgets/chat_sheets.h"
#include "features/shop_chat/presentation/widgets/message_sheets.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "features/shop_chat/shop_chat_texts.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/spinner.h"

#include <QtCore/QEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t invitationRadioOn = 0xe837;
constexpr char16_t invitationRadioOff = 0xe836;

// HexArgb keeps the alpha channel, which the translucent borders and the faded fill rely on; the
// default name() format would drop it.
QString colourCss(const QColor& c) { return c.name(QColor::HexArgb); }

// The neutral border of an agreeing row and an unchosen option.
QColor invitationNeutralBorder() {
    // An alpha of 90 out of 255 leaves the muted colour at about 35% opacity.
    QColor c = chatsheet::mutedColor();
    c.setAlpha(90);
    return c;
}

QLabel* invitationLabel(const QColor& colour, int size, int weight, QWidget* parent, bool wrap = true) {
    QLabel* l = chatsheet::label(QString(), colour, size, weight, parent);
    l->setWordWrap(wrap);
    return l;
}

// The filled button of a sheet, faded while it cannot be pressed.
void invitationStyleAccept(AppButton* button) {
    const QColor fill = chatsheet::accentColor();
    chatsheet::styleFilledButton(button, fill);
    QColor faded = fill;
    faded.setAlpha(110);
    // setStyleSheet replaces the whole sheet, so the disabled rule is appended to what the button
    // already carries. This has to come after the filled style is applied.
    button->setStyleSheet(button->styleSheet() + u"QPushButton:disabled { background: %1; }"_s.arg(colourCss(faded)));
}

}  // namespace

// A gap under half a hundredth counts as agreement: 0.004 agrees, -0.01 differs. The finite test
// is needed because any comparison with NaN is false, which would pass a NaN gap off as a match.
bool openingRowDiffers(const OpeningBalanceRow& row) { return !std::isfinite(row.gap) || std::fabs(row.gap) >= 0.005; }

// The sign is turned round for display: a buyerOwes of 150 is formatted as -150. The gap of a row
// is formatted elsewhere without this negation.
QString openingFigureText(double buyerOwes, const QString& currencyCode) {
    return ChatFormat::money(-buyerOwes, true) + u' ' + currencyCode;
}

// Lists only the currencies whose figures differ, from the host's column or the guest's. If one
// currency agrees and another does not, only the second is named; if all agree, the text is empty.
QString openingBasisFigures(const QList<OpeningBalanceRow>& rows, bool theirs) {
    QStringList parts;
    for (const OpeningBalanceRow& row : rows)
        if (openingRowDiffers(row))
            parts << openingFigureText(theirs ? row.hostBuyerOwes : row.guestBuyerOwes, row.currencyCode);
    return parts.join(u", "_s);
}

QString invitationShopChipText(const ShopRef& shop, bool blocked) {
    return blocked ? shop.name + u" · "_s + l10n::tr(u"чат открыт", u"chat ochiq") : shop.name;
}

// --- BasisOptionButton ---

BasisOptionButton::BasisOptionButton(QString key, QWidget* parent) : QPushButton(parent), key_(std::move(key)) {
    setObjectName(u"basis-"_s + key_);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    mark_ = new IconWidget(invitationRadioOff, 20, this);
    row->addWidget(mark_, 0, Qt::AlignVCenter);
    text_ = invitationLabel(chatsheet::titleColor(), 13, 400, this);
    // The icon and the text lie over the button's face. Being transparent to the mouse, they leave
    // presses and hovering to the button itself.
    text_->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(text_, 1);
    // Comes last because it styles both child widgets, which must exist by now.
    setChosen(false);
}

// The visible text sits in a child label and the button's own text stays empty, so the accessible
// name has to be set by hand.
void BasisOptionButton::setLabel(const QString& text) {
    text_->setText(text);
    setAccessibleName(text);
}

// A checkable button toggles itself on a click, so clicking the option already chosen would
// uncheck it; setting the check here restores the state the block decided on. setChecked does not
// emit clicked, so this cannot loop back into the click handler.
void BasisOptionButton::setChosen(bool chosen) {
    setChecked(chosen);
    const QColor accent = chatsheet::accentColor();
    mark_->setGlyph(chosen ? invitationRadioOn : invitationRadioOff);
    mark_->setColor(chosen ? IconWidget::ColorFn([] { return chatsheet::accentTextColor(); })
                           : IconWidget::ColorFn([] { return chatsheet::mutedColor(); }));
    chatsheet::styleLabel(text_, chatsheet::titleColor(), 13, chosen ? 600 : 400);
    setStyleSheet(
        u"QPushButton { background: transparent; border: %1px solid %2; border-radius: 10px; text-align: left; }"_s.arg(
            chosen ? u"1.5"_s : u"1"_s, colourCss(chosen ? accent : invitationNeutralBorder())));
}

// --- AcceptPreviewBlock ---

AcceptPreviewBlock::AcceptPreviewBlock(Options options, QWidget* parent) : QWidget(parent), options_(options) {
    setObjectName(u"acceptPreview"_s);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
}

// A choice made against earlier figures does not carry over to new ones, so the basis is cleared
// before the rebuild. basisChosen is not emitted, which leaves it to the caller to refresh
// whatever depends on the choice.
void AcceptPreviewBlock::setPreview(const AcceptPreview& preview) {
    preview_ = preview;
    basis_.reset();
    rebuild();
}

void AcceptPreviewBlock::setChosenBasis(std::optional<QString> basis) {
    basis_ = std::move(basis);
    renderBasis();
}

void AcceptPreviewBlock::setLocked(bool locked) {
    locked_ = locked;
    renderBasis();
}

// Gives null for an unknown key, and also for both known keys while no question is shown, as with
// an agreed preview.
BasisOptionButton* AcceptPreviewBlock::option(QStringView key) const {
    if (key == u"theirs") return theirs_;
    if (key == u"mine") return mine_;
    return nullptr;
}

void AcceptPreviewBlock::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Before the first preview there is no body and nothing to translate. The rebuild uses the
    // stored preview and leaves the basis alone, so a language change keeps the user's choice.
    if (event->type() == QEvent::LanguageChange && body_) rebuild();
}

void AcceptPreviewBlock::rebuild() {
    // Deleting the body destroys every widget built under it and takes it out of the column. The
    // pointers to those widgets are dangling from here on, hence the resets that follow; on the
    // first run the body is null and the delete does nothing.
    delete body_;
    rows_.clear();
    theirs_ = mine_ = nullptr;
    mineNote_ = equalising_ = nullptr;
    body_ = new QWidget(this);
    auto* v = new QVBoxLayout(body_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);

    record_ = invitationLabel(chatsheet::mutedColor(), 12, 400, body_);
    record_->setObjectName(u"acceptRecordLine"_s);
    record_->setText(preview_.willCreateRecord ? l10n::tr(u"Партнёр будет добавлен у вас как новая запись",
                                                          u"Hamkor sizda yangi yozuv sifatida qo'shiladi")
                                               : ShopChatStrings::shop_chat_accept_existing_record(
                                                     preview_.guestRecordName.value_or(QString())));
    v->addWidget(record_);
    v->addWidget(invitationLabel(chatsheet::titleColor(), 14, 600, body_));
    // The heading has no variable of its own and is fetched back as the last item of the layout,
    // so nothing may be added between these two statements.
    static_cast<QLabel*>(v->itemAt(v->count() - 1)->widget())
        ->setText(l10n::tr(u"Начальный баланс", u"Boshlang'ich balans"));

    // Builds one line with a name on the left and a figure on the right. The colour follows the
    // raw figure and not the negated text: 150 is drawn in the error colour although it is
    // formatted as -150, while zero and negative figures keep the title colour.
    auto figureLine = [](QWidget* box, QVBoxLayout* into, const QString& label, double figure,
                         const QString& code) -> QLabel* {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        QLabel* name = invitationLabel(chatsheet::mutedColor(), 13, 400, box, false);
        name->setText(label);
        line->addWidget(name, 1);
        QLabel* value =
            invitationLabel(figure > 0 ? chatsheet::errorColor() : chatsheet::titleColor(), 14, 600, box, false);
        value->setText(openingFigureText(figure, code));
        value->setProperty("owedToMe", figure > 0);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(value);
        into->addLayout(line);
        return value;
    };

    for (const OpeningBalanceRow& row : preview_.openingBalance) {
        RowView view;
        view.differs = openingRowDiffers(row);
        view.box = new QFrame(body_);
        view.box->setObjectName(u"openingRow"_s);
        view.box->setProperty("differs", view.differs);
        // The selector names the object because QLabel is itself a QFrame: a bare QFrame rule
        // would put a border round every label inside the row too.
        view.box->setStyleSheet(u"QFrame#openingRow { border: 1px solid %1; border-radius: 10px; }"_s.arg(
            colourCss(view.differs ? chatsheet::errorColor() : invitationNeutralBorder())));
        auto* inner = new QVBoxLayout(view.box);
        inner->setContentsMargins(12, 10, 12, 10);
        inner->setSpacing(6);
        view.theirs = figureLine(view.box, inner, l10n::tr(u"В их учёте", u"Ularning daftarida"), row.hostBuyerOwes,
                                 row.currencyCode);
        view.mine = figureLine(view.box, inner, l10n::tr(u"В вашем учёте", u"Sizning daftaringizda"),
                               row.guestBuyerOwes, row.currencyCode);
        view.verdict =
            invitationLabel(view.differs ? chatsheet::errorColor() : chatsheet::green, 12, 500, view.box, false);
        view.verdict->setText(
            view.differs ? ShopChatStrings::shop_chat_accept_gap(ChatFormat::money(row.gap) + u' ' + row.currencyCode)
                         : l10n::tr(u"Учёт совпадает", u"Ikkala daftar bir xil"));
        inner->addWidget(view.verdict);
        v->addWidget(view.box);
        rows_ << view;
    }

    // The question is asked only when the preview is not agreed. Otherwise the option and note
    // pointers stay null, and renderBasis() has to cope with that.
    if (!preview_.agreed) {
        QLabel* heading = invitationLabel(chatsheet::titleColor(), 14, 600, body_);
        heading->setText(l10n::tr(u"Чья сумма верна?", u"Qaysi raqam to'g'ri?"));
        v->addWidget(heading);
        theirs_ = new BasisOptionButton(u"theirs"_s, body_);
        theirs_->setLabel(
            ShopChatStrings::shop_chat_accept_basis_theirs(openingBasisFigures(preview_.openingBalance, true)));
        mine_ = new BasisOptionButton(u"mine"_s, body_);
        mine_->setLabel(
            ShopChatStrings::shop_chat_accept_basis_mine(openingBasisFigures(preview_.openingBalance, false)));
        for (BasisOptionButton* option : {theirs_, mine_}) {
            v->addWidget(option);
            connect(option, &QPushButton::clicked, this, [this, option] {
                // The button has already toggled itself by the time clicked arrives, so a refused
                // click still needs a render to put the check back.
                if (locked_) {
                    renderBasis();
                    return;
                }
                // The basis is stored and drawn before the signal goes out, because a listener
                // reads chosenBasis() back from the block.
                basis_ = option->key();
                renderBasis();
                emit basisChosen(option->key());
            });
        }
        mineNote_ = invitationLabel(chatsheet::accentTextColor(), 11, 400, body_);
        mineNote_->setObjectName(u"basisMineNote"_s);
        mineNote_->setText(l10n::tr(u"Их книга не изменится, пока они не подтвердят. Чат откроется сразу.",
                                    u"Ular tasdiqlamaguncha ularning daftari o'zgarmaydi. Chat darhol ochiladi."));
        v->addWidget(mineNote_);
        if (options_.equalisingNote) {
            equalising_ = invitationLabel(chatsheet::mutedColor(), 11, 400, body_);
            equalising_->setText(
                l10n::tr(u"В книгу другой стороны добавится запись-выравнивание на разницу. После "
                         u"этого баланс у обеих сторон будет одинаковым.",
                         u"Tanlanmagan tomon daftariga farq uchun tenglashtirish yozuvi qo'shiladi. "
                         u"Shundan keyin balans ikkala tomonda bir xil bo'ladi."));
            v->addWidget(equalising_);
        }
    }
    column_->addWidget(body_);
    // The new buttons know nothing of the stored basis or the lock, so both are applied to them
    // here.
    renderBasis();
}

void AcceptPreviewBlock::renderBasis() {
    for (BasisOptionButton* option : {theirs_, mine_}) {
        if (!option) continue;
        // An empty optional equals no key, so neither option is marked until a choice is made.
        option->setChosen(basis_ == option->key());
        option->setEnabled(!locked_);
    }
    // The note appears only while "mine" is chosen, and then only if the options always want it or
    // the preview says that this choice needs confirmation. The invitation sheet turns the option
    // off, so there the preview decides.
    if (mineNote_)
        mineNote_->setVisible(basis_ == u"mine" && (options_.mineNoteAlways || preview_.mineNeedsConfirmation));
}

// --- InvitationAcceptSheet ---

InvitationAcceptSheet::InvitationAcceptSheet(ProviderContainer& container, ShopChatInvitation invitation,
                                             QList<ShopRef> eligibleShops, bool canAccept, QWidget* parent)
    : DialogContent(parent),
      container_(container),
      invitation_(std::move(invitation)),
      eligible_(std::move(eligibleShops)),
      canAccept_(canAccept) {
    setObjectName(u"invitationAcceptSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new ChatAvatar(container_.clock(), invitation_.hostShopName, invitation_.hostShopId, std::nullopt,
                                     44, invitation_.invitedByTelegram, this));
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    kicker_ = invitationLabel(chatsheet::mutedColor(), 12, 400, this);
    names->addWidget(kicker_);
    title_ = invitationLabel(chatsheet::titleColor(), 16, 600, this);
    title_->setObjectName(u"invitationTitle"_s);
    names->addWidget(title_);
    header->addLayout(names, 1);
    column->addLayout(header);

    cannot_ = invitationLabel(chatsheet::mutedColor(), 13, 400, this);
    cannot_->setObjectName(u"invitationCannotAccept"_s);
    column->addWidget(cannot_);

    acceptPart_ = new QWidget(this);
    auto* part = new QVBoxLayout(acceptPart_);
    part->setContentsMargins(0, 0, 0, 0);
    part->setSpacing(12);
    chooseLabel_ = invitationLabel(chatsheet::titleColor(), 13, 600, acceptPart_);
    part->addWidget(chooseLabel_);
    chipBox_ = new QWidget(acceptPart_);
    auto* flow = new FlowLayout(chipBox_, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // Chips are created in the order of eligible_, and later code pairs chips_[i] with
    // eligible_[i], so the two lists must stay parallel. The id is copied into the handler because
    // the loop variable is gone when the click comes.
    for (const ShopRef& shop : eligible_) {
        auto* chip = new AppButton(AppButton::Variant::Chip, chipBox_);
        chip->setObjectName(u"shopChip"_s);
        chip->setCheckable(true);
        chip->setProperty("shopId", shop.id);
        const qint64 id = shop.id;
        connect(chip, &QPushButton::clicked, this, [this, id] { chooseShop(id); });
        flow->addWidget(chip);
        chips_ << chip;
    }
    part->addWidget(chipBox_);

    blockedNote_ = invitationLabel(chatsheet::mutedColor(), 13, 400, acceptPart_);
    blockedNote_->setObjectName(u"invitationBlockedNote"_s);
    part->addWidget(blockedNote_);
    openChat_ = new AppButton(AppButton::Variant::Text, acceptPart_);
    openChat_->setObjectName(u"invitationOpenChat"_s);
    openChat_->setIcon(glyphIcon(chaticons::chatBubbleOutline, chatsheet::accentTextColor(), 18));
    connect(openChat_, &QPushButton::clicked, this, &InvitationAcceptSheet::openBlockedChat);
    part->addWidget(openChat_, 0, Qt::AlignLeft);

    spinnerBox_ = new QWidget(acceptPart_);
    spinnerBox_->setFixedHeight(160);
    auto* spinRow = new QHBoxLayout(spinnerBox_);
    spinner_ = new Spinner(
        28, 3, [] { return chatsheet::accentTextColor(); }, spinnerBox_);
    spinRow->addWidget(spinner_, 0, Qt::AlignCenter);
    part->addWidget(spinnerBox_);

    error_ = invitationLabel(chatsheet::errorColor(), 14, 400, acceptPart_);
    error_->setObjectName(u"invitationError"_s);
    part->addWidget(error_);

    block_ = new AcceptPreviewBlock({.mineNoteAlways = false, .equalisingNote = true}, acceptPart_);
    // The effect dims the old figures while a new preview loads. It starts disabled so that the
    // block is painted normally; render() switches it.
    dim_ = new QGraphicsOpacityEffect(block_);
    dim_->setOpacity(0.4);
    dim_->setEnabled(false);
    block_->setGraphicsEffect(dim_);
    // The block keeps the choice itself; the sheet only has to render again, since the accept
    // button may now become available.
    connect(block_, &AcceptPreviewBlock::basisChosen, this, [this] { render(); });
    part->addWidget(block_);

    accept_ = new AppButton(AppButton::Variant::Filled, acceptPart_);
    accept_->setObjectName(u"invitationAccept"_s);
    invitationStyleAccept(accept_);
    connect(accept_, &QPushButton::clicked, this, &InvitationAcceptSheet::acceptInvitation);
    part->addWidget(accept_);
    decline_ = new AppButton(AppButton::Variant::Outlined, acceptPart_);
    decline_->setObjectName(u"invitationDecline"_s);
    decline_->setFixedHeight(44);
    decline_->setProperty("tone", u"danger"_s);
    connect(decline_, &QPushButton::clicked, this, &InvitationAcceptSheet::declineInvitation);
    part->addWidget(decline_);
    column->addWidget(acceptPart_);

    // The guest shop named, else the only eligible one (even if blocked), else the only
    // unblocked one.
    if (invitation_.guestShopId) {
        selected_ = invitation_.guestShopId;
    } else if (eligible_.size() == 1) {
        selected_ = eligible_.first().id;
    } else {
        // With three eligible shops of which two are blocked, the third is selected. With two
        // unblocked ones nothing is, no preview is requested, and acceptance waits until a chip is
        // pressed.
        QList<qint64> open;
        for (const ShopRef& s : eligible_)
            if (!isBlocked(s.id)) open << s.id;
        if (open.size() == 1) selected_ = open.first();
    }
    // Fills in the texts and ends with a render, so the selection has to be settled before this
    // call.
    retranslate();
    // A blocked shop gets no preview: the user sees the note about the chat that is already open
    // for it.
    if (selected_ && canAccept_ && !isBlocked(*selected_)) loadPreview();
}

// Has a value only when the selected shop is blocked; blockedShops maps a shop id to the id of its
// open chat.
std::optional<qint64> InvitationAcceptSheet::blockedChatId() const {
    if (!selected_ || !isBlocked(*selected_)) return std::nullopt;
    return invitation_.blockedShops.value(*selected_);
}

std::optional<QString> InvitationAcceptSheet::chosenBasis() const { return block_->chosenBasis(); }

bool InvitationAcceptSheet::showsChips() const { return invitation_.needsShopChoice && eligible_.size() >= 2; }

void InvitationAcceptSheet::retranslate() {
    kicker_->setText(l10n::tr(u"Приглашение в чат", u"Chat taklifi"));
    title_->setText(invitation_.invitedByName.isEmpty()
                        ? invitation_.hostShopName
                        : invitation_.hostShopName + u" · "_s + invitation_.invitedByName);
    cannot_->setText(l10n::tr(u"Принять может владелец магазина или продавец с разрешением",
                              u"Do'kon egasi yoki ruxsati bor sotuvchi qabul qila oladi"));
    chooseLabel_->setText(l10n::tr(u"Для какого магазина?", u"Qaysi do'koningiz uchun?"));
    for (int i = 0; i < chips_.size(); ++i)
        chips_[i]->setText(invitationShopChipText(eligible_[i], isBlocked(eligible_[i].id)));
    blockedNote_->setText(ShopChatStrings::shop_chat_accept_shop_chat_open_hint(invitation_.hostShopName));
    openChat_->setText(l10n::tr(u"Перейти в открытый чат", u"Ochiq chatga o'tish"));
    accept_->setText(l10n::tr(u"Принять", u"Qabul qilish"));
    decline_->setText(l10n::tr(u"Отклонить", u"Rad etish"));
    render();
}

// Derives every visible and enabled state from the fields and changes none of them, so it can be
// called after any change, and also to undo a chip's own toggling.
void InvitationAcceptSheet::render() {
    const bool busy = isBusy();
    cannot_->setVisible(!canAccept_);
    acceptPart_->setVisible(canAccept_);

    const bool chips = showsChips();
    chooseLabel_->setVisible(chips);
    chipBox_->setVisible(chips);
    for (int i = 0; i < chips_.size(); ++i) {
        const qint64 id = eligible_[i].id;
        chips_[i]->setChecked(selected_ == id);
        // Chips stay enabled during a preview load, so the user can switch shops before the answer
        // arrives; runLoad() discards the answer that is out of date.
        chips_[i]->setEnabled(!isBlocked(id) && !busy);
    }

    const std::optional<qint64> blocked = blockedChatId();
    blockedNote_->setVisible(blocked.has_value());
    const qint64 current = container_.read(localStorageProvider).getSelectedShopId();
    // The button needs the blocked shop to be the one currently selected in local storage as well.
    // For another shop only the note is shown.
    openChat_->setVisible(blocked && selected_ == current);
    openChat_->setEnabled(!busy);

    // The spinner stands in only when there is nothing to show yet. A reload over an existing
    // preview keeps the old figures in view and dims them.
    spinnerBox_->setVisible(loading_ && !preview_);
    error_->setText(errorText_.value_or(QString()));
    error_->setVisible(errorText_.has_value() && !errorText_->isEmpty());
    block_->setVisible(preview_.has_value());
    dim_->setEnabled(loading_ && preview_);
    block_->setLocked(busy);

    accept_->setBusy(busy_ == Busy::accepting);
    // Acceptance needs a loaded preview, no request under way and, where the balances disagree, a
    // chosen basis. An agreed preview enables the button at once.
    accept_->setEnabled(preview_ && !busy && !loading_ && (preview_->agreed || block_->chosenBasis()));
    decline_->setBusy(busy_ == Busy::declining);
    decline_->setEnabled(!busy);
}

void InvitationAcceptSheet::chooseShop(qint64 shopId) {
    // The pressed chip has already changed its check mark, so a refusal renders again to show the
    // real selection.
    if (isBusy() || isBlocked(shopId)) {
        render();
        return;
    }
    selected_ = shopId;
    loadPreview();
}

void InvitationAcceptSheet::loadPreview() { spawn(runLoad(this), this); }

QCoro::Task<void> InvitationAcceptSheet::runLoad(QPointer<InvitationAcceptSheet> self) {
    // Each load takes the next number. If shop A is load 1 and shop B is picked before the answer,
    // B becomes load 2; A's answer then finds 2 instead of 1 and is dropped, while loading_ stays
    // true for B.
    const int number = ++self->loadNumber_;
    self->loading_ = true;
    self->errorText_.reset();
    self->render();
    const qint64 invitationId = self->invitation_.id;
    const std::optional<qint64> shop = self->selected_;
    auto loading = shopChatInvitationPreview(self->container_, invitationId, shop);
    const ShopChatResult<AcceptPreview> answer = co_await std::move(loading);
    // The pointer is tested first because the sheet may have been destroyed during the wait, and
    // the other two checks read its members.
    if (!self || self->hasClosed() || self->loadNumber_ != number) co_return;
    self->loading_ = false;
    if (answer.isSuccess() && answer.data) {
        self->preview_ = *answer.data;
        self->block_->setPreview(*answer.data);
        self->errorText_.reset();
    } else {
        // A failed load drops the old preview and the choice, so nothing can be accepted on
        // figures that may belong to another shop.
        self->preview_.reset();
        self->block_->setChosenBasis(std::nullopt);
        // A failure without a message is stored as an empty string, which render() does not
        // display.
        self->errorText_ = answer.message.value_or(QString());
    }
    self->render();
}

void InvitationAcceptSheet::acceptInvitation() {
    // Asking the button reuses the conditions set in render(), including the need for a basis,
    // instead of repeating them here.
    if (isBusy() || !preview_ || !accept_->isEnabled()) return;
    spawn(runAccept(this), this);
}

QCoro::Task<void> InvitationAcceptSheet::runAccept(QPointer<InvitationAcceptSheet> self) {
    self->busy_ = Busy::accepting;
    self->render();
    // The preview is copied so that the token and the terms version sent are those of the figures
    // on screen. An agreed preview sends no basis.
    const AcceptPreview preview = *self->preview_;
    const std::optional<QString> basis = preview.agreed ? std::nullopt : self->block_->chosenBasis();
    auto accepting = acceptShopChatInvitation(self->container_, self->invitation_.id, basis, preview.openingToken,
                                              self->selected_, preview.termsVersion);
    const ShopChatResult<qint64> answer = co_await std::move(accepting);
    if (!self || self->hasClosed()) co_return;
    // The busy state ends before the outcome is examined, so on a refusal the sheet is usable
    // again.
    self->busy_ = Busy::idle;
    self->render();
    if (answer.isSuccess()) {
        self->closeDialog(QVariant::fromValue(answer.data.value_or(0)));
        co_return;
    }
    // For these two errors the sheet stays open and fetches the preview anew. A successful reload
    // also clears the basis, so the user chooses again from the current figures.
    if (answer.error == u"opening_changed" || answer.error == u"opening_basis_required") {
        auto reloading = runLoad(self);
        co_await std::move(reloading);
        if (!self || self->hasClosed()) co_return;
        // An error from the reload itself takes precedence. Only without one is the reason for the
        // refused acceptance shown, and it must be set after the reload, which clears the error
        // text.
        if (!self->errorText_ || self->errorText_->isEmpty()) {
            self->errorText_ = answer.message;
            self->render();
        }
        co_return;
    }
    showError(self->anchor() ? self->anchor() : self.data(), answer.message.value_or(QString()));
}

void InvitationAcceptSheet::declineInvitation() {
    if (isBusy()) return;
    spawn(runDecline(this), this);
}

QCoro::Task<void> InvitationAcceptSheet::runDecline(QPointer<InvitationAcceptSheet> self) {
    ChatPromptOptions options;
    options.title = l10n::tr(u"Отклонить", u"Rad etish");
    options.body = ShopChatStrings::shop_chat_invitation_from(self->invitation_.hostShopName);
    options.confirmLabel = l10n::tr(u"Отклонить", u"Rad etish");
    options.danger = true;
    options.hint = l10n::tr(u"Причина (необязательно)", u"Sabab (ixtiyoriy)");
    options.maxLength = 200;
    QWidget* context = self.data();
    auto asking = showChatPrompt(context, std::move(options));
    const std::optional<QString> typed = co_await std::move(asking);
    // The sheet is not marked busy while the prompt is open, so an acceptance could have started
    // meanwhile; that is why isBusy() is checked again. Without a typed value nothing is sent.
    if (!typed || !self || self->hasClosed() || self->isBusy()) co_return;
    const QString trimmed = typed->trimmed();
    // An empty or blank reason is sent as none, so "  " becomes no value and " late " becomes
    // "late".
    const std::optional<QString> reason = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    self->busy_ = Busy::declining;
    self->render();
    auto declining = declineShopChatInvitation(self->container_, self->invitation_.id, reason);
    const ShopChatResult<bool> answer = co_await std::move(declining);
    if (!self || self->hasClosed()) co_return;
    self->busy_ = Busy::idle;
    self->render();
    if (answer.isSuccess()) {
        // The explicit zero makes a valid QVariant, which lets the caller tell a decline from a
        // dismissed sheet.
        self->closeDialog(QVariant::fromValue(qint64(0)));
        co_return;
    }
    showError(self->anchor() ? self->anchor() : self.data(), answer.message.value_or(QString()));
}

// Only closes with the id of the open chat; going there is left to whoever awaits the sheet.
void InvitationAcceptSheet::openBlockedChat() {
    const std::optional<qint64> chat = blockedChatId();
    if (!chat || isBusy()) return;
    closeDialog(QVariant::fromValue(*chat));
}

QCoro::Task<std::optional<qint64>> showInvitationAcceptSheet(QWidget* context, ProviderContainer& container,
                                                             ShopChatInvitation invitation,
                                                             QList<ShopRef> eligibleShops, bool canAccept) {
    auto* sheet = new InvitationAcceptSheet(container, std::move(invitation), std::move(eligibleShops), canAccept);
    const int width = chatSheetAcceptWidth;
    auto showing = showChatSheet(context, sheet, width);
    const QVariant value = co_await std::move(showing);
    // Validity has to be tested before the conversion: toLongLong() turns an invalid value into 0,
    // which would make a dismissed sheet look like a declined invitation.
    if (!value.isValid()) co_return std::nullopt;
    co_return value.toLongLong();
}

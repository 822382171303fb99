/*
 * Turns an opening-balance message into role-tagged, coloured lines of text and draws them as
 * centred labels in a rounded box, with the message's action buttons beneath. The preview's
 * "currencies" become rows, a row becomes two or more lines, and lines() wraps them with title,
 * roles, status and author. rebuild() clears the box and draws the result afresh; it runs at
 * construction, on a language change, after a restyle and when the surrounding shop names change.
 * The message is fixed at construction, while wording, colours and names are looked up again for
 * each build.
 */
#include "features/shop_chat/presentation/widgets/opening_balance_card.h"
#include "shared/models/json_io.h"

#include "features/shop_chat/presentation/widgets/chat_formatters.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "features/shop_chat/presentation/widgets/chat_shop_names.h"
#include "features/shop_chat/presentation/widgets/inline_action_buttons.h"
#include "features/shop_chat/presentation/widgets/invitation_accept_sheet.h"
#include "features/shop_chat/shop_chat_texts.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/labels.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtCore/QEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>

#include <cmath>

#include "shared/models/json_read.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int openingCardMaxWidth = 300;

// Two figures differ at 0.005 and more; the difference is rounded first so that figures read
// from text (100.005 against 100) are not split by binary fractions.
bool openingFiguresDiffer(double a, double b) { return std::round(std::abs(a - b) * 1e6) / 1e6 >= 0.005; }

// Style sheet form of a colour with its alpha kept, which a plain "#RRGGBB" name would drop:
// 0x33ECF1F6 becomes "rgba(236, 241, 246, 51)".
QString openingRgba(const QColor& c) {
    return u"rgba(%1, %2, %3, %4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// The figure is the largest line at 14 and the title follows at 12; roles, note, gap, status and
// author share 11 through the default.
int openingLineSize(OpeningCardLine::Role role) {
    switch (role) {
    case OpeningCardLine::Role::title: return 12;
    case OpeningCardLine::Role::figure: return 14;
    default: return 11;
    }
}

QFont::Weight openingLineWeight(OpeningCardLine::Role role) {
    switch (role) {
    case OpeningCardLine::Role::title:
    case OpeningCardLine::Role::status: return QFont::Medium;
    case OpeningCardLine::Role::figure: return QFont::DemiBold;
    default: return QFont::Normal;
    }
}

}  // namespace

QList<OpeningBalanceRow> openingCardRows(const ChatMessage& message) {
    const Json& list = jsonread::readList(*message.preview, "currencies");
    // Anything but a list shows the card without rows.
    if (!list.is_array()) return {};
    // The entries that are not maps are dropped in the conversion, so a list of four with one
    // usable map gives one row.
    return openingBalanceRowsFromJson(list);
}

// Works in two forms. With an agreed figure the row shows it, the "same on both sides" note and,
// if present, the equalising record. Without one it shows the viewer's own figure, or the host's
// when that is absent, followed by either the same note or the gap. An agreed 250 reads "−250 UZS"
// in the error colour, while −40 reads "+40 UZS" in the title colour.
QList<OpeningCardLine> openingRowLines(const OpeningBalanceRow& row) {
    using Role = OpeningCardLine::Role;
    const ChatPalette palette = ChatPalette::current();
    const QColor title = palette.mainText();
    const QColor muted = palette.mutedText();
    const QColor error = AppColors::errorColor();
    const QString same = l10n::tr(u"одинаково у обеих сторон", u"ikkala tomonda bir xil");
    QList<OpeningCardLine> out;
    if (row.agreedBuyerOwes) {
        const double agreed = *row.agreedBuyerOwes;
        out.append({Role::figure, openingFigureText(agreed, row.currencyCode), agreed > 0 ? error : title});
        out.append({Role::note, same, muted});
        if (row.adjustment) {
            const QString amount = openingFigureText(*row.adjustment, row.currencyCode);
            // Tells whose book got the equalising record: the viewer's if the viewer's figure was
            // off the agreed one. Against an agreed 100, a figure of 100.005 differs by 0.005 and
            // names my book; 100.004, or no figure of mine, names theirs.
            const bool mineMoved = row.mineBuyerOwes && openingFiguresDiffer(*row.mineBuyerOwes, agreed);
            out.append({Role::note,
                        mineMoved ? ShopChatStrings::shop_chat_opening_adjusted_mine(amount)
                                  : ShopChatStrings::shop_chat_opening_adjusted_theirs(amount),
                        muted});
        }
        // An agreed row ends here, so its gap and the two separate figures are not looked at.
        return out;
    }
    const double shown = row.mineBuyerOwes.value_or(row.hostBuyerOwes);
    // A host figure shown for want of my own stays in the title colour even when positive, because
    // it does not say what the viewer's book holds.
    const bool mineOwed = row.mineBuyerOwes && *row.mineBuyerOwes > 0;
    out.append({Role::figure, openingFigureText(shown, row.currencyCode), mineOwed ? error : title});
    const bool gapped = openingRowDiffers(row);
    // Both figures are spelled out when both are known. With mine alone, −100 and a gap of 0.005,
    // the row goes from "+100 UZS" straight to the gap line.
    if (gapped && row.mineBuyerOwes && row.theirsBuyerOwes) {
        out.append({Role::note,
                    l10n::tr(u"В вашем учёте", u"Sizning daftaringizda") + u": "_s +
                        openingFigureText(*row.mineBuyerOwes, row.currencyCode),
                    muted});
        out.append({Role::note,
                    l10n::tr(u"В их учёте", u"Ularning daftarida") + u": "_s +
                        openingFigureText(*row.theirsBuyerOwes, row.currencyCode),
                    muted});
    }
    if (gapped) {
        // The gap's direction is dropped: −250 reads as 250. A gap that is not finite leaves the
        // amount blank and keeps the currency code.
        const QString gap = std::isfinite(row.gap) ? ChatFormat::money(std::abs(row.gap)) : QString();
        out.append({Role::gap, ShopChatStrings::shop_chat_accept_gap(gap + u' ' + row.currencyCode), error});
    } else {
        out.append({Role::note, same, muted});
    }
    return out;
}

// One agreement value reads differently on the two sides: the sender of a one-sided figure is told
// to wait, the receiver is asked to decide. Any value other than "one_sided" and "disputed" gives
// an empty text, for which lines() adds no line.
QString openingStatusText(const ChatMessage& message) {
    if (message.agreement == u"one_sided") {
        return message.mine ? l10n::tr(u"Ждёт подтверждения пригласившего", u"Taklif qiluvchi tasdiqlashi kutilmoqda")
                            : l10n::tr(u"Они предложили свою сумму — подтвердите или отклоните",
                                       u"Ular o'z raqamini taklif qildi — tasdiqlang yoki rad eting");
    }
    if (message.agreement == u"disputed") {
        QString text = l10n::tr(u"Отклонено", u"Rad etildi");
        // Trimming serves the blank test alone; a reason that has text is appended as it came.
        if (message.disputeReason && !message.disputeReason->trimmed().isEmpty())
            text += u": "_s + *message.disputeReason;
        return text;
    }
    return {};
}

// Sets up the fixed frame and then calls rebuild(), which needs box_ and column_ to exist. The
// shop names may not be reachable before the card sits in its conversation; showEvent() picks them
// up then.
OpeningBalanceCard::OpeningBalanceCard(ChatMessage message, bool counterpartyIsClient, QSet<QString> runningKeys,
                                       std::function<void(const ChatAction&)> onAction, QWidget* parent)
    : QWidget(parent),
      message_(std::move(message)),
      counterpartyIsClient_(counterpartyIsClient),
      runningKeys_(std::move(runningKeys)),
      onAction_(std::move(onAction)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(0);
    box_ = new QFrame(this);
    box_->setObjectName(u"openingCardBox"_s);
    box_->setMaximumWidth(openingCardMaxWidth);
    box_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column_ = new QVBoxLayout(box_);
    column_->setContentsMargins(14, 12, 14, 12);
    column_->setSpacing(4);
    // The box takes the room up to its maximum; what is left goes to both sides alike.
    row->addStretch(1);
    // In a row 500 wide the factor of 1000 would give the box nearly everything, so its maximum of
    // 300 holds and 100 is left on either side.
    row->addWidget(box_, 1000);
    row->addStretch(1);
    rebuild();
}

OpeningBalanceCard::~OpeningBalanceCard() = default;

// Static and content with a null context, so the line can be had without a card. A partner name
// that is missing or blank after trimming falls back to the role word.
QString OpeningBalanceCard::rolesLine(const QWidget* context, bool counterpartyIsClient) {
    const ChatShopNames* names = context ? ChatShopNames::maybeOf(context) : nullptr;
    QString partner = names ? names->partnerShopName().trimmed() : QString();
    if (partner.isEmpty())
        partner = counterpartyIsClient ? l10n::tr(u"Клиент", u"Mijoz") : l10n::tr(u"Поставщик", u"Ta'minotchi");
    const QString me = l10n::tr(u"Вы", u"Siz");
    // The supplier goes first and the client second. When the counterparty is the client, the
    // viewer is the supplier and takes the first place.
    return counterpartyIsClient ? ShopChatStrings::shop_chat_opening_roles(me, partner)
                                : ShopChatStrings::shop_chat_opening_roles(partner, me);
}

// Computed anew on each call, in drawing order. The card itself is the context for the name
// lookup, so the result depends on where the card sits in the widget tree.
QList<OpeningCardLine> OpeningBalanceCard::lines() const {
    using Role = OpeningCardLine::Role;
    const ChatPalette palette = ChatPalette::current();
    QList<OpeningCardLine> out;
    out.append({Role::title, l10n::tr(u"Начальный баланс", u"Boshlang'ich balans"), palette.mutedText()});
    out.append({Role::roles, rolesLine(this, counterpartyIsClient_), palette.mutedText()});
    for (const OpeningBalanceRow& row : openingCardRows(message_)) out.append(openingRowLines(row));
    const QString status = openingStatusText(message_);
    if (!status.isEmpty())
        out.append(
            {Role::status, status, message_.agreement == u"disputed" ? AppColors::errorColor() : palette.accentText()});
    out.append(
        {Role::author,
         ChatShopNames::author(this, message_.author, message_.mine) + u" · "_s + ChatFormat::time(message_.createdAt),
         palette.mutedText()});
    return out;
}

QStringList OpeningBalanceCard::lineTexts() const {
    QStringList out;
    for (const OpeningCardLine& line : lines()) out << line.text;
    return out;
}

void OpeningBalanceCard::rebuild() {
    // Everything goes, spacings too, so a rebuild never stacks up room.
    while (QLayoutItem* item = column_->takeAt(0)) {
        // Null for a spacing, where delete does nothing. Labels are destroyed at once, so the box
        // holds no old ones when the new ones are added.
        delete item->widget();
        delete item;
    }
    // These pointed at widgets just deleted. actions_ stays null unless buttons are made below,
    // which is what actionButtons() reports.
    labels_.clear();
    actions_ = nullptr;

    const ChatPalette palette = ChatPalette::current();
    const QColor fill = palette.dark() ? QColor::fromRgba(0xFF1F2C38u) : QColor(Qt::white);
    const QColor border = palette.dark() ? QColor::fromRgba(0x33ECF1F6u) : QColor::fromRgba(0xFFE4E7ECu);
    // The selector names the box because QLabel is itself a QFrame: a bare QFrame rule would put a
    // border round the labels inside as well.
    box_->setStyleSheet(u"QFrame#openingCardBox { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
        openingRgba(fill), openingRgba(border)));

    for (const OpeningCardLine& line : lines()) {
        QLabel* label = wrappedTextLabel(QString(), box_);
        label->setAlignment(Qt::AlignHCenter);
        label->setText(line.text);
        applyChatText(label, chatText(line.color, openingLineSize(line.role), openingLineWeight(line.role)));
        // Extra room above a figure sets one currency's lines apart from what precedes them.
        if (line.role == OpeningCardLine::Role::figure) column_->addSpacing(4);
        column_->addWidget(label);
        labels_ << label;
    }
    const QList<ChatAction> actions = chatInlineActions(message_);
    if (chatShowsInlineButtons(actions)) {
        actions_ = new InlineActionButtons(actions, runningKeys_, onAction_, box_);
        column_->addSpacing(6);
        column_->addWidget(actions_);
    }
    setAccessibleName(lineTexts().join(u'\n'));
    updateGeometry();
}

// A language change alters the texts and rebuilds at once; other changes are handed to restyle_,
// whose callback is the same rebuild().
void OpeningBalanceCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    else
        restyle_.onChange(event);
}

void OpeningBalanceCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ChatShopNames* names = ChatShopNames::maybeOf(this);
    // Showing the card again under the same holder costs nothing, and a first show without a
    // holder leaves the constructor's build in place.
    if (names == names_) return;
    // Without this the previous holder's changes would go on rebuilding the card after it moved to
    // another conversation.
    disconnect(namesWatch_);
    names_ = names;
    if (names) namesWatch_ = connect(names, &ChatShopNames::changed, this, [this] { rebuild(); });
    rebuild();
}

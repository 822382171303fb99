/*
 * Works out where a card stands between the two shops and puts it into words: a coloured chip with
 * an explanation, note lines under it, and separate lines for who answered and what debt is left.
 * AgreementChip keeps a copy of the message and, on each rebuild, replaces its whole content with
 * what agreementChipLook and agreementNotes return for it. The free functions keep no state and
 * read the language when called, so their results must be asked for again after a switch. A card
 * can group several members, so they look through the members and not just the card itself.
 */
#include "features/shop_chat/presentation/widgets/card_status.h"

#include "features/shop_chat/data/shop_chat_models.h"
#include "features/shop_chat/presentation/widgets/bubble_contents.h"
#include "features/shop_chat/presentation/widgets/chat_formatters.h"
#include "features/shop_chat/presentation/widgets/chat_info_tip.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "features/shop_chat/presentation/widgets/chat_shop_names.h"
#include "features/shop_chat/shop_chat_texts.h"
#include "shared/l10n/l10n.h"
#include "shared/models/json_io.h"
#include "shared/models/json_read.h"
#include "shared/widgets/labels.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

std::optional<AgreementChipLook> agreementChipLook(const ChatMessage& card, bool counterpartyIsClient,
                                                   const ChatPalette& palette) {
    const QString notInBalance =
        l10n::tr(u"Партнёр ещё не подтвердил: в баланс не входит", u"Hamkor hali tasdiqlamagan: balansga qo'shilmagan");
    // The members are folded into one state, so a grouped card gets a single chip. An empty result
    // from this function means no chip at all.
    switch (cardAgreement(card.allMembers())) {
    case CardAgreement::booksDiffer:
        return AgreementChipLook{
            l10n::tr(u"Записи расходятся", u"Daftarlarda farq"), withAlpha(AppColors::errorColor(), 0.14),
            palette.rejectedChipText(),
            l10n::tr(u"Сумма или статус в двух книгах различаются", u"Ikki daftardagi summa yoki holat farq qiladi")};
    case CardAgreement::rejected:
        return AgreementChipLook{
            l10n::tr(u"Отклонено", u"Rad etildi"), palette.rejectedChipBg(), palette.rejectedChipText(),
            l10n::tr(u"Партнёр отклонил: в баланс не входит", u"Hamkor rad etdi: balansga qo'shilmaydi")};
    case CardAgreement::pending:
        // On my own card the other side has to answer, so the text names it as client or supplier.
        if (card.mine) {
            return AgreementChipLook{
                counterpartyIsClient
                    ? l10n::tr(u"Ждёт подтверждения клиента", u"Mijoz tasdiqlashi kutilmoqda")
                    : l10n::tr(u"Ждёт подтверждения поставщика", u"Ta'minotchi tasdiqlashi kutilmoqda"),
                palette.amberFill(), palette.amberText(), notInBalance};
        }
        // Only a partner's card gets here. It asks for confirmation only when there is a button to
        // answer with; otherwise the chip just says that my side has yet to confirm.
        if (AgreementChip::canAnswer(card)) {
            return AgreementChipLook{
                l10n::tr(u"Подтвердите", u"Tasdiqlang"), palette.accent(), QColor(Qt::white),
                l10n::tr(u"Эта запись ждёт вашего подтверждения", u"Bu yozuv sizning tasdig'ingizni kutmoqda")};
        }
        return AgreementChipLook{
            l10n::tr(u"Ждёт подтверждения вашей стороны", u"Sizning tomoningiz tasdiqlashi kutilmoqda"),
            palette.amberFill(), palette.amberText(), notInBalance};
    case CardAgreement::none:
        return AgreementChipLook{card.mine ? l10n::tr(u"Только в ваших записях", u"Faqat sizning daftaringizda")
                                           : l10n::tr(u"Только в их записях", u"Faqat ularning daftarida"),
                                 palette.quoteFill(), palette.mutedText(),
                                 l10n::tr(u"Без подтверждения: запись только в одной книге",
                                          u"Bu yozuvda tasdiqlash yo'q: u bitta daftarda turadi")};
    case CardAgreement::agreed:
        return AgreementChipLook{
            l10n::tr(u"Подтверждено", u"Tasdiqlandi"), palette.agreedChipBg(), palette.agreedChipText(),
            l10n::tr(u"Одинаково в обеих книгах: в балансе", u"Ikkala daftarda bir xil: balansga qo'shilgan")};
    // Falls through to the empty result, which hides the chip.
    case CardAgreement::nothing: break;
    }
    return std::nullopt;
}

namespace {

// One side of a member's books: its amount while active, else "cancelled" (a missing side too).
QString cardStatusBooksSide(const Json& books, const char* side) {
    const Json* entry = jsonread::field(books, side);
    // The null and object tests come before the status is read, so a side that is absent or not an
    // object ends in the cancelled text.
    if (entry && entry->is_object() && jsonread::readText(*entry, "status") == u"active")
        return ChatFormat::money(chatNumberOf(jsonread::field(*entry, "amount")));
    return l10n::tr(u"отменено", u"bekor qilingan");
}

bool cardStatusHasInactiveSide(const ChatMessage& member) {
    if (!member.hasBooks()) return false;
    for (const auto& [key, side] : member.books->items()) {
        // Only sides present as objects count here. A missing side is not inactive, although
        // cardStatusBooksSide words it as cancelled.
        if (side.is_object() && jsonread::readText(side, "status") != u"active") return true;
    }
    return false;
}

// A name made only of spaces counts as missing, so the next fallback is tried.
bool cardStatusNotBlank(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

// The actor's name: on my side their own name or my shop's; on theirs their shop, the partner's
// shop, their name. Empty when none is known.
QString cardStatusActorName(const ChatActorRef& actor, const ChatShopNames* names) {
    if (actor.mine) {
        if (cardStatusNotBlank(actor.name)) return actor.name->trimmed();
        // Without names there is no shop to fall back on, and the empty result makes
        // answeredByLine drop the phrase.
        return names ? names->myShopName().trimmed() : QString();
    }
    if (cardStatusNotBlank(actor.shopName)) return actor.shopName->trimmed();
    if (names && !names->partnerShopName().trimmed().isEmpty()) return names->partnerShopName().trimmed();
    return actor.name.value_or(QString()).trimmed();
}

}  // namespace

// Two passes over the members put all the books lines before the quoted reasons, whatever the
// order of the members.
QList<AgreementNote> agreementNotes(const ChatMessage& card) {
    QList<AgreementNote> notes;
    const QList<ChatMessage> members = card.allMembers();
    for (const ChatMessage& m : members) {
        if (!m.hasBooks()) continue;
        notes << AgreementNote{ShopChatStrings::shop_chat_books_line(cardStatusBooksSide(*m.books, "mine"),
                                                                     cardStatusBooksSide(*m.books, "theirs")),
                               false};
    }
    for (const ChatMessage& m : members) {
        // A member with books has already given its line above, so its reason is not shown as
        // well: books plus a reason make one note, not two.
        if (m.hasBooks() || !m.disputeReason || m.disputeReason->isEmpty()) continue;
        notes << AgreementNote{u"«"_s + *m.disputeReason + u"»"_s, true};
    }
    return notes;
}

bool AgreementChip::canAnswer(const ChatMessage& card) {
    const QList<ChatMessage> members = card.allMembers();
    for (const ChatMessage& m : members) {
        for (const ChatAction& a : m.actions) {
            // Both conditions must hold on the same action; a mutate action in another style does
            // not count. One match on any member is enough.
            if (a.type == u"mutate" && a.style == u"primary") return true;
        }
    }
    return false;
}

namespace {

constexpr int chipPadX = 8;
constexpr int chipPadY = 3;

// Only the font is taken from the style, so the black passed in is never seen; the pill draws with
// the look's own colour.
QFont agreementPillFont() { return chatText(Qt::black, 11, QFont::Medium).font; }

// The pill; its look is read at paint time so that it follows the theme.
class AgreementPill : public QWidget {
public:
    // Takes a function and not a finished look, so each measure and each paint works it out
    // afresh.
    AgreementPill(std::function<std::optional<AgreementChipLook>()> look, QWidget* parent)
        : QWidget(parent), look_(std::move(look)) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(agreementPillFont());
        const auto look = look_();
        return {(look ? fm.horizontalAdvance(look->text) : 0) + 2 * chipPadX, fm.height() + 2 * chipPadY};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto look = look_();
        if (!look) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(look->fill);
        const QRectF r(rect());
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setFont(agreementPillFont());
        p.setPen(look->textColor);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, look->text);
    }

private:
    std::function<std::optional<AgreementChipLook>()> look_;
};

}  // namespace

// The clock is held by reference and must outlive the chip, while the message is a copy. content
// is a child of the chip and is replaced on each build; building and again belong to rebuild
// alone.
struct AgreementChip::Impl {
    Clock& clock;
    ChatMessage message;
    bool counterpartyIsClient;
    QWidget* content = nullptr;
    QString chipText;
    QStringList notes;
    bool building = false;
    bool again = false;
};

AgreementChip::AgreementChip(Clock& clock, const ChatMessage& message, bool counterpartyIsClient, QWidget* parent)
    : QWidget(parent), d(new Impl{clock, message, counterpartyIsClient}) {
    // The layout has to exist before rebuild, because build adds the content to it.
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

AgreementChip::~AgreementChip() { delete d; }

QString AgreementChip::chipText() const { return d->chipText; }
QStringList AgreementChip::noteTexts() const { return d->notes; }

void AgreementChip::rebuild() {
    // Showing the chip polishes it, and a style sheet's palette then comes as a change event
    // inside this call. A second build in the middle of this one would swap the content under
    // it, so that event asks for one more pass afterwards.
    if (d->building) {
        d->again = true;
        return;
    }
    d->building = true;
    // Two passes at most. An event during the first asks for the second, which sees the new
    // palette; one during the second is dropped, so the chip cannot keep rebuilding itself.
    for (int pass = 0; pass < 2; ++pass) {
        d->again = false;
        build();
        if (!d->again) break;
    }
    d->building = false;
}

void AgreementChip::build() {
    // Takes the old pill, tip and notes with it; on the first build the pointer is null and this
    // does nothing.
    delete d->content;
    d->content = new QWidget(this);
    layout()->addWidget(d->content);
    // Cleared before the early return below, so a hidden chip reports no texts from an earlier
    // build.
    d->chipText.clear();
    d->notes.clear();
    const std::optional<AgreementChipLook> look =
        agreementChipLook(d->message, d->counterpartyIsClient, ChatPalette::current());
    setVisible(look.has_value());
    if (!look) return;
    d->chipText = look->text;
    auto* column = new QVBoxLayout(d->content);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(0);
    // Points at the copy in d, which keeps its address between rebuilds, so the pill can read it
    // at later paints.
    const ChatMessage* message = &d->message;
    const bool client = d->counterpartyIsClient;
    auto* pill = new AgreementPill(
        [message, client] { return agreementChipLook(*message, client, ChatPalette::current()); }, nullptr);
    // The explanation is fixed at build time, unlike the pill's look, so a language change needs a
    // full rebuild and not just a repaint.
    auto* tip =
        new ChatInfoTip(d->clock, pill, {ChatTipLine{icons::info, look->explanation, {}}}, std::nullopt, d->content);
    tip->setObjectName(u"agreementChip"_s);
    column->addWidget(tip, 0, Qt::AlignLeft);
    const ChatPalette palette = ChatPalette::current();
    for (const AgreementNote& note : agreementNotes(d->message)) {
        QLabel* label = wrappedTextLabel(QString(), d->content);
        label->setObjectName(u"agreementNote"_s);
        label->setText(note.text);
        // The colour comes from the palette read in this build, so the notes do not follow a theme
        // change by repainting alone.
        ChatTextStyle style = chatText(palette.secondaryText(), 12);
        style.font.setItalic(note.italic);
        applyChatText(label, style);
        column->addSpacing(2);
        column->addWidget(label);
        d->notes << note.text;
    }
}

void AgreementChip::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    else
        restyle_.onChange(event);
}

std::optional<QString> answeredByLine(const QList<ChatMessage>& members, const ChatShopNames* names) {
    QStringList phrases;
    const auto add = [&phrases](const QString& phrase) {
        // Repeated phrases are dropped: three members cancelled by the same person give one
        // phrase. An order of first appearance is kept.
        if (!phrase.isEmpty() && !phrases.contains(phrase)) phrases << phrase;
    };
    for (const ChatMessage& m : members) {
        // An actor alone is not enough; the member must also be void or have an inactive side in
        // its books.
        if (m.cancelledBy && (isVoidMember(m) || cardStatusHasInactiveSide(m))) {
            const ChatActorRef& actor = *m.cancelledBy;
            // Being on my side is not yet being me: another person there is named instead of
            // addressed as "you".
            if (actor.mine && actor.isMe) {
                add(l10n::tr(u"Вы отменили", u"Siz bekor qildingiz"));
            } else if (const QString name = cardStatusActorName(actor, names); !name.isEmpty()) {
                add(name + l10n::tr(u" отменил(а)", u" bekor qildi"));
            }
        }
        // Either field can mark a refusal. Without one of them a recorded rejectedBy adds nothing.
        const bool refused =
            m.agreement.value_or(QString()) == u"disputed" || m.theirRecordState.value_or(QString()) == u"rejected";
        if (m.rejectedBy && refused) {
            const ChatActorRef& actor = *m.rejectedBy;
            if (actor.mine && actor.isMe) {
                add(l10n::tr(u"Вы отклонили", u"Siz rad etdingiz"));
            } else if (const QString name = cardStatusActorName(actor, names); !name.isEmpty()) {
                add(name + l10n::tr(u" отклонил(а)", u" rad etdi"));
            }
        }
    }
    if (phrases.isEmpty()) return std::nullopt;
    return phrases.join(u" · "_s);
}

QString debtAfterLabel(const ChatMessage& member, bool counterpartyIsClient) {
    // A missing or unreadable balance counts as 0 and so reads as no debt.
    const double v = member.balanceAfter ? chatNumberOfText(*member.balanceAfter).value_or(0) : 0;
    // Less than half a hundredth counts as settled: 0.004 gives no debt, 0.005 already does.
    if (std::abs(v) < 0.005) return l10n::tr(u"Долгов нет", u"Qarzdorlik yo'q");
    // The sign means opposite things for clients and suppliers. For a client -200 is their debt
    // and 200 is mine; for a supplier -200 is mine and 200 is theirs.
    const QString head = counterpartyIsClient == (v < 0) ? l10n::tr(u"Их долг", u"Uning qarzi")
                                                         : l10n::tr(u"Мой долг", u"Mening qarzim");
    // The heading already says whose debt it is, so the amount is passed with one fixed sign: 200
    // and -200 both go in as -200.
    return (head + u": "_s + ChatFormat::money(-std::abs(v), true) + u' ' + member.currencyCode.value_or(QString()))
        .trimmed();
}

QString afterRecordLine(const ChatMessage& card, bool counterpartyIsClient) {
    // Two parallel lists: amounts[i] holds the sums that belong under heads[i], so both must grow
    // together.
    QStringList heads;
    QList<QStringList> amounts;
    const QList<ChatMessage> members = card.allMembers();
    for (const ChatMessage& m : members) {
        // Skipped here because debtAfterLabel would report a missing balance as no debt.
        if (!m.balanceAfter) continue;
        const QString label = debtAfterLabel(m, counterpartyIsClient);
        // Takes apart the label that debtAfterLabel builds, so the ": " must stay the same in
        // both. The no-debt label has no colon and becomes a heading without amounts.
        const qsizetype colon = label.indexOf(u": "_s);
        const QString head = colon < 0 ? label : label.left(colon);
        qsizetype at = heads.indexOf(head);
        if (at < 0) {
            heads << head;
            amounts << QStringList();
            at = heads.size() - 1;
        }
        if (colon >= 0) amounts[at] << label.mid(colon + 2);
    }
    QStringList parts;
    // Two members with the same heading share it: their sums follow one colon, parted by a comma,
    // while different headings are parted by a dot.
    for (qsizetype i = 0; i < heads.size(); ++i)
        parts << (amounts[i].isEmpty() ? heads[i] : heads[i] + u": "_s + amounts[i].join(u", "_s));
    const QString line = parts.join(u" · "_s);
    const QString kind = viewerKind(card);
    if (kind == u"sale") return ShopChatStrings::shop_chat_after_sale(line);
    // Both kinds are checked: only a record stored as a sale and seen by the viewer as supplier
    // income is worded as a purchase. Other supplier income gets the general sentence.
    if (kind == u"supplier_income" && card.kind == u"sale") return ShopChatStrings::shop_chat_after_purchase(line);
    return ShopChatStrings::shop_chat_after_record(line);
}

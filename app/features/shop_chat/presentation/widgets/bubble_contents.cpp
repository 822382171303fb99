/*
 * Turns a ledger message into the widgets the viewing shop reads. The free functions hold the
 * wording rules: the kind is mirrored to the viewer's side first, and the title, sign and colour
 * follow from it. MoneyContent::rebuild then lays the parts out from top to bottom and records
 * each text as it goes. Nothing is patched in place: a change of language, style or shop names
 * throws the content widget away and builds it again from the message kept in Impl. The open or
 * closed state of the items is therefore read from the old widgets before they go.
 */
#include "features/shop_chat/presentation/widgets/bubble_contents.h"

#include "features/shop_chat/data/shop_chat_models.h"
#include "features/shop_chat/presentation/widgets/card_status.h"
#include "features/shop_chat/presentation/widgets/chat_formatters.h"
#include "features/shop_chat/presentation/widgets/chat_info_tip.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "features/shop_chat/presentation/widgets/chat_shop_names.h"
#include "features/shop_chat/presentation/widgets/items_quote.h"
#include "features/shop_chat/shop_chat_texts.h"
#include "shared/l10n/l10n.h"
#include "shared/models/json_io.h"
#include "shared/models/json_read.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "theme/app_theme.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

// A partner's sale and debt both become supplier_income, so the way back needs the preview: their
// supplier_income with invoice_id 5 is my sale, with a missing or null one my debt. Kinds without
// a mirror, such as return, pass unchanged.
QString viewerKindOf(QStringView kind, bool mine, const Json& preview) {
    if (mine) return kind.toString();
    if (kind == u"sale" || kind == u"debt") return u"supplier_income"_s;
    if (kind == u"repayment") return u"supplier_expense"_s;
    if (kind == u"supplier_income") return jsonread::field(preview, "invoice_id") ? u"sale"_s : u"debt"_s;
    if (kind == u"supplier_expense") return u"repayment"_s;
    return kind.toString();
}

QString viewerKind(const ChatMessage& message) {
    // Stands in for a missing preview, which makes a partner's supplier_income read as a debt.
    static const Json noPreview = Json::object();
    return viewerKindOf(message.kind, message.mine, message.preview ? *message.preview : noPreview);
}

bool isVoidMember(const ChatMessage& member) { return member.isCancelled() || member.isDeleted(); }

bool isAllVoid(const ChatMessage& card) {
    const QList<ChatMessage> members = card.allMembers();
    // all_of is true for an empty list, so a card without members would count as all void.
    return std::all_of(members.begin(), members.end(), isVoidMember);
}

ChatCardTitle cardTitleOf(const ChatMessage& card) {
    ChatCardTitle title;
    // Tests the raw kind, because viewerKind gives supplier_income for their sale and their debt
    // alike, and the purchase title would be lost.
    if (card.kind == u"sale" && !card.mine) {
        // What the partner sold is a purchase of mine.
        title = {chaticons::shoppingBag, l10n::tr(u"Покупка", u"Xarid")};
    } else {
        const QString kind = viewerKind(card);
        title = {ChatFormat::kindIcon(kind), ChatFormat::kindLabel(kind)};
    }
    if (isAllVoid(card)) title.text += u" · "_s + l10n::tr(u"Отменено", u"Bekor qilindi");
    return title;
}

// The card decides whether the line reads as a sale, the member supplies amount, sign and void
// state. A debt of 1000 raises what is owed and gives a red minus figure, a repayment a green plus
// figure, a sale an unsigned one. Voiding changes the colour and strikes the line but leaves the
// sign.
ChatAmountLine amountLineOf(const ChatMessage& card, const ChatMessage& member, bool viewProductStatistics,
                            const ChatPalette& palette) {
    // Both tests are needed: the raw kind catches a partner's sale, which mirrors to
    // supplier_income, and the viewer kind catches their supplier_income that has an invoice.
    const bool saleLike = card.kind == u"sale" || viewerKind(card) == u"sale";
    const bool isVoid = isVoidMember(member);
    const bool raises = ChatFormat::increasesDebt(member);
    const double amount = member.amountValue().value_or(0);
    const QString code = member.currencyCode.value_or(QString());
    ChatAmountLine line;
    line.struck = isVoid;
    line.color = isVoid     ? palette.mutedText()
                 : saleLike ? palette.mainText()
                 : raises   ? palette.red()
                            : palette.green();
    const QString figure = saleLike ? ChatFormat::money(amount) : ChatFormat::money(raises ? -amount : amount, true);
    // Trimming drops the space left when there is no currency, so a debt with neither amount nor
    // currency reads "0".
    line.text = (figure + u' ' + code).trimmed();
    if (viewProductStatistics && saleLike && member.mine && !isVoid) {
        // An unreadable profit gives no value and so no line; a profit of exactly zero counts as
        // green.
        if (const std::optional<double> profit = member.myProfitValue()) {
            line.profit = (ChatFormat::money(*profit, true) + u' ' + code).trimmed();
            line.profitColor = *profit >= 0 ? palette.green() : palette.red();
        }
    }
    return line;
}

struct MoneyContent::Impl {
    // Held by reference and passed on to the tips, the quote and the chip, so the clock must
    // outlive this widget.
    Clock& clock;
    ChatMessage message;
    bool counterpartyIsClient;
    bool viewProductStatistics;
    bool twoWay;
    // Owned by MoneyContent as its parent, not by Impl; null until the first rebuild.
    QWidget* content = nullptr;
    // Becomes null by itself when the names object dies, so the comparison in rebuild never meets
    // a dangling pointer.
    QPointer<ChatShopNames> names;
    QMetaObject::Connection watch;
    QStringList shown;
};

MoneyContent::MoneyContent(Clock& clock, const ChatMessage& message, bool counterpartyIsClient,
                           bool viewProductStatistics, bool twoWay, QWidget* parent)
    : QWidget(parent), d(new Impl{clock, message, counterpartyIsClient, viewProductStatistics, twoWay}) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // Needs the layout made above, since rebuild adds the content to it.
    rebuild();
}

MoneyContent::~MoneyContent() { delete d; }

QStringList MoneyContent::shownTexts() const { return d->shown; }

void MoneyContent::rebuild() {
    ChatShopNames* names = ChatShopNames::maybeOf(this);
    if (names != d->names) {
        // Without this the former names object would go on triggering rebuilds. On the first run
        // the connection is empty and disconnecting it does nothing.
        disconnect(d->watch);
        d->names = names;
        if (names) d->watch = connect(names, &ChatShopNames::changed, this, &MoneyContent::rebuild);
    }
    // A rebuild (language, theme, names) keeps the items as the user left them.
    const ItemsQuote* oldQuote = d->content ? d->content->findChild<ItemsQuote*>() : nullptr;
    const bool itemsExpanded = oldQuote && oldQuote->isExpanded();
    // Deleted at once, not later: the new labels reuse the object names, and findChild could
    // otherwise return an old one. Pointers to anything inside the content are invalid after a
    // rebuild.
    delete d->content;
    d->content = new QWidget(this);
    layout()->addWidget(d->content);
    d->shown.clear();

    const ChatPalette palette = ChatPalette::current();
    const ChatMessage& card = d->message;
    const QList<ChatMessage> members = card.allMembers();
    const bool allVoid = isAllVoid(card);
    auto* column = new QVBoxLayout(d->content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Adds the text to the column and to d->shown in one step, which keeps shownTexts in the order
    // on screen.
    const auto addLabel = [&](const char* name, const QString& text, const ChatTextStyle& style, int above) {
        QLabel* label = wrappedTextLabel(QString(), d->content);
        label->setObjectName(QString::fromLatin1(name));
        label->setText(text);
        applyChatText(label, style);
        if (above) column->addSpacing(above);
        column->addWidget(label);
        d->shown << text;
        return label;
    };

    // The kind line.
    auto* kindRow = new QHBoxLayout;
    kindRow->setContentsMargins(0, 0, 0, 0);
    kindRow->setSpacing(0);
    if (d->twoWay && card.direction) {
        const bool client = card.direction->isClient();
        const char16_t glyph = client ? chaticons::person : chaticons::lorry;
        const QString tip = client ? l10n::tr(u"Как клиент: то, что продали вы", u"Mijoz hisobi: siz sotganlar")
                                   : l10n::tr(u"Как поставщик: то, что купили вы", u"Ta'minotchi hisobi: siz olganlar");
        auto* trigger = new IconWidget(glyph, 14, [] { return ChatPalette::current().mutedText(); });
        auto* info = new ChatInfoTip(d->clock, trigger, {ChatTipLine{glyph, tip, {}}}, std::nullopt, d->content);
        info->setObjectName(u"directionTip"_s);
        kindRow->addWidget(info);
        kindRow->addSpacing(3);
    }
    const ChatCardTitle title = cardTitleOf(card);
    // Fetches the palette on each call instead of capturing the local one, because the icon keeps
    // this function after rebuild has returned.
    const auto titleColor = [allVoid] {
        const ChatPalette p = ChatPalette::current();
        return allVoid ? p.mutedText() : p.accentText();
    };
    kindRow->addWidget(new IconWidget(title.icon, 14, titleColor, d->content));
    kindRow->addSpacing(4);
    QLabel* titleLabel = plainLabel(QString(), d->content);
    titleLabel->setObjectName(u"cardTitle"_s);
    titleLabel->setText(title.text);
    applyChatText(titleLabel, chatText(titleColor(), 12, QFont::Medium));
    kindRow->addWidget(titleLabel);
    kindRow->addStretch(1);
    column->addLayout(kindRow);
    d->shown << title.text;

    // One amount per member.
    for (int i = 0; i < members.size(); ++i) {
        const ChatAmountLine line = amountLineOf(card, members[i], d->viewProductStatistics, palette);
        addLabel("amount", line.text,
                 chatText(line.color, 14, QFont::DemiBold,
                          line.struck ? ChatTextDecoration::lineThrough : ChatTextDecoration::none),
                 i == 0 ? 1 : 0);
        if (line.profit) addLabel("profit", *line.profit, chatText(line.profitColor, 11, QFont::Medium), 0);
    }

    // The items of every member, in member order.
    QList<Json> items;
    // Summed apart from the items, as a preview may list fewer lines than the record has: one line
    // each with counts 1 and 3 gives 4.
    qint64 count = 0;
    for (const ChatMessage& m : members) {
        items += m.items();
        count += m.itemsCount();
    }
    if (!items.isEmpty()) {
        std::optional<QString> total;
        // Members may be in different currencies, so a group gets no total.
        if (members.size() == 1) total = card.previewText("items_total");
        auto* quote = new ItemsQuote(d->clock, items, count, total, d->content);
        quote->setObjectName(u"itemsQuote"_s);
        // Set before shownLines is read below, so the recorded lines match the restored state.
        quote->setExpanded(itemsExpanded);
        column->addWidget(quote);
        d->shown << quote->shownLines();
    }

    if (card.body && !card.body->isEmpty()) addLabel("body", *card.body, chatText(palette.secondaryText(), 12), 0);
    if (card.isBackdated())
        addLabel("recordDate", ShopChatStrings::shop_chat_date_label(ChatFormat::date(*card.occurredAt)),
                 chatText(palette.mutedText(), 11), 0);

    const bool anyBooks =
        std::any_of(members.begin(), members.end(), [](const ChatMessage& m) { return m.hasBooks(); });
    // An all-void card has nothing left to agree on, unless a member carries books that may still
    // differ.
    if (!allVoid || anyBooks) {
        auto* chip = new AgreementChip(d->clock, card, d->counterpartyIsClient, d->content);
        chip->setObjectName(u"agreement"_s);
        if (!chip->chipText().isEmpty()) {
            column->addWidget(chip);
            d->shown << chip->chipText() << chip->noteTexts();
        } else {
            // The chip is already a child of the content, so an empty one has to be deleted or it
            // would stay there outside the column.
            delete chip;
        }
    }
    if (const std::optional<QString> answered = answeredByLine(members, d->names))
        addLabel("answeredBy", *answered, chatText(palette.secondaryText(), 12), 2);
    const bool anyAfter =
        std::any_of(members.begin(), members.end(), [](const ChatMessage& m) { return m.balanceAfter.has_value(); });
    // One label covers the whole card, and a single member with a balance is enough to show it.
    if (!allVoid && anyAfter)
        addLabel("afterRecord", afterRecordLine(card, d->counterpartyIsClient), chatText(palette.secondaryText(), 12),
                 2);
}

void MoneyContent::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Placed under a conversation after it was made: name the actors by its shops.
    if (ChatShopNames::maybeOf(this) != d->names) rebuild();
}

void MoneyContent::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new language rebuilds at once, so the texts are right as soon as the event returns. Other
    // events go through restyle_, whose callback is also rebuild.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    else
        restyle_.onChange(event);
}

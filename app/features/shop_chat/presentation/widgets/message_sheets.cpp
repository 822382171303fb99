/*
 * Builds the sheets that open from a chat message: its menu, its delivery details, its change
 * history, and a prompt that asks for a confirmation or a text. Free functions first turn the
 * message, info or change into rows and strings, and the sheet classes lay these out as widgets.
 * To show a sheet, a coroutine creates it without a parent, hands it to showChatSheet and waits
 * until it has closed. The menu and the prompt pass their answer to closeDialog as a QVariant,
 * which the coroutine unpacks; an invalid one becomes nullopt.
 */
#include "features/shop_chat/presentation/widgets/message_sheets.h"

#include "features/shop_chat/presentation/widgets/bubble_contents.h"
#include "features/shop_chat/presentation/widgets/chat_formatters.h"
#include "features/shop_chat/presentation/widgets/chat_sheets.h"
#include "shared/l10n/l10n.h"
#include "shared/models/json_io.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_widget.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Glyphs of the icon font that the theme's list does not name.
constexpr char16_t messageSheetsFlagGlyph = 0xe153;
constexpr char16_t messageSheetsDoneGlyph = 0xe876;

// The kinds that the menu lets a user delete or report; any other kind gets neither entry.
bool messageSheetsPlainKind(QStringView kind) { return kind == u"text" || kind == u"photo" || kind == u"voice"; }

// The key is checked first because operator[] on a const Json object requires it to be present.
std::optional<double> messageSheetsNumber(const Json& map, const char* key) {
    if (!map.is_object() || !map.contains(key)) return std::nullopt;
    return chatNumberOf(&map[key]);
}

// A value as the service sent it.
QString messageSheetsRaw(const Json& item, const char* key) {
    // Missing and null values both give an empty string. A string is returned without its JSON
    // quotes, and anything else as its JSON text, so the number 2.5 reads 2.5.
    if (!item.is_object() || !item.contains(key)) return {};
    const Json& v = item[key];
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_null()) return {};
    return QString::fromStdString(v.dump());
}

QString messageSheetsDateTime(const QDateTime& t) { return ChatFormat::date(t) + u' ' + ChatFormat::time(t); }

}  // namespace

// ---- Menu ----

QList<MessageMenuEntry> messageMenuEntries(const ChatMessage& m, bool canWrite) {
    // A failed message offers retry and discard alone, whatever canWrite says, and none of the
    // rules below apply to it.
    if (m.sendState == ChatSendState::failed)
        return {{MessageMenuAction::retry, l10n::tr(u"Отправить снова", u"Qayta yuborish"), icons::refresh, false},
                {MessageMenuAction::discard, l10n::tr(u"Убрать", u"Olib tashlash"), icons::deleteOutline, true}};
    QList<MessageMenuEntry> out;
    // An id above 0 marks a message that the service has stored. Reply, info, changes and delete
    // depend on it; copy and report do not. For example, another person's stored, unrevised text
    // in a writable chat gets reply, copy, info and report.
    const bool stored = m.id > 0;
    const bool hasBody = m.body && !m.body->isEmpty();
    const bool active = !m.isDeleted();
    if (canWrite && stored && !m.isService)
        out.push_back({MessageMenuAction::reply, l10n::tr(u"Ответить", u"Javob berish"), icons::reply});
    // A ledger message can be copied even without a body, since copyText() builds its lines from
    // the amount and the items.
    if (hasBody || m.isLedger())
        out.push_back({MessageMenuAction::copy, l10n::tr(u"Копировать", u"Nusxalash"), icons::copy});
    if (stored) out.push_back({MessageMenuAction::info, l10n::tr(u"О сообщении", u"Xabar haqida"), icons::info});
    // Ledger messages offer their history even with no revisions, and the sheet then has a text
    // for an empty list. Other messages need at least one revision.
    if (stored && (m.isLedger() || m.revisionCount > 0))
        out.push_back(
            {MessageMenuAction::changes, l10n::tr(u"История изменений", u"O'zgarishlar tarixi"), icons::history});
    // An unstored message has nothing to delete on the service.
    if (m.author.isMe && stored && messageSheetsPlainKind(m.kind) && active)
        out.push_back(
            {MessageMenuAction::deleteMessage, l10n::tr(u"Удалить", u"O'chirish"), icons::deleteOutline, true});
    // Delete looks at author.isMe but report looks at mine. A message that is mine without being
    // written by me therefore gets neither entry.
    if (!m.mine && messageSheetsPlainKind(m.kind) && active)
        out.push_back(
            {MessageMenuAction::report, l10n::tr(u"Пожаловаться", u"Shikoyat qilish"), messageSheetsFlagGlyph, true});
    return out;
}

// Text for the clipboard. A plain message gives its body, or an empty string without one. A ledger
// message gives a heading with the kind, amount and currency, then one line per item and finally
// the body if there is one. An item with quantity 2, price 5 and total 10 reads "• name — 2 × 5 =
// 10".
QString MessageMenuSheet::copyText(const ChatMessage& m) {
    if (!m.isLedger()) return m.body.value_or(QString());
    QStringList lines;
    lines << ChatFormat::kindLabel(viewerKind(m)) + u": "_s + ChatFormat::money(m.amountValue()) + u' ' +
                 m.currencyCode.value_or(QString());
    // Item values are copied as the service sent them, without the money formatting used for the
    // amount in the heading.
    for (const Json& item : m.items())
        lines << u"• "_s + messageSheetsRaw(item, "name") + u" — "_s + messageSheetsRaw(item, "quantity") + u" × "_s +
                     messageSheetsRaw(item, "price") + u" = "_s + messageSheetsRaw(item, "total");
    if (m.body && !m.body->isEmpty()) lines << *m.body;
    return lines.join(u'\n');
}

// The entries are computed from message_, because the parameter has already been moved from. This
// needs message_ to be declared before entries_ in the class, as members are initialised in the
// order of their declaration.
MessageMenuSheet::MessageMenuSheet(ChatMessage message, bool canWrite, QWidget* parent)
    : DialogContent(parent), message_(std::move(message)), entries_(messageMenuEntries(message_, canWrite)) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    for (const MessageMenuEntry& e : entries_) {
        auto* row = new QPushButton(this);
        row->setObjectName(QStringLiteral("menuEntry"));
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(44);
        const QColor iconColour = e.danger ? chatsheet::errorColor() : chatsheet::accentTextColor();
        const QColor textColour = e.danger ? chatsheet::errorColor() : chatsheet::titleColor();
        row->setIcon(glyphIcon(e.icon, iconColour, 20));
        row->setIconSize(QSize(20, 20));
        row->setText(e.label);
        // The colour is written into the style sheet as numbers, so a row keeps the colour it was
        // built with. Focus is styled like hover, which shows keyboard users the current row.
        row->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; padding: 0 8px; border: none; border-radius: 8px; "
                           "background: transparent; font-size: 14px; color: rgb(%1, %2, %3); }"
                           "QPushButton:hover, QPushButton:focus { background: rgba(152, 162, 179, 40); }")
                .arg(textColour.red())
                .arg(textColour.green())
                .arg(textColour.blue()));
        // A copy for the lambda, so the click handler does not depend on the loop's reference.
        const MessageMenuAction action = e.action;
        connect(row, &QPushButton::clicked, this, [this, action] { choose(action); });
        v->addWidget(row);
        // Rows are kept in the order of entries_, so the same index finds an entry and its button.
        rows_.push_back(row);
    }
}

// The action travels as a QVariant and is converted back in showMessageMenu(); both ends have to
// use the same type.
void MessageMenuSheet::choose(MessageMenuAction action) { closeDialog(QVariant::fromValue(action)); }

// ---- Info ----

QList<MessageInfoRow> messageInfoRows(const ChatMessageInfo& info) {
    // The order of the rows is fixed: sent, delivered, read, date of the entry. Only the sent row
    // is unconditional.
    QList<MessageInfoRow> out;
    QStringList sent;
    if (info.sentBy) sent << *info.sentBy;
    // A dash stands for an unknown time, so the row remains even if neither sender nor time is
    // known.
    sent << (info.sentAt ? messageSheetsDateTime(*info.sentAt) : QStringLiteral("—"));
    out.push_back({icons::send, l10n::tr(u"Отправлено", u"Yuborildi"), sent.join(u" · ")});
    // A message that was read must have been delivered, so a read time alone also brings up this
    // row, with a dash for the missing delivery time.
    if (info.deliveredAt || info.readAt)
        out.push_back({icons::check, l10n::tr(u"Доставлено", u"Yetkazildi"),
                       info.deliveredAt ? messageSheetsDateTime(*info.deliveredAt) : QStringLiteral("—")});
    if (info.readAt) {
        // The parts are joined by spaces, giving "name (shop) date time"; a missing name or shop
        // leaves no gap.
        QStringList read;
        if (info.readByName) read << *info.readByName;
        if (info.readByShopName) read << u'(' + *info.readByShopName + u')';
        read << messageSheetsDateTime(*info.readAt);
        out.push_back({icons::doneAll, l10n::tr(u"Прочитано", u"O'qildi"), read.join(u' ')});
    }
    // Only the date is shown here, while the rows above also carry the time.
    if (info.occurredAt)
        out.push_back({icons::calendar, l10n::tr(u"Дата записи", u"Yozuv sanasi"), ChatFormat::date(*info.occurredAt)});
    return out;
}

// Each row holds an icon, a label and a value. The rows are computed once in the initialiser list,
// before any widget is made.
MessageInfoSheet::MessageInfoSheet(ChatMessageInfo info, QWidget* parent)
    : DialogContent(parent), rows_(messageInfoRows(info)) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    for (const MessageInfoRow& r : rows_) {
        auto* h = new QHBoxLayout;
        h->setSpacing(10);
        // Captured by value, because the icon calls the function after this loop has moved on.
        const QColor accent = chatsheet::accentTextColor();
        h->addWidget(new IconWidget(
            r.icon, 18, [accent] { return accent; }, this));
        QLabel* label = chatsheet::label(r.label, chatsheet::titleColor(), 14, 400, this);
        label->setObjectName(QStringLiteral("infoLabel"));
        h->addWidget(label, 0);
        QLabel* value = chatsheet::label(r.value, chatsheet::mutedColor(), 12, 400, this);
        value->setObjectName(QStringLiteral("infoValue"));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setWordWrap(true);
        // The stretch gives all spare width to the value, which wraps when it is long, while the
        // label keeps its natural width.
        h->addWidget(value, 1);
        v->addLayout(h);
    }
}

// ---- Changes ----

QString chatChangeLabel(const QString& action) {
    // Action codes are matched exactly, including case.
    if (action == u"created") return l10n::tr(u"Создано", u"Yaratildi");
    if (action == u"edited") return l10n::tr(u"Изменено", u"Tahrirlandi");
    if (action == u"cancelled") return l10n::tr(u"Отменено", u"Bekor qilindi");
    if (action == u"deleted") return l10n::tr(u"Удалено", u"O'chirildi");
    if (action == u"restored") return l10n::tr(u"Восстановлено", u"Tiklandi");
    if (action == u"confirmed") return l10n::tr(u"Подтверждено", u"Tasdiqlandi");
    if (action == u"rejected") return l10n::tr(u"Отклонено", u"Rad etildi");
    if (action == u"linked") return l10n::tr(u"Записано в учёт второй стороны", u"Ikkinchi tomon daftariga yozildi");
    if (action == u"media_shared") return l10n::tr(u"Фото открыты", u"Rasmlar ulashildi");
    if (action == u"books_differ") return l10n::tr(u"Записи разошлись", u"Daftarlar farq qildi");
    if (action == u"books_matched") return l10n::tr(u"Записи снова совпадают", u"Daftarlar yana bir xil");
    if (action == u"accepted") return l10n::tr(u"Приглашение принято", u"Taklif qabul qilindi");
    if (action == u"ended") return l10n::tr(u"Чат завершён", u"Chat yakunlandi");
    // An unknown action is shown by its code, so an entry with a new kind of action still has a
    // heading.
    return action;
}

// The second line of a history entry: the old and new amount of an edit, or else the quoted
// reason, or nothing.
std::optional<QString> chatChangeDetail(const ChatChange& change) {
    // A missing side is read as an empty object, so the checks below need no separate null case.
    // It is static so that the references can bind to it without a copy.
    static const Json emptyMap = Json::object();
    const Json& before = change.before ? *change.before : emptyMap;
    const Json& after = change.after ? *change.after : emptyMap;
    // Both sides need an amount. This case returns first, so an edit that has amounts as well as a
    // reason shows the amounts only.
    if (change.action == u"edited" && before.is_object() && after.is_object() && before.contains("amount") &&
        after.contains("amount"))
        return ChatFormat::money(messageSheetsNumber(before, "amount")) + u" → "_s +
               ChatFormat::money(messageSheetsNumber(after, "amount"));
    if (after.is_object() && after.contains("reason") && after["reason"].is_string()) {
        const QString reason = QString::fromStdString(after["reason"].get<std::string>());
        // An empty reason counts as none, which avoids a line with bare quotation marks.
        if (!reason.isEmpty()) return u"«"_s + reason + u"»"_s;
    }
    return std::nullopt;
}

// The role is appended for owner and seller; with any other role the name stands alone.
QString chatChangeActor(const ChatChange& change) {
    if (change.actorRole == u"owner")
        return change.actorName + u" ("_s + l10n::tr(u"Владелец бизнеса", u"Biznes egasi") + u')';
    if (change.actorRole == u"seller") return change.actorName + u" ("_s + l10n::tr(u"Продавец", u"Sotuvchi") + u')';
    return change.actorName;
}

namespace {

// The list keeps to 60 % of the window; longer histories scroll inside it.
class MessageChangesList : public QScrollArea {
public:
    // The inner widget follows the width of the view, and there is no horizontal bar, so long
    // details wrap instead of running sideways.
    explicit MessageChangesList(QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    }
    // With a window 800 high the cap is 480: content of 900 gets 480 and scrolls, content of 200
    // gets 200. The height is never below 1, even before a widget has been set.
    QSize sizeHint() const override {
        const int content = widget() ? widget()->sizeHint().height() : 0;
        const int cap = window() ? int(window()->height() * 0.6) : content;
        return {QScrollArea::sizeHint().width(), std::max(1, std::min(content, cap))};
    }
};

}  // namespace

// Without changes the sheet holds one line of text and no scroll area. Otherwise each change
// becomes a heading with its time, the actor, and a detail where there is one, in the order of the
// given list.
MessageChangesSheet::MessageChangesSheet(QList<ChatChange> changes, QWidget* parent) : DialogContent(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    if (changes.isEmpty()) {
        empty_ =
            chatsheet::label(l10n::tr(u"Изменений нет", u"O'zgarish yo'q"), chatsheet::mutedColor(), 14, 400, this);
        empty_->setObjectName(QStringLiteral("noChanges"));
        v->addWidget(empty_);
        return;
    }
    auto* list = new MessageChangesList(this);
    // Created without a parent, since setWidget() below takes ownership of it.
    auto* inner = new QWidget;
    auto* rows = new QVBoxLayout(inner);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    for (qsizetype i = 0; i < changes.size(); ++i) {
        const ChatChange& c = changes[i];
        // Lines stand between entries only, so three changes get two of them.
        if (i > 0) {
            auto* line = new QFrame(inner);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: rgba(152, 162, 179, 70); border: none;"));
            rows->addWidget(line);
        }
        auto* head = new QHBoxLayout;
        QLabel* label = chatsheet::label(chatChangeLabel(c.action), chatsheet::titleColor(), 14, 600, inner);
        label->setObjectName(QStringLiteral("changeLabel"));
        head->addWidget(label, 1);
        // The time is left out when unknown, and the label then takes the whole row.
        if (c.createdAt) {
            QLabel* at = chatsheet::label(messageSheetsDateTime(*c.createdAt), chatsheet::mutedColor(), 11, 400, inner);
            at->setObjectName(QStringLiteral("changeTime"));
            head->addWidget(at, 0, Qt::AlignRight);
        }
        rows->addLayout(head);
        QLabel* actor = chatsheet::label(chatChangeActor(c), chatsheet::mutedColor(), 12, 400, inner);
        actor->setObjectName(QStringLiteral("changeActor"));
        rows->addWidget(actor);
        if (const auto detail = chatChangeDetail(c)) {
            QLabel* d = chatsheet::label(*detail, chatsheet::titleColor(), 12, 400, inner);
            d->setObjectName(QStringLiteral("changeDetail"));
            d->setWordWrap(true);
            rows->addWidget(d);
        }
    }
    // Called after the layout is in place, since Qt expects a scroll area's widget to have its
    // layout before it is set.
    list->setWidget(inner);
    v->addWidget(list);
}

// ---- Prompt ----

ChatPromptSheet::ChatPromptSheet(ChatPromptOptions options, QWidget* parent)
    : DialogContent(parent), options_(std::move(options)) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    QLabel* title = chatsheet::label(options_.title, chatsheet::titleColor(), 16, 600, this);
    title->setObjectName(QStringLiteral("promptTitle"));
    title->setWordWrap(true);
    v->addWidget(title);
    QLabel* body = chatsheet::label(options_.body, chatsheet::mutedColor(), 14, 400, this);
    body->setObjectName(QStringLiteral("promptBody"));
    body->setWordWrap(true);
    v->addWidget(body);
    // The hint decides whether the prompt asks for text. Without one, field_ and counter_ are not
    // created, and limitText() and confirm() test field_ for that.
    if (options_.hint) {
        field_ = new QPlainTextEdit(this);
        field_->setObjectName(QStringLiteral("promptField"));
        // Tab moves on to the buttons instead of typing a tab character, so the sheet can be used
        // from the keyboard.
        field_->setTabChangesFocus(true);
        field_->setPlaceholderText(*options_.hint);
        // Room for three lines of the current font plus 18 pixels: a line spacing of 17 gives 69.
        field_->setFixedHeight(3 * field_->fontMetrics().lineSpacing() + 18);
        connect(field_, &QPlainTextEdit::textChanged, this, &ChatPromptSheet::limitText);
        v->addWidget(field_);
        counter_ = chatsheet::label(QString(), chatsheet::mutedColor(), 11, 400, this);
        counter_->setObjectName(QStringLiteral("promptCounter"));
        counter_->setAlignment(Qt::AlignRight);
        v->addWidget(counter_);
    }
    v->addSpacing(6);
    confirm_ = new AppButton(options_.danger ? AppButton::Variant::Danger : AppButton::Variant::Filled, this);
    confirm_->setObjectName(QStringLiteral("confirmButton"));
    confirm_->setText(options_.confirmLabel);
    chatsheet::styleFilledButton(confirm_, options_.danger ? chatsheet::errorColor() : chatsheet::accentColor());
    connect(confirm_, &QPushButton::clicked, this, &ChatPromptSheet::confirm);
    v->addWidget(confirm_);
    secondary_ = new AppButton(AppButton::Variant::Outlined, this);
    secondary_->setObjectName(QStringLiteral("backButton"));
    secondary_->setFixedHeight(44);
    connect(secondary_, &QPushButton::clicked, this, &ChatPromptSheet::goBack);
    v->addWidget(secondary_);
    // Both calls need the widgets built above. The second fills the counter before anything is
    // typed, for example with 0/200 for a limit of 200.
    retranslate();
    limitText();
}

// Sets the one text that has a default of its own. The title, body and confirm label come finished
// from the options.
void ChatPromptSheet::retranslate() {
    secondary_->setText(options_.secondaryLabel.value_or(l10n::tr(u"Назад", u"Orqaga")));
}

// Runs on each change of the text and keeps it within maxLength, counted in UTF-16 units as
// QString does. With a limit of 5, pasting "abcdefg" leaves "abcde" and the counter reads 5/5.
void ChatPromptSheet::limitText() {
    if (!field_) return;
    // A negative limit is treated as 0, because left() with a negative length would return the
    // whole text.
    const int max = std::max(0, options_.maxLength);
    const QString text = field_->toPlainText();
    if (text.size() > max) {
        // setPlainText() emits textChanged, which would call this slot again from within itself.
        QSignalBlocker block(field_);
        field_->setPlainText(text.left(max));
        // setPlainText() puts the cursor at the start; moving it to the end lets the user go on
        // typing there.
        field_->moveCursor(QTextCursor::End);
    }
    // Reads the field again, as text still holds the length from before the cut.
    counter_->setText(QStringLiteral("%1/%2").arg(field_->toPlainText().size()).arg(max));
}

// Closes with the trimmed text, or with an empty string when the prompt has no field. Even the
// empty string is a valid QVariant, which is how showChatPrompt() tells a confirmation from going
// back.
void ChatPromptSheet::confirm() { closeDialog(field_ ? field_->toPlainText().trimmed() : QString()); }

// Passes no text, so the prompt ends without an answer.
void ChatPromptSheet::goBack() { closeDialog(); }

// ---- Showing ----

QCoro::Task<std::optional<MessageMenuAction>> showMessageMenu(QWidget* context, ChatMessage message, bool canWrite) {
    // The message is a parameter by value and so belongs to the coroutine; it can be moved into
    // the sheet whatever the caller does meanwhile.
    auto* sheet = new MessageMenuSheet(std::move(message), canWrite);
    const int width = chatSheetMenuWidth;
    auto showing = showChatSheet(context, sheet, width);
    const QVariant value = co_await std::move(showing);
    // A sheet closed without a choice leaves no action in the value. The caller gets nullopt and
    // has nothing to carry out.
    if (!value.isValid() || !value.canConvert<MessageMenuAction>()) co_return std::nullopt;
    co_return value.value<MessageMenuAction>();
}

QCoro::Task<void> showMessageInfo(QWidget* context, ChatMessageInfo info) {
    auto* sheet = new MessageInfoSheet(std::move(info));
    const int width = chatSheetDefaultWidth;
    auto showing = showChatSheet(context, sheet, width);
    // The closing value is ignored, since this sheet only displays; the task completes once it has
    // closed.
    co_await std::move(showing);
}

QCoro::Task<void> showMessageChanges(QWidget* context, QList<ChatChange> changes) {
    auto* sheet = new MessageChangesSheet(std::move(changes));
    const int width = chatSheetDefaultWidth;
    auto showing = showChatSheet(context, sheet, width);
    co_await std::move(showing);
}

QCoro::Task<std::optional<QString>> showChatPrompt(QWidget* context, ChatPromptOptions options) {
    auto* sheet = new ChatPromptSheet(std::move(options));
    const int width = chatSheetDefaultWidth;
    auto showing = showChatSheet(context, sheet, width);
    const QVariant value = co_await std::move(showing);
    // A confirmed but empty prompt returns an empty string, not nullopt. Callers have to test
    // whether there is a value, not whether the text is empty, to know if the user agreed.
    if (!value.isValid()) co_return std::nullopt;
    co_return value.toString();
}

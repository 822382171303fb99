/*
 * Builds the dialog that asks how an order was paid and takes an optional comment, and hands the
 * answer to an awaiting caller. The content widget keeps the chosen key in payment_, and each chip
 * click changes it and calls render() to bring the chips and the debt note into line. Submitting
 * closes the dialog with a QVariantMap, which showOrderFulfilDialog turns into an
 * OrderFulfilChoice; an invalid result becomes nullopt. The map keys "payment" and "comment" are
 * written in one place and read in the other, so they must change together.
 */
#include "features/suppliers/presentation/order_fulfil_dialog.h"

#include "features/suppliers/presentation/user_order_widgets.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The key is both the value returned to the caller and the tail of the chip's object name; the two
// texts are only labels.
struct FulfilPayment {
    const char16_t* key;
    const char16_t* ru;
    const char16_t* uz;
};
// Chips appear in this order. A new row gets its chip, label and click handling from the loops
// below, but the note depends on the literal key "nasiya".
constexpr FulfilPayment fulfilPayments[] = {{u"cash", u"Наличные", u"Naqd"},
                                            {u"card", u"Карта", u"Karta"},
                                            {u"terminal", u"Терминал", u"Terminal"},
                                            {u"bank_account", u"Банковский счёт", u"Bank hisob"},
                                            {u"nasiya", u"В долг", u"Nasiya"}};

class OrderFulfilContent : public DialogContent {
public:
    OrderFulfilContent() {
        setObjectName(u"orderFulfilDialog"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        title_ = plainLabel(u"dialogTitle"_s, this);
        column->addWidget(title_);
        head_ = plainLabel({}, this);
        QFont semi = head_->font();
        semi.setWeight(QFont::DemiBold);
        head_->setFont(semi);
        column->addWidget(head_);
        auto* chipBox = new QWidget(this);
        auto* chips = new FlowLayout(chipBox, 8, 8);
        chips->setContentsMargins(0, 0, 0, 0);
        for (const FulfilPayment& c : fulfilPayments) {
            auto* b = new AppButton(QString(), AppButton::Variant::Chip, chipBox);
            const QString key = QString::fromUtf16(c.key);
            b->setObjectName(u"payment_"_s + key);
            b->setCheckable(true);
            // The key is captured by value because the loop variable is gone by the time of a
            // click. A checkable button toggles itself first, so clicking the chosen chip would
            // uncheck it; render() checks it again.
            connect(b, &QPushButton::clicked, this, [this, key] {
                payment_ = key;
                render();
            });
            chips->addWidget(b);
            chips_.insert(key, b);
        }
        column->addWidget(chipBox);
        note_ = NoteBox::text(QString(), userOrderWaitingColor(), icons::info, this);
        note_->setObjectName(u"nasiyaNote"_s);
        column->addWidget(note_);
        comment_ = new QPlainTextEdit(this);
        comment_->setObjectName(u"fulfilComment"_s);
        // Tab moves on to the buttons instead of typing a tab character into the comment.
        comment_->setTabChangesFocus(true);
        const int lineH = comment_->fontMetrics().lineSpacing();
        // The field stays between two and three text lines high: with a line spacing of 20 that is
        // 56 to 76 pixels.
        comment_->setMinimumHeight(lineH * 2 + 16);
        comment_->setMaximumHeight(lineH * 3 + 16);
        // QPlainTextEdit has no length limit of its own, so longer text is cut after each change.
        // setPlainText emits textChanged again, and the nested call returns at the size check
        // because the text now fits.
        connect(comment_, &QPlainTextEdit::textChanged, this, [this] {
            const QString text = comment_->toPlainText();
            if (text.size() <= orderFulfilCommentLimit) return;
            QTextCursor cursor = comment_->textCursor();
            // Taken before setPlainText, which sends the cursor back to the start, and capped so
            // that it still lies inside the shortened text.
            const int position = std::min(cursor.position(), orderFulfilCommentLimit);
            comment_->setPlainText(text.left(orderFulfilCommentLimit));
            cursor = comment_->textCursor();
            cursor.setPosition(position);
            comment_->setTextCursor(cursor);
        });
        column->addWidget(comment_);
        const DialogActionRow actions = dialogActionRow(this, u"fulfilSubmit"_s);
        cancel_ = actions.cancel;
        submit_ = actions.primary;
        column->addLayout(actions.row);
        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(submit_, &QPushButton::clicked, this, [this] {
            QVariantMap result{{u"payment"_s, payment_}};
            const QString comment = comment_->toPlainText().trimmed();
            // A comment of nothing but spaces is left out of the map, so the caller sees no
            // comment and not an empty one.
            if (!comment.isEmpty()) result.insert(u"comment"_s, comment);
            closeDialog(result);
        });
        // Both calls come last because they dereference the widgets made above; retranslate()
        // fills in the texts that were left empty and render() checks the first chip.
        retranslate();
        render();
    }

protected:
    void retranslate() override {
        title_->setText(l10n::tr(u"Завершение заказа", u"Buyurtmani yakunlash"));
        head_->setText(l10n::tr(u"Способ оплаты", u"To'lov usuli"));
        // The lookup relies on the constructor having stored a chip under every key of the table;
        // a missing one would give a null pointer here.
        for (const FulfilPayment& c : fulfilPayments)
            chips_.value(QString::fromUtf16(c.key))->setText(l10n::tr(c.ru, c.uz));
        if (auto* label = qobject_cast<QLabel*>(note_->child()))
            label->setText(l10n::tr(u"При выборе «В долг» клиенту будет записан долг на сумму заказа",
                                    u"Nasiya tanlansa, mijozga buyurtma summasiga qarz yoziladi"));
        comment_->setPlaceholderText(l10n::tr(u"Комментарий (необязательно)", u"Izoh (ixtiyoriy)"));
        cancel_->setText(l10n::tr(u"Отмена", u"Bekor qilish"));
        submit_->setText(l10n::tr(u"Завершить", u"Yakunlash"));
    }

private:
    // Derives the whole visible state from payment_, so it can be called repeatedly; exactly the
    // chip whose key matches is checked.
    void render() {
        for (auto it = chips_.begin(); it != chips_.end(); ++it) it.value()->setChecked(it.key() == payment_);
        note_->setVisible(payment_ == u"nasiya"_s);
    }

    // Must be one of the table's keys, or the dialog would open with no chip checked.
    QString payment_ = u"cash"_s;
    QLabel* title_ = nullptr;
    QLabel* head_ = nullptr;
    QHash<QString, AppButton*> chips_;
    NoteBox* note_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* submit_ = nullptr;
};

}  // namespace

OverlayDialog* openOrderFulfilDialog(QWidget* context) {
    OverlayHost* host = OverlayHost::of(context);
    // Checked before the content is created, so nothing is allocated when there is no host to take
    // it.
    if (!host) return nullptr;
    return host->open(new OrderFulfilContent, {.width = 440 + 48, .maxWidth = 440 + 48});
}

QCoro::Task<std::optional<OrderFulfilChoice>> showOrderFulfilDialog(QWidget* context) {
    QPointer<OverlayDialog> dialog = openOrderFulfilDialog(context);
    if (!dialog) co_return std::nullopt;
    const QVariant result = co_await dialog->result();
    // Tells a dismissed dialog from a submitted one, whose map always holds a payment.
    if (!result.isValid()) co_return std::nullopt;
    const QVariantMap map = result.toMap();
    OrderFulfilChoice out{map.value(u"payment"_s).toString(), std::nullopt};
    if (map.contains(u"comment"_s)) out.comment = map.value(u"comment"_s).toString();
    co_return out;
}

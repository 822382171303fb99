/*
 * Builds the confirmation sheet from a ConfirmBlock and turns the way it is closed into an
 * optional result. The constructor creates only the parts the block asks for, so the summary box,
 * the reason field and its counter may stay null. Fixed wording is filled in by retranslate, while
 * the block's own texts are set once. Confirming closes with currentResult and going back closes
 * with no value, which showConfirmActionSheet awaits and tells apart.
 */
#include "features/shop_chat/presentation/widgets/confirm_action_sheet.h"

#include "features/shop_chat/presentation/widgets/chat_sheets.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/icon_widget.h"
#include "theme/icons.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace {

// One icon-and-text line; the icon sits level with the text's first line.
QWidget* confirmSheetBullet(char16_t glyph, const QColor& iconColour, const QString& text, QWidget* parent) {
    // The row is parented before it is laid out, and the icon and label take the row as parent, so
    // one owner removes them together.
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    auto* icon = new IconWidget(
        glyph, 16, [iconColour] { return iconColour; }, row);
    h->addWidget(icon, 0, Qt::AlignTop);
    QLabel* label = chatsheet::label(text, chatsheet::titleColor(), 12, 400, row);
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("bulletText"));
    h->addWidget(label, 1);
    return row;
}

}  // namespace

// Headings are created empty and get their text from retranslate at the end, which therefore has
// to run after the widgets it writes to exist. The closing limitReason call puts the first "0/200"
// on the counter.
ConfirmActionSheet::ConfirmActionSheet(ConfirmBlock block, QWidget* parent)
    : DialogContent(parent), block_(std::move(block)) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);

    title_ = chatsheet::label(block_.title, chatsheet::titleColor(), 16, 600, this);
    title_->setWordWrap(true);
    title_->setObjectName(QStringLiteral("confirmTitle"));
    v->addWidget(title_);

    if (!block_.summary.isEmpty()) {
        summary_ = new QFrame(this);
        summary_->setObjectName(QStringLiteral("confirmSummary"));
        summary_->setAttribute(Qt::WA_StyledBackground);
        // The selector names this one object, so the border and background are not repeated on the
        // labels inside the box.
        summary_->setStyleSheet(
            QStringLiteral("#confirmSummary { background: palette(window); border: 1px solid rgba(152, "
                           "162, 179, 110); border-radius: 10px; }"));
        auto* rows = new QVBoxLayout(summary_);
        rows->setContentsMargins(12, 8, 12, 8);
        rows->setSpacing(6);
        for (const QStringList& r : block_.summary) {
            auto* line = new QHBoxLayout;
            line->setSpacing(12);
            // value(0) and value(1) return an empty string for a missing entry, so a row with only
            // a key shows that key beside an empty value and does not read out of range.
            QLabel* key = chatsheet::label(r.value(0), chatsheet::mutedColor(), 12, 400, summary_);
            QLabel* value = chatsheet::label(r.value(1), chatsheet::titleColor(), 12, 500, summary_);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value->setWordWrap(true);
            line->addWidget(key, 0);
            line->addWidget(value, 1);
            rows->addLayout(line);
        }
        v->addWidget(summary_);
    }

    // One colour serves the confirm heading and its bullets, so a dangerous action is marked in
    // the error colour before the button is reached.
    const QColor mark = block_.danger ? chatsheet::errorColor() : chatsheet::green;
    confirmHeading_ = chatsheet::label(QString(), mark, 12, 600, this);
    confirmHeading_->setObjectName(QStringLiteral("confirmHeading"));
    v->addWidget(confirmHeading_);
    for (const QString& line : block_.onConfirm) v->addWidget(confirmSheetBullet(icons::checkCircle, mark, line, this));

    cancelHeading_ = chatsheet::label(QString(), chatsheet::mutedColor(), 12, 600, this);
    cancelHeading_->setObjectName(QStringLiteral("cancelHeading"));
    v->addWidget(cancelHeading_);
    v->addWidget(confirmSheetBullet(icons::removeCircle, chatsheet::mutedColor(), block_.onCancel, this));

    if (block_.requiresReason) {
        reason_ = new QPlainTextEdit(this);
        reason_->setObjectName(QStringLiteral("reasonField"));
        // Tab leaves the field instead of typing a tab character, which keeps the buttons
        // reachable by keyboard.
        reason_->setTabChangesFocus(true);
        const int line = reason_->fontMetrics().lineSpacing();
        // Room for two lines of text plus 18 pixels for the surroundings: a line spacing of 16
        // gives a height of 50.
        reason_->setFixedHeight(2 * line + 18);
        connect(reason_, &QPlainTextEdit::textChanged, this, &ConfirmActionSheet::limitReason);
        v->addWidget(reason_);
        counter_ = chatsheet::label(QString(), chatsheet::mutedColor(), 11, 400, this);
        counter_->setAlignment(Qt::AlignRight);
        counter_->setObjectName(QStringLiteral("reasonCounter"));
        v->addWidget(counter_);
    }

    v->addSpacing(4);
    confirm_ = new AppButton(block_.danger ? AppButton::Variant::Danger : AppButton::Variant::Filled, this);
    confirm_->setObjectName(QStringLiteral("confirmButton"));
    confirm_->setText(block_.confirmLabel);
    chatsheet::styleFilledButton(confirm_, block_.danger ? chatsheet::errorColor() : chatsheet::accentColor());
    connect(confirm_, &QPushButton::clicked, this, &ConfirmActionSheet::confirm);
    v->addWidget(confirm_);

    back_ = new AppButton(AppButton::Variant::Outlined, this);
    back_->setObjectName(QStringLiteral("backButton"));
    back_->setFixedHeight(44);
    connect(back_, &QPushButton::clicked, this, &ConfirmActionSheet::goBack);
    v->addWidget(back_);

    retranslate();
    limitReason();
}

// Also runs on a sheet without a reason field, hence the null check; the title, summary and
// bullets come from the block and are not touched here.
void ConfirmActionSheet::retranslate() {
    confirmHeading_->setText(l10n::tr(u"Если подтвердите:", u"Tasdiqlasangiz:"));
    cancelHeading_->setText(l10n::tr(u"Если вернётесь:", u"Bekor qilsangiz:"));
    back_->setText(l10n::tr(u"Назад", u"Orqaga"));
    if (reason_) reason_->setPlaceholderText(l10n::tr(u"Причина (необязательно)", u"Sabab (ixtiyoriy)"));
}

// Keeps the reason within reasonMaxLength and the counter in step with it. Length is counted in
// QString's UTF-16 units, spaces included: pasting 205 units leaves the first 200 and shows
// "200/200".
void ConfirmActionSheet::limitReason() {
    if (!reason_) return;
    const QString text = reason_->toPlainText();
    if (text.size() > reasonMaxLength) {
        // Replacing the text emits textChanged, which would call this method again from inside
        // itself; the blocker holds that back until the cursor is placed.
        QSignalBlocker block(reason_);
        reason_->setPlainText(text.left(reasonMaxLength));
        // setPlainText puts the cursor at the start, so without this the next typed character
        // would land before the text.
        reason_->moveCursor(QTextCursor::End);
    }
    counter_->setText(QStringLiteral("%1/%2").arg(reason_->toPlainText().size()).arg(reasonMaxLength));
}

ConfirmResult ConfirmActionSheet::currentResult() const {
    ConfirmResult result;
    if (reason_) {
        // Whitespace alone counts as no reason. The counter works on the raw text, so " ok " shows
        // 4 while the result holds "ok".
        const QString trimmed = reason_->toPlainText().trimmed();
        if (!trimmed.isEmpty()) result.reason = trimmed;
    }
    return result;
}

// A value is passed even when no reason was typed, because an empty ConfirmResult still means yes
// and must differ from closing with nothing.
void ConfirmActionSheet::confirm() { closeDialog(QVariant::fromValue(currentResult())); }

void ConfirmActionSheet::goBack() { closeDialog(); }

// The block is taken by value and moved into the sheet, so the caller's copy need not outlive the
// wait. context is used only before the first suspension and may be gone by the time the sheet
// closes.
QCoro::Task<std::optional<ConfirmResult>> showConfirmActionSheet(QWidget* context, ConfirmBlock block) {
    auto* sheet = new ConfirmActionSheet(std::move(block));
    const int width = chatSheetDefaultWidth;
    auto showing = showChatSheet(context, sheet, width);
    const QVariant value = co_await std::move(showing);
    // Only a variant that holds a ConfirmResult counts as consent; anything else is reported as no
    // confirmation.
    if (!value.canConvert<ConfirmResult>() || !value.isValid()) co_return std::nullopt;
    co_return value.value<ConfirmResult>();
}

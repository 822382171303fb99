/*
 * Shows two digit-only amount fields in an overlay dialog and hands the choice back to an awaiting
 * coroutine. The dialog content and the coroutine share one heap slot: a button, or Enter in the
 * second field, fills the slot and then closes the dialog with a valid answer. The coroutine looks
 * at the slot only after that answer arrives, and a dismissal yields an invalid answer, so the
 * slot is never read then.
 */
#include "features/statistics/presentation/stats_range_dialog.h"

#include "features/statistics/presentation/stats_list_parts.h"
#include "features/statistics/statistics_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/text_field.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace stats {

namespace {

// Drops what is not a digit as it is typed or pasted, keeping the cursor where it was.
void statsKeepDigits(QLineEdit* edit) {
    // textEdited fires for user edits only, so the setText below does not call this lambda again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString kept = digitsOnly(text);
        if (kept == text) return;
        const int cursor = edit->cursorPosition();
        // The new cursor position is the number of digits left of the old one: with "12a3" and the
        // cursor after the "a", two digits remain before it. It is worked out before setText,
        // which moves the cursor to the end.
        const int dropped = int(digitsOnly(QStringView(text).left(cursor)).size());
        edit->setText(kept);
        edit->setCursorPosition(dropped);
    });
}

class StatsRangeDialog final : public DialogContent {
public:
    StatsRangeDialog(const StatsDebtorsQuery& current, std::shared_ptr<std::optional<StatsRange>> picked)
        : picked_(std::move(picked)) {
        setObjectName(u"statsRangeDialog"_s);
        setFixedWidth(420);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        title_ = plainLabel(u"dialogTitle"_s, this);
        column->addWidget(title_);
        auto* fields = new QHBoxLayout;
        fields->setSpacing(12);
        from_ = new TextField(this);
        from_->setObjectName(u"statsRangeFrom"_s);
        to_ = new TextField(this);
        to_->setObjectName(u"statsRangeTo"_s);
        from_->edit()->setObjectName(u"statsRangeFromEdit"_s);
        to_->edit()->setObjectName(u"statsRangeToEdit"_s);
        from_->edit()->setText(current.fromAmount.value_or(QString()));
        to_->edit()->setText(current.toAmount.value_or(QString()));
        for (TextField* f : {from_, to_}) {
            statsKeepDigits(f->edit());
            fields->addWidget(f, 1);
        }
        column->addLayout(fields);
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        clear_ = new AppButton(AppButton::Variant::Text, this);
        clear_->setObjectName(u"statsRangeClear"_s);
        apply_ = new AppButton(AppButton::Variant::Filled, this);
        apply_->setObjectName(u"statsRangeApply"_s);
        actions->addWidget(clear_);
        actions->addWidget(apply_);
        column->addLayout(actions);
        connect(clear_, &QPushButton::clicked, this, [this] { finish(false); });
        connect(apply_, &QPushButton::clicked, this, [this] { finish(true); });
        connect(to_->edit(), &QLineEdit::returnPressed, this, [this] { finish(true); });
        // The labels and buttons have no text until this call, and it touches all five, so it must
        // come after they are created.
        retranslate();
    }

    QLineEdit* fromEdit() const { return from_->edit(); }

protected:
    void retranslate() override {
        title_->setText(StatsListText::rangeTitle());
        from_->setLabel(StatsListText::rangeFrom());
        to_->setLabel(StatsListText::rangeTo());
        clear_->setText(StatsListText::clear());
        apply_->setText(StatsListText::apply());
    }

private:
    // The texts are read as the dialog closes: the content goes with the dialog.
    void finish(bool applied) {
        // A second click or Enter after closing must not overwrite the result already given.
        if (hasClosed()) return;
        *picked_ = StatsRange{rangeAmountAfter(applied, from_->text()), rangeAmountAfter(applied, to_->text())};
        // Closing comes last because it releases the waiting coroutine, which reads the slot next.
        closeDialog(true);
    }

    // Shared with pickStatsRange, so the result outlives this widget.
    std::shared_ptr<std::optional<StatsRange>> picked_;
    QLabel* title_ = nullptr;
    TextField* from_ = nullptr;
    TextField* to_ = nullptr;
    AppButton* clear_ = nullptr;
    AppButton* apply_ = nullptr;
};

}  // namespace

// The query is taken by value so that it lives in the coroutine's own frame across the suspension.
QCoro::Task<std::optional<StatsRange>> pickStatsRange(QWidget* context, StatsDebtorsQuery current) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    auto picked = std::make_shared<std::optional<StatsRange>>();
    auto* content = new StatsRangeDialog(current, picked);
    OverlayDialog* dialog = host->open(content, {.dismissible = true, .initialFocus = content->fromEdit()});
    const QVariant answer = co_await dialog->result();
    // An empty return means "leave the range alone"; a returned range whose two ends are empty
    // means "remove the limits".
    if (!answer.isValid()) co_return std::nullopt;
    co_return *picked;
}

}  // namespace stats

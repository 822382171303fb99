/*
 * Shows a row for each kept write of a family and lets the user check it or drop it. A change in
 * the container's provider calls reload, which takes the new list and has rebuild make the rows
 * anew. The two coroutines, checkEntry and dropEntry, never edit writes_ themselves: they call
 * forgetUnsettledWrite and let the change come back through the listener. Both can outlive the
 * band while they wait, so they look whether it still exists before touching it again.
 */
#include "shared/widgets/unsettled_writes_band.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "shared/format/date_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QString bandTitle(int count) {
    return l10n::uzRu(u"Tasdiqlanmagan yozuvlar (server javobi kelmagan): ",
                      u"Неподтверждённые записи (ответ сервера не пришёл): ") +
           QString::number(count);
}
QString checkText() { return l10n::uzRu(u"Tekshirish", u"Проверить"); }
QString dropText() { return l10n::uzRu(u"Olib tashlash", u"Убрать"); }
QString dropTitle() { return l10n::uzRu(u"Yozuvni ro'yxatdan olib tashlaysizmi?", u"Убрать запись из списка?"); }
QString dropBody() {
    return l10n::uzRu(u"U serverda saqlangan bo'lishi mumkin. Qayta yuborishdan oldin tarixni tekshiring.",
                      u"Она могла сохраниться на сервере. Прежде чем отправить её снова, проверьте историю.");
}
}  // namespace

UnsettledWritesBand::UnsettledWritesBand(ProviderContainer& container, QString family, Check check, QWidget* parent)
    : WarningBand(parent), container_(container), family_(std::move(family)), check_(std::move(check)) {
    setObjectName(u"unsettledWrites"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 10, 10);
    column->setSpacing(6);
    title_ = plainLabel(u"strong"_s, this, true);
    column->addWidget(title_);
    rows_ = new QVBoxLayout();
    rows_->setSpacing(4);
    column->addLayout(rows_);
    kept_ = container_.listen(keptWritesProvider(family_), [this] { reload(); });
    reload();
}

void UnsettledWritesBand::reload() {
    writes_ = container_.read(keptWritesProvider(family_));
    rebuild();
}

void UnsettledWritesBand::changeEvent(QEvent* event) {
    WarningBand::changeEvent(event);
    // The texts are fixed when the rows are made, so a new language needs new rows; the entries
    // themselves need no new read.
    if (event->type() == QEvent::LanguageChange) rebuild();
}

// A handful of entries at most: a row of widgets each.
void UnsettledWritesBand::rebuild() {
    // Later: the pressed button may be one of them.
    for (QWidget* row : std::as_const(rowWidgets_)) {
        // Deletion waits for the event loop, so the old row is hidden now and does not stand
        // beside its replacement.
        row->hide();
        row->deleteLater();
    }
    // These lists must not keep pointers to rows about to be deleted. They are refilled together
    // below, so an index means the same entry in each of them and in writes_.
    rowWidgets_.clear();
    labels_.clear();
    checks_.clear();
    drops_.clear();
    setVisible(!writes_.isEmpty());
    title_->setText(bandTitle(int(writes_.size())));
    for (const UnsettledWrite& write : std::as_const(writes_)) {
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        QStringList parts{write.title};
        if (write.at.isValid()) parts << format::formatDateTime(write.at);
        QLabel* label = plainLabel(u"body"_s, row, true);
        label->setWordWrap(true);
        label->setText(parts.join(u" · "_s));
        line->addWidget(label, 1);
        // busy_ outlives the rows, so an entry under check keeps its buttons disabled when a
        // change elsewhere remakes them.
        const bool busy = busy_.contains(write.id);
        auto* checkButton = new AppButton(checkText(), AppButton::Variant::Outlined, row);
        checkButton->setObjectName(u"unsettledCheck"_s);
        checkButton->setBusy(busy);
        checkButton->setEnabled(!busy);
        line->addWidget(checkButton);
        auto* dropButton = new AppButton(dropText(), AppButton::Variant::Text, row);
        dropButton->setObjectName(u"unsettledDrop"_s);
        dropButton->setEnabled(!busy);
        line->addWidget(dropButton);
        // The coroutine takes the write by value and so has its own copy; this lambda goes away
        // with its button, which a rebuild deletes while the check still runs.
        connect(checkButton, &QPushButton::clicked, this, [this, write] { spawn(checkEntry(write), this); });
        connect(dropButton, &QPushButton::clicked, this, [this, write] { spawn(dropEntry(write), this); });
        rows_->addWidget(row);
        rowWidgets_ << row;
        labels_ << label;
        checks_ << checkButton;
        drops_ << dropButton;
    }
}

QCoro::Task<> UnsettledWritesBand::checkEntry(UnsettledWrite write) {
    // A second start for the same id ends here, before the service is asked again.
    if (busy_.contains(write.id)) co_return;
    QPointer<UnsettledWritesBand> self(this);
    busy_.insert(write.id);
    rebuild();
    auto checking = check_(write);
    const WriteState state = co_await std::move(checking);
    // The band may have been deleted during the wait; from then on no member may be touched.
    if (!self) co_return;
    // The id must go before the rows are next remade, or the entry would come out still disabled.
    busy_.remove(write.id);
    // Both states are a final answer, so the entry is forgotten either way, and the listener's
    // reload takes its row off without a rebuild here.
    if (state == WriteState::found || state == WriteState::notMade) {
        forgetUnsettledWrite(container_, write);
        showSuccess(this, settledWriteMessage(state));
        emit settled(state);
        co_return;
    }
    // Still unknown: the entry stays, and its buttons are enabled again for another try.
    rebuild();
    showError(this, settledWriteMessage(WriteState::unsettled));
}

QCoro::Task<> UnsettledWritesBand::dropEntry(UnsettledWrite write) {
    QPointer<UnsettledWritesBand> self(this);
    auto asking = confirm(this, dropTitle(), dropBody(), dropText(), true);
    const bool confirmed = co_await std::move(asking);
    // Dropping sends nothing to the service; it just forgets the entry kept here.
    if (!self || !confirmed) co_return;
    forgetUnsettledWrite(container_, write);
}

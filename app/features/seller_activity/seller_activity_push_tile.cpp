/*
 * Shows one switch in a card and saves its setting through the repository. A flip passes from the
 * row's callback into the toggle coroutine, which updates the fields, redraws and then waits for
 * the answer. The row is drawn from value_ and busy_ alone, so a change to either must be followed
 * by render().
 */
#include "features/seller_activity/seller_activity_push_tile.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/seller_activity/seller_activity_controller.h"
#include "features/seller_activity/seller_activity_texts.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/switch_toggle.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace seller_activity {

namespace {
constexpr char16_t badgeGlyph = 0xe7f7;  // notifications_active
}

SellerActivityPushTile::SellerActivityPushTile(ProviderContainer& container, bool initialValue, QWidget* parent)
    : QWidget(parent), container_(container), initialValue_(initialValue), value_(initialValue) {
    setObjectName(u"sellerActivityPushTile"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* card = new CardFrame(this);
    row_ = new SwitchRow(
        texts::pageTitle(), texts::pushSubtitle(), value_, [this](bool next) { spawn(toggle(next), this); }, badgeGlyph,
        nullptr, card);
    row_->setObjectName(u"sellerActivityPushRow"_s);
    // The row's icon is found as the label whose text is the glyph itself, so the lookup must use
    // the same character that was passed to the row.
    for (QLabel* label : row_->findChildren<QLabel*>())
        if (label->text() == QString(QChar(badgeGlyph))) setTone(label, u"primary"_s);
    card->body()->addWidget(row_);
    column->addWidget(card);
    render();
}

void SellerActivityPushTile::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void SellerActivityPushTile::retranslate() {
    row_->setTitle(texts::pageTitle());
    row_->setSubtitle(texts::pushSubtitle());
}

void SellerActivityPushTile::setInitialValue(bool value) {
    // The comparison is with the last value given from outside, not the one shown: after a user's
    // flip from false to true, passing false again changes nothing.
    if (value == initialValue_) return;
    initialValue_ = value;
    // A value that arrives during a save is recorded but not applied when the save ends.
    if (busy_) return;
    value_ = value;
    render();
}

QCoro::Task<void> SellerActivityPushTile::toggle(bool value) {
    if (busy_) co_return;
    const bool old = value_;
    value_ = value;
    busy_ = true;
    render();
    // The tile can be destroyed during the wait, so no member may be touched after it until this
    // pointer is checked.
    QPointer<SellerActivityPushTile> self(this);
    SellerActivityRepository& repository = container_.read(sellerActivityRepositoryProvider);
    QCoro::Task<SellerActivityResult<bool>> saving = repository.setPushEnabled(value);
    const SellerActivityResult<bool> result = co_await std::move(saving);
    if (!self) co_return;
    busy_ = false;
    // Only success or failure counts here; the bool inside the result is not used.
    if (!result.isSuccess()) {
        value_ = old;
        showError(this, texts::somethingWentWrong());
    }
    render();
}

void SellerActivityPushTile::render() {
    row_->setValue(value_);
    // The switch keeps showing the value being saved; taps meanwhile are ignored.
    row_->toggle()->setEnabled(!busy_);
}

}  // namespace seller_activity

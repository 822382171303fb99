/*
 * Builds the card for one confirmation and runs its detail dialog when the card is tapped. The
 * constructor lays out the widgets without text for sender and date, and retranslate() fills those
 * in, both at the end of construction and on each language change. A tap goes from
 * CardFrame::clicked to open(), which starts a coroutine that waits for the dialog and then calls
 * onChanged_. The card may be deleted while that coroutine waits, so the coroutine reaches it
 * through a QPointer.
 */
#include "features/transaction_confirmation/presentation/confirmation_item_card.h"

#include "core/state/spawn.h"
#include "features/suppliers/suppliers_feature.h"
#include "features/transaction_confirmation/presentation/confirmation_detail_dialog.h"
#include "features/transaction_confirmation/presentation/confirmation_widgets.h"
#include "features/transaction_confirmation/transaction_confirmation_feature.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/supplier_widgets.h"
#include "theme/fonts.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>

using namespace Qt::StringLiterals;

ConfirmationItemCard::ConfirmationItemCard(ProviderContainer& container, TransactionConfirmation confirmation,
                                           bool showStatus, std::function<void()> onChanged, QWidget* parent)
    : CardFrame(parent),
      container_(container),
      confirmation_(std::move(confirmation)),
      onChanged_(std::move(onChanged)) {
    setObjectName(u"confirmationItemCard"_s);
    setClickable(confirmation_.id.has_value());
    // Refers to the member, because the parameter has already been moved from by the time the body
    // runs.
    const TransactionConfirmation& c = confirmation_;
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    sender_ = elidedLabel({}, this);
    sender_->setObjectName(u"confirmationSender"_s);
    sender_->setFont(theme::uiFont(16, QFont::Bold));
    top->addWidget(sender_, 1);
    if (showStatus) {
        pill_ = new ConfirmationStatusPill(c.status, c.rejectionReason, this);
        top->addWidget(pill_, 0, Qt::AlignVCenter);
    }
    date_ = plainLabel(u"hint"_s, this);
    date_->setObjectName(u"confirmationDate"_s);
    date_->setFont(theme::uiFont(12));
    top->addWidget(date_, 0, Qt::AlignVCenter);
    body()->addLayout(top);
    // A sale gets the description handed to its own card, so description_ stays null on this path,
    // and descriptionLabel() returns null too. It is also null when the confirmation has no
    // description or an empty one.
    if (c.saleSummary) {
        auto* sale = makeSupplierSaleCard(*c.saleSummary, c.description, false, this);
        body()->addWidget(sale);
    } else {
        body()->addWidget(new ConfirmationAmountBlock(c, false, this));
        if (c.description && !c.description->isEmpty()) {
            description_ = new ClampedLabel(3, this);
            description_->setObjectName(u"confirmationDescription"_s);
            description_->setProperty("role", u"hint"_s);
            description_->setText(*c.description);
            body()->addWidget(description_);
        }
    }
    body()->addStretch(1);
    connect(this, &CardFrame::clicked, this, [this] { open(); });
    retranslate();
}

void ConfirmationItemCard::open() {
    if (!confirmation_.id || opening_) return;
    // Set before the coroutine starts, so that a second click arriving while the dialog is up
    // returns at the check above.
    opening_ = true;
    QPointer<ConfirmationItemCard> self(this);
    // The lambda captures nothing on purpose: its closure dies when open() returns, while the
    // coroutine goes on. What it needs comes in as parameters, which are copied into the
    // coroutine's own frame.
    auto run = [](QPointer<ConfirmationItemCard> card, ProviderContainer* container,
                  TransactionConfirmation c) -> QCoro::Task<void> {
        (void)co_await showConfirmationDetailDialog(card, *container, std::move(c));
        // The card can have been destroyed while the dialog was open. The QPointer is then null,
        // and neither opening_ nor onChanged_ may be touched.
        if (!card) co_return;
        card->opening_ = false;
        // A copy: the owner may rebuild its cards, this one among them, from onChanged.
        const std::function<void()> changed = card->onChanged_;
        if (changed) changed();
    };
    spawn(run(self, &container_, confirmation_), this);
}

void ConfirmationItemCard::retranslate() {
    const TransactionConfirmation& c = confirmation_;
    // A missing name and an empty one both show as a dash.
    sender_->setText(c.shopName && !c.shopName->isEmpty() ? *c.shopName : u"—"_s);
    date_->setText(formatDateText(c.createdAt));
}

void ConfirmationItemCard::changeEvent(QEvent* event) {
    CardFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

QWidget* makeConfirmationItemCard(ProviderContainer& container, TransactionConfirmation confirmation, bool showStatus,
                                  std::function<void()> onChanged, QWidget* parent) {
    return new ConfirmationItemCard(container, std::move(confirmation), showStatus, std::move(onChanged), parent);
}

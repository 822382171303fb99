/*
 * Lays out one confirmation as a card and fills its labels. The constructor builds the layout
 * once, then retranslate writes the texts from the stored confirmation; changeEvent calls it again
 * on a language change, so no widget has to be rebuilt.
 */
#include "features/transaction_confirmation/confirmation_item_card.h"

#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/labels.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

ConfirmationItemCard::ConfirmationItemCard(TransactionConfirmation confirmation, bool showStatus,
                                           std::function<void()> onChanged, QWidget* parent)
    : CardFrame(parent), confirmation_(std::move(confirmation)), onChanged_(std::move(onChanged)) {
    setObjectName(u"confirmationItemCard"_s);
    setClickable(confirmation_.id.has_value());
    auto* top = new QHBoxLayout;
    sender_ = plainLabel(u"strong"_s, this);
    date_ = plainLabel(u"caption"_s, this);
    top->addWidget(sender_, 1);
    top->addWidget(date_);
    body()->addLayout(top);
    amount_ = plainLabel(u"emphasis"_s, this);
    body()->addWidget(amount_);
    description_ = plainLabel(u"secondary"_s, this, true);
    body()->addWidget(description_);
    status_ = plainLabel(u"caption"_s, this);
    // Decided once here; retranslate changes only the status text, so the choice survives a
    // language change.
    status_->setVisible(showStatus);
    body()->addWidget(status_);
    // Has to come last, as it writes to all five labels and their pointers are set only above.
    retranslate();
}

void ConfirmationItemCard::retranslate() {
    const TransactionConfirmation& c = confirmation_;
    sender_->setText(c.shopName.value_or(format::missingValue()));
    const QDateTime at = QDateTime::fromString(c.createdAt.value_or(QString()), Qt::ISODate);
    // A date that does not parse as ISO is shown as it was sent, and a missing one leaves the
    // label empty.
    date_->setText(at.isValid() ? format::formatDateTime(at) : c.createdAt.value_or(QString()));
    const QString kind = c.type == u"repayment"_s ? l10n::tr(u"Расход", u"Chiqim") : l10n::tr(u"Приход", u"Kirim");
    amount_->setText(kind + u": "_s + format::formatMoney(c.amount.value_or(0), c.currencyCode.value_or(QString())));
    description_->setText(c.description.value_or(QString()));
    // Hidden when empty so that the layout keeps no blank line for it.
    description_->setVisible(!description_->text().isEmpty());
    status_->setText(c.status.value_or(QString()));
}

void ConfirmationItemCard::changeEvent(QEvent* event) {
    CardFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

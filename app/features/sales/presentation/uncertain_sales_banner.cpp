/*
 * Shows the provider's uncertain sales as rows, and throws all rows away to build them anew
 * whenever the list, the language or the set of running checks changes. Clicks start the
 * coroutines check() and forget(), which work on their own copy of the sale. The first keeps its
 * progress in busy_, which outlives the rows, and tells the user the result; the second asks for
 * confirmation before it drops the entry. Changes to the list itself come back through the
 * provider's listener.
 */
#include "features/sales/presentation/uncertain_sales_banner.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/sales/sales_controller.h"
#include "features/sales/sales_texts.h"
#include "shared/format/date_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace sales {

UncertainSalesBanner::UncertainSalesBanner(ProviderContainer& container, QWidget* parent)
    : SaleWarningBand(parent), container_(container) {
    setObjectName(u"posUncertainSales"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 10, 10);
    column->setSpacing(6);
    title_ = plainLabel(u"strong"_s, this, true);
    column->addWidget(title_);
    rows_ = new QVBoxLayout();
    rows_->setSpacing(4);
    column->addLayout(rows_);
    subs_ += container_.listen(uncertainSalesProvider, [this] { rebuild(); });
    rebuild();
}

void UncertainSalesBanner::changeEvent(QEvent* event) {
    SaleWarningBand::changeEvent(event);
    // The texts are fetched while the rows are built, so a new language needs new rows.
    if (event->type() == QEvent::LanguageChange) rebuild();
}

// A handful of entries at most: a row of widgets each.
void UncertainSalesBanner::rebuild() {
    sales_ = container_.read(uncertainSalesProvider);
    // Later: the pressed button may be one of them.
    for (QWidget* row : std::as_const(rowWidgets_)) {
        // Deletion waits for the event loop; without hiding, the old rows would still show beside
        // the new ones.
        row->hide();
        row->deleteLater();
    }
    // Emptied together with the rows, so that the accessors do not hand out widgets awaiting
    // deletion.
    rowWidgets_.clear();
    labels_.clear();
    checks_.clear();
    forgets_.clear();
    setVisible(!sales_.isEmpty());
    title_->setText(sales_texts::uncertainLeft(int(sales_.size())));
    for (const UncertainSale& sale : std::as_const(sales_)) {
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        // A sale with clientId 42 and no name shows as "#42"; one with neither shows as the
        // walk-in client.
        const QString client = sale.clientName.value_or(sale.clientId ? u"#"_s + QString::number(*sale.clientId)
                                                                      : sales_texts::walkInClient());
        QStringList parts{client};
        if (!sale.totalText.isEmpty()) parts << sale.totalText;
        if (sale.at.isValid()) parts << format::formatDateTime(sale.at);
        QLabel* label = plainLabel(u"body"_s, row, true);
        label->setText(parts.join(u" · "_s));
        line->addWidget(label, 1);
        auto* checkButton = new AppButton(sales_texts::uncertainCheck(), AppButton::Variant::Outlined, row);
        checkButton->setObjectName(u"posUncertainCheck"_s);
        // Read from busy_ and not from the old button, so a rebuild in the middle of a check keeps
        // the new buttons disabled.
        const bool busy = sale.sheetCopy && busy_.contains(*sale.sheetCopy);
        checkButton->setBusy(busy);
        checkButton->setEnabled(!busy);
        line->addWidget(checkButton);
        auto* forgetButton = new AppButton(sales_texts::uncertainForget(), AppButton::Variant::Text, row);
        forgetButton->setObjectName(u"posUncertainForget"_s);
        forgetButton->setEnabled(!busy);
        line->addWidget(forgetButton);
        // The sale is captured by value: check() rebuilds at once, which replaces sales_ and would
        // leave a reference dangling.
        connect(checkButton, &QPushButton::clicked, this, [this, sale] { spawn(check(sale), this); });
        connect(forgetButton, &QPushButton::clicked, this, [this, sale] { spawn(forget(sale), this); });
        rows_->addWidget(row);
        rowWidgets_ << row;
        labels_ << label;
        checks_ << checkButton;
        forgets_ << forgetButton;
    }
}

QCoro::Task<> UncertainSalesBanner::check(UncertainSale sale) {
    // busy_ is keyed by sheet copy, so a sale without one ends here, as does a second check of the
    // same copy.
    if (!sale.sheetCopy || busy_.contains(*sale.sheetCopy)) co_return;
    QPointer<UncertainSalesBanner> self(this);
    busy_.insert(*sale.sheetCopy);
    rebuild();
    auto checking = checkUncertainSale(container_, sale);
    const UncertainCheck checked = co_await std::move(checking);
    // The banner may be destroyed while the answer is out; its members must not be touched before
    // this test.
    if (!self) co_return;
    // Taken out before the rebuild, so a sale that is still listed gets enabled buttons again.
    busy_.remove(*sale.sheetCopy);
    rebuild();
    switch (checked.result) {
    case UncertainCheckResult::recorded:
        showSuccess(this, sales_texts::uncertainRecorded(u"#"_s + QString::number(checked.debtId.value_or(0))));
        break;
    case UncertainCheckResult::notRecorded: showSuccess(this, sales_texts::uncertainNotRecorded()); break;
    case UncertainCheckResult::unknown: showError(this, sales_texts::uncertainNotFound()); break;
    case UncertainCheckResult::failed:
        showError(this, localizedMessage(checked.failure.value_or(ApiFailure::unknownFailure())));
        break;
    }
}

QCoro::Task<> UncertainSalesBanner::forget(UncertainSale sale) {
    QPointer<UncertainSalesBanner> self(this);
    auto asking = confirm(this, sales_texts::uncertainForgetTitle(), sales_texts::uncertainForgetBody(),
                          sales_texts::uncertainForget(), true);
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed) co_return;
    // No rebuild is called for here: the provider's listener removes the row.
    forgetUncertainSaleEntry(container_, sale);
}

}  // namespace sales

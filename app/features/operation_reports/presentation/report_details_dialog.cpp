/*
 * Shows one report document in a dialog: its date, a cancelled mark if it has one, its items and
 * the total. The constructor builds the lasting frame once, then retranslate() works out the lines
 * from the stored row and rebuilds the body from them. The same lines are what lines() returns.
 * showReportDetails() hands the dialog to the overlay host found from the calling widget.
 */
#include "features/operation_reports/presentation/report_details_dialog.h"

#include "core/network/parse_date.h"
#include "features/operation_reports/operation_reports_texts.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/overlay_host.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace opreports {

ReportDetailsDialog::ReportDetailsDialog(OperationReportRow row, QString currencyCode, QWidget* parent)
    : DialogContent(parent), row_(std::move(row)), currencyCode_(std::move(currencyCode)) {
    setObjectName(u"reportDetails"_s);
    setFixedWidth(contentWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    title_ = plainLabel(u"dialogTitle"_s, this, true);
    title_->setTextFormat(Qt::PlainText);
    column->addWidget(title_);
    body_ = new QWidget(this);
    column->addWidget(body_);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    close_ = new AppButton(AppButton::Variant::Text, this);
    close_->setObjectName(u"reportDetailsClose"_s);
    connect(close_, &QPushButton::clicked, this, [this] { closeDialog(); });
    actions->addWidget(close_);
    column->addLayout(actions);
    // Comes last because it writes to the title, body and close button made above.
    retranslate();
}

QList<std::pair<QString, QString>> ReportDetailsDialog::lines() const { return lines_; }

void ReportDetailsDialog::retranslate() {
    title_->setText(row_.title);
    lines_.clear();
    const std::optional<QDateTime> when = parseDate(QStringView(row_.date));
    // A date that cannot be parsed is shown as it came.
    lines_ << std::pair{operation_reports_texts::date(), when ? format::formatDateTime(*when) : row_.date};
    if (row_.cancelled()) lines_ << std::pair{operation_reports_texts::status(), operation_reports_texts::cancelled()};
    for (const OperationReportItem& item : row_.items) {
        QString value = format::formatMoney(item.baseQuantity) + u' ' + operation_reports_texts::unit();
        // An item without an amount shows its quantity alone. Item amounts carry no currency code;
        // the total does.
        if (item.amount) value += u" \u00b7 "_s + format::formatMoney(*item.amount);
        lines_ << std::pair{item.name.isEmpty() ? u"\u2014"_s : item.name, value};
    }
    const QString total = format::formatMoney(row_.quantity) + u' ' + operation_reports_texts::unit() + u" \u00b7 "_s +
                          format::formatMoney(row_.amount, currencyCode_);

    // A widget takes a new layout only once the old one is gone, and deleting a layout leaves its
    // labels behind, so both are cleared. Only direct children are deleted, as they take their own
    // children with them. On the first run there is nothing to delete.
    delete body_->layout();
    qDeleteAll(body_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    auto* grid = new QGridLayout(body_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    int r = 0;
    for (const auto& [label, value] : lines_) {
        QLabel* l = plainLabel(u"secondary"_s, body_, true);
        l->setTextFormat(Qt::PlainText);
        l->setText(label);
        QLabel* v = plainLabel(u"body"_s, body_, true);
        v->setTextFormat(Qt::PlainText);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->setText(value);
        grid->addWidget(l, r, 0);
        grid->addWidget(v, r, 1);
        ++r;
    }
    // With three lines in rows 0 to 2, the divider takes row 3 and the total row 4, both across
    // two columns.
    grid->addWidget(dividerLine(body_), r++, 0, 1, 2);
    QLabel* totalLabel = plainLabel(u"emphasis"_s, body_, true);
    totalLabel->setObjectName(u"reportDetailsTotal"_s);
    totalLabel->setText(total);
    grid->addWidget(totalLabel, r, 0, 1, 2);
    // Added after the grid is filled, so lines() ends with the total but it is not drawn twice.
    lines_ << std::pair{QString(), total};
    close_->setText(operation_reports_texts::close());
}

void showReportDetails(QWidget* context, const OperationReportRow& row, const QString& currencyCode) {
    OverlayHost* host = OverlayHost::of(context);
    // Leaves before the dialog is created, so nothing is left without an owner.
    if (!host) return;
    auto* content = new ReportDetailsDialog(row, currencyCode);
    DialogOptions options;
    // Padding counts on both sides: content of 400 with padding 20 would need 440.
    options.width = ReportDetailsDialog::contentWidth + 2 * options.padding;
    options.maxWidth = options.width;
    host->open(content, options);
}

}  // namespace opreports

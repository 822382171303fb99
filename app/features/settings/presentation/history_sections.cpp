/*
 * Shows the referral balance's movements as a table, with the total and a refresh button in the
 * header. A provider holds the data: refresh and retry only invalidate it, and its listener calls
 * showHistory, which reads the value and fills the total and the row model. balanceEntryRow turns
 * one entry into four cells. A language change goes through retranslate, which ends in showHistory
 * because the rows contain translated text.
 */
#include "features/settings/presentation/history_sections.h"

#include "core/state/container.h"
#include "features/settings/presentation/referral_rows.h"
#include "features/settings/presentation/section_scaffold.h"
#include "features/settings/presentation/settings_common.h"
#include "features/settings/settings_controller.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace settings {

namespace {
// Width shares of time, type, description and amount, used by both the header and the row delegate
// so that the columns line up. Of 13 shares the description gets 5. A new column needs a share
// here, a header label and a cell in balanceEntryRow.
const QList<int> hsBalanceFlexes{3, 2, 5, 3};
}

// The cells must stay in the order of the header labels: time, type, description, amount.
CellRow balanceEntryRow(const BalanceEntry& entry) {
    // The sign follows the bonus test; the number is the amount's absolute value.
    const bool bonus = entry.isBonus();
    // One tone for the pill and the amount, so the two cannot disagree.
    const QColor tone = bonus ? AppColors::positive() : AppColors::errorColor();
    RowCell time;
    time.text = format::formatDateTime(entry.createdAt);
    time.muted = true;
    RowCell kind;
    kind.pill = true;
    kind.text = bonus ? l10n::tr(u"Бонус", u"Bonus") : l10n::tr(u"Затраты", u"Harajat");
    kind.color = tone;
    RowCell description;
    // The dash stands only for an absent description; one that is present but empty stays empty.
    description.text = entry.description ? *entry.description : u"—"_s;
    description.maxLines = 2;
    RowCell amount;
    // abs() keeps a negative value from getting a second minus: a charge of -15000 is a "-"
    // followed by the formatted 15000.
    amount.text = (bonus ? u"+"_s : u"-"_s) + format::formatMoney(std::abs(entry.value()), u"UZS");
    amount.color = tone;
    amount.weight = QFont::DemiBold;
    amount.align = Qt::AlignRight;
    return CellRow{{time, kind, description, amount}};
}

BalanceHistorySection::BalanceHistorySection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"section_referral-history"_s);
    auto* card = new CardFrame;
    card->setObjectName(u"balanceHistoryCard"_s);
    card->setPadding(0);
    card->body()->setSpacing(0);
    // Four empty labels fix the number of columns; retranslate fills them in.
    header_ = makeTableHeaderRow({QString(), QString(), QString(), QString()}, hsBalanceFlexes, {3}, card);
    card->body()->addWidget(header_);
    card->body()->addWidget(tableDivider(card));
    // The callback is the reload for this body: invalidating the provider has the history loaded
    // anew.
    body_ = new AsyncStack([this] { container_.invalidate(balanceHistoryProvider); }, 32, 3, card);
    content_ = new QStackedWidget(body_);
    empty_ = new EmptyHint(QString(), content_);
    content_->addWidget(empty_);
    list_ = rowListView(content_, u"balanceHistoryRows"_s);
    model_ = new CellRowsModel(this);
    list_->setModel(model_);
    list_->setItemDelegate(new CellRowDelegate(list_, model_, hsBalanceFlexes, 12));
    content_->addWidget(list_);
    body_->setContent(content_);
    card->body()->addWidget(body_, 1);

    // Created without a parent, like the refresh button, and handed to the scaffold below as
    // header actions.
    total_ = plainLabel({}, nullptr);
    total_->setObjectName(u"balanceHistoryTotal"_s);
    total_->setFont(theme::uiFont(14, QFont::DemiBold));
    setTone(total_, u"primary"_s);
    total_->hide();
    refresh_ = iconButton(icons::refresh, u"balanceHistoryRefresh"_s, nullptr);
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(balanceHistoryProvider); });
    scaffold_ = new SectionScaffold(QString(), card, {total_, refresh_}, false, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold_);

    // Set up once every widget exists, since showHistory touches the body, total, model and
    // content. The retranslate call after it shows the value already there.
    subscriptions_ += container_.listen(balanceHistoryProvider, [this] { showHistory(); });
    retranslate();
}

BalanceHistorySection::~BalanceHistorySection() = default;

void BalanceHistorySection::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void BalanceHistorySection::retranslate() {
    scaffold_->setTitle(l10n::tr(u"История баланса", u"Hisob tarixi"));
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    header_->setLabels({l10n::tr(u"Время", u"Sana"), l10n::tr(u"Тип", u"Turi"), l10n::tr(u"Описание", u"Izoh"),
                        l10n::tr(u"Сумма", u"Miqdori")});
    empty_->setText(
        l10n::tr(u"Когда приглашенные вами пользователи приобретают платную подписку, деньги будут "
                 u"зачислены на ваш реферальный счет.",
                 u"Siz taklif qilgan foydalanuvchilar pullik obuna sotib olganda, referal hisobingizga "
                 u"pul yoziladi."));
    // The type pills and the total's caption are built from translated text, so the rows are made
    // again as well.
    showHistory();
}

void BalanceHistorySection::showHistory() {
    const AsyncValue<BalanceHistory> value = container_.read(balanceHistoryProvider);
    // Null means there is no history to show yet. The total is then hidden and the previous rows
    // are left alone.
    const BalanceHistory* history = body_->showValue(value);
    total_->setVisible(history != nullptr);
    if (!history) return;
    total_->setText(l10n::tr(u"Реферальный баланс", u"Referal hisob") + u": "_s +
                    format::formatMoney(double(history->total), u"UZS"));
    QList<CellRow> rows;
    // The rows follow the order of the entries; nothing is sorted here.
    for (const BalanceEntry& e : history->entries) rows << balanceEntryRow(e);
    model_->setRows(rows);
    // The cast gives both branches one pointer type, without which the conditional would not
    // compile.
    content_->setCurrentWidget(rows.isEmpty() ? static_cast<QWidget*>(empty_) : list_);
}

}  // namespace settings

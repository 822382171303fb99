/*
 * Shows the wallet: the balance, the spending summary for a chosen period, the paged history and
 * the top-up. Listeners on the history and summary providers call the show functions, which read
 * the current state and rebuild their part from nothing. A page chosen in the pager is fetched
 * from the repository instead and kept in pageData_, which takes precedence over the provider's
 * history until refresh() drops it. request_ numbers these fetches so that an outdated answer is
 * ignored. A top-up is a coroutine that asks for the amount and the payment method, orders a
 * payment link, and refreshes the section if the payment handling asks for it.
 */
#include "features/settings/presentation/wallet_section.h"

#include "core/permissions/capabilities.h"
#include "core/session/session.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/settings/presentation/section_scaffold.h"
#include "features/settings/settings_controller.h"
#include "features/settings/settings_texts.h"
#include "features/subscriptions/subscriptions_controller.h"
#include "features/subscriptions/subscriptions_feature.h"
#include "shared/format/amount_input.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/table_header_row.h"
#include "shared/widgets/text_field.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace settings {

namespace {

// The label is a function and not a text, so the table can be constexpr and the name is asked for
// again each time the rows are rebuilt, for example after a change of language.
struct FeatureKind {
    const char16_t* type;
    QString (*label)();
    char16_t icon;
};

// Material icon font code points.
constexpr FeatureKind featureKinds[] = {
    {u"sms_purchase", settings_texts::featureSmsPurchase, 0xe625},
    {u"client_report_generation", settings_texts::featureClientReportGeneration, 0xe873},
    {u"supplier_report_generation", settings_texts::featureSupplierReportGeneration, 0xe873},
    {u"business_clients_report_export", settings_texts::featureBusinessClientsReportExport, 0xe265},
    {u"daily_summary_report_export", settings_texts::featureDailySummaryReportExport, 0xe265},
    {u"installment_creation", settings_texts::featureInstallmentCreation, 0xebcc},
    {u"rental_creation", settings_texts::featureRentalCreation, 0xe73c},
    {u"voice_message_transaction", settings_texts::featureVoiceMessage, 0xe31d},
    {u"shopping_list_share", settings_texts::featureShoppingListShare, 0xe8cc},
};
// Used for an entry without a type and for a type the table does not list.
constexpr char16_t paymentsIcon = 0xef63;

// Returns null both for an absent type and for one not in the table, and the callers treat the two
// alike. The match is exact, including case.
const FeatureKind* kindOf(const std::optional<QString>& type) {
    if (!type) return nullptr;
    for (const FeatureKind& k : featureKinds)
        if (*type == QStringView(k.type)) return &k;
    return nullptr;
}

QColor positiveGreen() { return QColor(0xFF17B26A); }

// The code points lie in Unicode's private use area, so they give a picture only with the icon
// font set on the label.
QLabel* glyphLabel(char16_t glyph, int size, QWidget* parent) {
    QLabel* l = plainLabel({}, parent);
    l->setFont(theme::iconFont(size));
    l->setText(QString(QChar(glyph)));
    return l;
}

// A colour from a style sheet wins over the palette, so the label's own sheet repeats it; with the
// palette alone, an application-wide rule for labels could paint over it.
void colour(QLabel* label, const QColor& c) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
    label->setStyleSheet(u"color: %1;"_s.arg(c.name(QColor::HexArgb)));
}

QWidget* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setProperty("role", u"divider"_s);
    return line;
}

// Empties a layout together with the widgets it places. Deleting the layout items alone would
// leave the widgets on screen, because they belong to the parent widget and not to the layout.
void dropLayoutItems(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Out of the tree at once, deleted later: the pager's own click may be what rebuilds.
        if (QWidget* w = item->widget()) {
            w->hide();
            // Without a parent the old widgets are no longer found by findChildren(), so rows()
            // and summaryLines() do not count them beside the new ones while deleteLater() waits
            // for the event loop.
            w->setParent(nullptr);
            w->deleteLater();
        }
        // Nested layouts, such as the total's row in the summary, are emptied first. For these,
        // item is the layout itself, so the delete below frees it.
        if (QLayout* l = item->layout()) dropLayoutItems(l);
        delete item;
    }
}

QString moneyUzs(double v) { return format::formatMoney(v, u"UZS"); }

}  // namespace

// The general word for a transaction covers absent and unlisted types, so a new type from the
// service still gets a readable row.
QString walletFeatureLabel(const std::optional<QString>& featureType) {
    const FeatureKind* k = kindOf(featureType);
    return k ? k->label() : settings_texts::transaction();
}

char16_t walletFeatureIcon(const std::optional<QString>& featureType) {
    const FeatureKind* k = kindOf(featureType);
    return k ? k->icon : paymentsIcon;
}

// Groups by the label the user reads and not by the type. Types that share a label become one
// line, and so do the unlisted and absent ones: 300 under an unlisted type and 200 under none give
// a single line of 500.
QList<FeatureGroup> walletFeatureGroups(const WalletSummary& summary) {
    QList<FeatureGroup> groups;
    for (const FeatureTotal& line : summary.byFeature) {
        const QString label = walletFeatureLabel(line.featureType);
        auto it = std::find_if(groups.begin(), groups.end(), [&](const FeatureGroup& g) { return g.label == label; });
        // A new group keeps the type of its first line, from which showSummary() later picks the
        // icon.
        if (it == groups.end())
            groups.push_back({label, line.featureType, line.total});
        else
            it->sum += line.total;
    }
    // Largest sum first. The sort is stable, so groups with equal sums keep the order in which the
    // service sent them.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const FeatureGroup& a, const FeatureGroup& b) { return a.sum > b.sum; });
    // Cut after sorting, so the smallest groups are the ones to go: of eight groups the last two
    // are left out. The total under the lines is read from the summary itself and still includes
    // them.
    if (groups.size() > 6) groups.resize(6);
    return groups;
}

// ---- WalletRow ----

WalletRow::WalletRow(const WalletEntry& entry, QWidget* parent) : QWidget(parent) {
    setObjectName(u"walletRow"_s);
    // The entry's sign sets one colour for both the icon and the amount.
    color_ = entry.isNegative() ? AppColors::errorColor() : positiveGreen();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(12);
    QLabel* date = plainLabel(u"secondary"_s, this);
    date->setText(format::formatDateTime(entry.createdAt));
    // The stretches 3, 3, 5 and 3 of this row repeat the ones given to the table header in
    // WalletSection. Change them together, or the columns no longer line up with their titles.
    row->addWidget(date, 3);
    auto* feature = new QWidget(this);
    auto* featureRow = new QHBoxLayout(feature);
    featureRow->setContentsMargins(0, 0, 0, 0);
    featureRow->setSpacing(8);
    QLabel* icon = glyphLabel(walletFeatureIcon(entry.featureType), 18, feature);
    colour(icon, color_);
    featureRow->addWidget(icon);
    // A long feature's name takes a second line in a narrow column, as the detail beside it does.
    QLabel* label = wrappedTextLabel({}, feature);
    // With an ignored width hint, a long name cannot claim more than its share and push the other
    // columns aside; it wraps within the width it is given.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setText(walletFeatureLabel(entry.featureType));
    label->setToolTip(label->text());
    featureRow->addWidget(label, 1);
    row->addWidget(feature, 3);
    detail_ = wrappedTextLabel({}, this);
    detail_->setObjectName(u"walletDetail"_s);
    const std::optional<QString> context = entry.context();
    // The context comes before the description, and the dash appears when both are absent.
    detail_->setText(context ? *context : entry.description ? *entry.description : u"—"_s);
    // Room for two lines and two spare pixels: with a line spacing of 17 the limit is 36, so a
    // third line is cut off and the rows stay low.
    detail_->setMaximumHeight(detail_->fontMetrics().lineSpacing() * 2 + 2);
    row->addWidget(detail_, 5);
    amount_ = plainLabel(u"heavy"_s, this);
    amount_->setObjectName(u"walletAmount"_s);
    amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The sign is written by hand in front of the absolute value, so income gets a visible plus:
    // 50 000 reads "+50 000 UZS".
    amount_->setText((entry.isNegative() ? u"-"_s : u"+"_s) + moneyUzs(std::abs(entry.value())));
    colour(amount_, color_);
    row->addWidget(amount_, 3);
}

// ---- WalletSection ----

WalletSection::WalletSection(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(u"section_wallet"_s);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // Balance and summary, side by side where there is room.
    body_ = body;
    // The width of the body decides how the two cards are placed, so its resize events are watched
    // rather than the section's own.
    body->installEventFilter(this);
    auto* top = new QBoxLayout(QBoxLayout::LeftToRight);
    top_ = top;
    top->setSpacing(16);
    auto* balanceCard = new CardFrame(body);
    balanceCard->setObjectName(u"walletBalanceCard"_s);
    balanceTitle_ = plainLabel(u"secondary"_s, balanceCard);
    balanceCard->body()->addWidget(balanceTitle_);
    balance_ = plainLabel({}, balanceCard);
    balance_->setObjectName(u"walletBalance"_s);
    balance_->setFont(theme::uiFont(24, QFont::Bold));
    setTone(balance_, u"primary"_s);
    balanceCard->body()->addWidget(balance_);
    auto* buttons = new QWidget(balanceCard);
    auto* flow = new FlowLayout(buttons, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    topUp_ = new AppButton(AppButton::Variant::Filled, buttons);
    topUp_->setObjectName(u"walletTopUp"_s);
    connect(topUp_, &QPushButton::clicked, this, [this] { spawn(topUp(), this); });
    flow->addWidget(topUp_);
    bot_ = new AppButton(AppButton::Variant::Outlined, buttons);
    bot_->setObjectName(u"walletBot"_s);
    connect(bot_, &QPushButton::clicked, this, [this] { spawn(openBexloraBot(this, container_, true), this); });
    flow->addWidget(bot_);
    balanceCard->body()->addWidget(buttons);
    balanceCard->body()->addStretch(1);
    // The cards share the width 2 to 3. arrangeTop() checks the same shares as 2/5 and 3/5, so the
    // numbers have to change in both places.
    top->addWidget(balanceCard, 2, Qt::AlignTop);
    balanceCard_ = balanceCard;

    auto* summaryCard = new CardFrame(body);
    summaryCard->setObjectName(u"walletSummaryCard"_s);
    summaryCard->body()->setSpacing(0);
    summaryTitle_ = plainLabel(u"strong"_s, summaryCard);
    summaryCard->body()->addWidget(summaryTitle_);
    summaryCard->body()->addSpacing(10);
    // The chips get the starting period to mark and report a tap to setPeriod(), which is where
    // period_ changes.
    chips_ = new PeriodChips(
        period_, [this](SummaryPeriod p) { setPeriod(p); }, summaryCard);
    summaryCard->body()->addWidget(chips_);
    summaryCard->body()->addSpacing(12);
    summaryBody_ = new QWidget(summaryCard);
    summaryColumn_ = new QVBoxLayout(summaryBody_);
    summaryColumn_->setContentsMargins(0, 0, 0, 0);
    summaryColumn_->setSpacing(0);
    summaryCard->body()->addWidget(summaryBody_);
    top->addWidget(summaryCard, 3, Qt::AlignTop);
    summaryCard_ = summaryCard;
    column->addLayout(top);

    // The history.
    auto* historyCard = new CardFrame(body);
    historyCard->setObjectName(u"walletHistoryCard"_s);
    historyCard->setPadding(0);
    historyCard->body()->setSpacing(0);
    historyCard_ = historyCard;
    historyColumn_ = historyCard->body();
    // These labels are placeholders for the row's four columns: retranslate(), called at the end
    // of the constructor, sets them in the current language.
    header_ = makeTableHeaderRow({u"Sana"_s, u"Turi"_s, u"Izoh"_s, u"Miqdori"_s}, {3, 3, 5, 3}, {3}, historyCard);
    historyColumn_->addWidget(header_);
    historyColumn_->addWidget(divider(historyCard));
    historyBody_ = new QWidget(historyCard);
    auto* holder = new QVBoxLayout(historyBody_);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->setSpacing(0);
    historyColumn_->addWidget(historyBody_, 1);
    // On a short window the section scrolls, the history keeping room for a few rows.
    historyBody_->setMinimumHeight(220);
    column->addWidget(historyCard, 1);

    refresh_ = iconButton(icons::refresh, u"walletRefresh"_s, nullptr);
    connect(refresh_, &QToolButton::clicked, this, [this] { refresh(); });
    scaffold_ = new SectionScaffold(settings_texts::wallet(), body, {refresh_}, true, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold_);

    // Listening starts once the widgets exist, since the callback writes to balance_ and rebuilds
    // historyBody_. Both calls are needed because the balance arrives in the same object as the
    // history. This subscription stays for the section's life, while the summary's is kept apart
    // in summaryWatch_ because it changes with the period.
    subscriptions_ += container_.listen(walletHistoryProvider, [this] {
        showBalance();
        showHistory();
    });
    watchSummary();
    // The titles and buttons above were made without text, so they stay blank until this call.
    retranslate();
}

WalletSection::~WalletSection() = default;

void WalletSection::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Sets the fixed texts, then rebuilds the balance, the summary and the history, whose rows hold
// finished strings. page_ and pageData_ are left alone, so the user stays on the same page.
void WalletSection::retranslate() {
    scaffold_->setTitle(settings_texts::wallet());
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    balanceTitle_->setText(settings_texts::walletBalance());
    topUp_->setText(u"+  "_s + l10n::tr(u"Пополнить", u"To'ldirish"));
    // The name goes after the word in Russian and before it in Uzbek, so each language puts its
    // own whole phrase together.
    const QString handle = u"@"_s + container_.read(telegramBotProvider).username;
    bot_->setText(l10n::tr(QString(u"Через "_s + handle), QString(handle + u" orqali"_s)));
    summaryTitle_->setText(settings_texts::walletHistorySummaryTitle());
    if (auto* h = qobject_cast<TableHeaderRow*>(header_))
        h->setLabels({l10n::tr(u"Время", u"Sana"), l10n::tr(u"Тип", u"Turi"), l10n::tr(u"Описание", u"Izoh"),
                      l10n::tr(u"Сумма", u"Miqdori")});
    showBalance();
    showSummary();
    showHistory();
}

void WalletSection::showBalance() {
    // Always the first page's balance, whatever page the pager shows.
    const auto history = container_.read(walletHistoryProvider);
    // The dots stand for a history that is still loading and for one that failed; the error itself
    // is shown by showHistory().
    balance_->setText(history.hasValue() ? moneyUzs(history.value().totalWalletBalance) : u"…"_s);
}

void WalletSection::setPeriod(SummaryPeriod period) {
    // The chips keep no choice of their own: only the chosen period stays marked.
    for (SummaryPeriod p : summaryPeriods) chips_->chip(p)->setChecked(p == period);
    // This return must come after the loop: a tap on the chip already chosen can switch its mark
    // off, and the loop has just put it back. Nothing needs loading in that case.
    if (period == period_) return;
    period_ = period;
    watchSummary();
}

// Each period has a provider of its own, so a new choice needs a new subscription. Assigning it to
// summaryWatch_ replaces the one for the former period. The callback reports later changes, so the
// direct call is what draws the present state.
void WalletSection::watchSummary() {
    summaryWatch_ = container_.listen(walletSummaryProvider(wireValue(period_)), [this] { showSummary(); });
    showSummary();
}

void WalletSection::showSummary() {
    dropLayoutItems(summaryColumn_);
    // The label went with the old lines, and totalSpentText() would otherwise read a deleted
    // object.
    totalSpent_ = nullptr;
    const auto summary = container_.read(walletSummaryProvider(wireValue(period_)));
    // The value is asked for first, so the error text or the spinner appears when there is no
    // summary to show.
    if (!summary.hasValue()) {
        if (summary.hasError()) {
            QLabel* error = wrappedTextLabel({}, summaryBody_);
            error->setObjectName(u"walletSummaryError"_s);
            error->setText(localizedMessage(summary.error()));
            setTone(error, u"danger"_s);
            summaryColumn_->addWidget(error);
        } else {
            summaryColumn_->addWidget(new Spinner(20, 2.5, {}, summaryBody_), 0, Qt::AlignHCenter);
        }
        // Leaving here also skips arrangeTop(): the cards keep their places until there are lines
        // to measure.
        return;
    }
    for (const FeatureGroup& g : walletFeatureGroups(summary.value())) {
        auto* line = new QWidget(summaryBody_);
        // summaryLines() finds the lines and their two labels by these object names, so they must
        // be renamed in both places.
        line->setObjectName(u"walletSummaryLine"_s);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 3, 0, 3);
        row->setSpacing(8);
        QLabel* icon = glyphLabel(walletFeatureIcon(g.featureType), 18, line);
        setTone(icon, u"primary"_s);
        row->addWidget(icon);
        QLabel* name = plainLabel({}, line);
        name->setObjectName(u"summaryName"_s);
        name->setText(g.label);
        row->addWidget(name, 1);
        QLabel* sum = plainLabel(u"strong"_s, line);
        sum->setObjectName(u"summarySum"_s);
        sum->setText(moneyUzs(g.sum));
        row->addWidget(sum);
        summaryColumn_->addWidget(line);
    }
    summaryColumn_->addSpacing(6);
    summaryColumn_->addWidget(divider(summaryBody_));
    summaryColumn_->addSpacing(6);
    auto* total = new QHBoxLayout;
    QLabel* totalLabel = plainLabel(u"strong"_s, summaryBody_);
    totalLabel->setText(settings_texts::walletHistoryTotalSpent());
    total->addWidget(totalLabel, 1);
    totalSpent_ = plainLabel(u"heavy"_s, summaryBody_);
    totalSpent_->setObjectName(u"walletTotalSpent"_s);
    // This is the service's own figure and not the sum of the lines above, which are limited to
    // six.
    totalSpent_->setText(moneyUzs(summary.value().totalSpent));
    setTone(totalSpent_, u"danger"_s);
    total->addWidget(totalSpent_);
    summaryColumn_->addLayout(total);
    // The lines' names decide the width the summary needs.
    arrangeTop();
}

// The resize is only observed: the result of the base class is returned, so the body still handles
// the event itself.
bool WalletSection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == body_ && event->type() == QEvent::Resize) arrangeTop();
    return QWidget::eventFilter(watched, event);
}

// Puts the cards side by side if each fits its share of the width, otherwise one under the other.
// With a body 1016 wide and a spacing of 16, the room is 1000 and the shares are 400 and 600; a
// summary that wants 620 then sends both cards into a column.
void WalletSection::arrangeTop() {
    // The event filter is installed before top_ is set, so a resize could come in while the
    // section is still being built.
    if (!top_ || !body_) return;
    const int room = body_->width() - top_->spacing();
    const bool side =
        room * 2 / 5 >= balanceCard_->sizeHint().width() && room * 3 / 5 >= summaryCard_->sizeHint().width();
    const QBoxLayout::Direction want = side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // New alignments make the layout run again, which can resize the body and lead back here.
    // Stopping when the direction is already right ends that circle. The constructor's
    // left-to-right layout with top alignment already is the side-by-side state.
    if (top_->direction() == want) return;
    top_->setDirection(want);
    // One under the other, each takes the whole width.
    const Qt::Alignment align = side ? Qt::AlignTop : Qt::Alignment();
    top_->setAlignment(balanceCard_, align);
    top_->setAlignment(summaryCard_, align);
}

// A page fetched through the pager comes before the provider's history. No value means that
// nothing has loaded yet, and showHistory() then asks the provider whether that is a wait or an
// error.
std::optional<WalletHistory> WalletSection::shownHistory() const {
    if (pageData_) return pageData_;
    const auto loaded = container_.read(walletHistoryProvider);
    if (!loaded.hasValue()) return std::nullopt;
    return loaded.value();
}

// Rebuilds the whole area under the table header: an error with a retry, a spinner, or the
// progress line with the rows or the hint and the pager.
void WalletSection::showHistory() {
    QLayout* holder = historyBody_->layout();
    dropLayoutItems(holder);
    // The widgets behind these three pointers were just dropped, and not every branch below makes
    // them again, so a null tells that the part is not shown.
    error_ = nullptr;
    progress_ = nullptr;
    pager_ = nullptr;
    const std::optional<WalletHistory> history = shownHistory();
    if (!history) {
        const auto loaded = container_.read(walletHistoryProvider);
        if (loaded.hasError()) {
            // The retry just invalidates the provider; the new state comes back here through the
            // listener set up in the constructor.
            error_ = new ErrorView(
                localizedMessage(loaded.error()), [this] { container_.invalidate(walletHistoryProvider); },
                historyBody_);
            holder->addWidget(error_);
        } else {
            auto* box = qobject_cast<QVBoxLayout*>(holder);
            box->addStretch(1);
            box->addWidget(new Spinner(32, 3, {}, historyBody_), 0, Qt::AlignHCenter);
            box->addStretch(1);
        }
        return;
    }
    auto* box = qobject_cast<QVBoxLayout*>(holder);
    // loadPage() does not clear the data shown, so the earlier rows stay readable under this line
    // while the next page is on its way.
    progress_ = new ProgressLine(2, historyBody_);
    progress_->setValue(std::nullopt);
    progress_->setVisible(loading_);
    box->addWidget(progress_);
    if (history->entries.isEmpty()) {
        box->addWidget(new EmptyHint(l10n::tr(u"Когда приглашенные вами пользователи приобретают платную подписку, "
                                              u"деньги будут зачислены на ваш реферальный счет.",
                                              u"Siz taklif qilgan foydalanuvchilar pullik obuna sotib olganda, "
                                              u"referal hisobingizga pul yoziladi."),
                                     historyBody_),
                       1);
    } else {
        auto* scroll = new QScrollArea(historyBody_);
        scroll->setObjectName(u"walletRows"_s);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // Made without a parent because setWidget() below hands it to the scroll area, which then
        // owns it and the rows in it.
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (qsizetype i = 0; i < history->entries.size(); ++i) {
            // Dividers go between rows, so 15 rows get 14 of them.
            if (i > 0) rows->addWidget(divider(list));
            rows->addWidget(new WalletRow(history->entries[i], list));
        }
        // Takes up the spare height, so a few rows stay together at the top and are not spread
        // over the area.
        rows->addStretch(1);
        scroll->setWidget(list);
        box->addWidget(scroll, 1);
    }
    // The pager gets page_, the page asked for, so it names the new page as soon as the request
    // starts. It is rebuilt with the rows because lastPage comes with the history.
    pager_ = new PagerBar(
        page_, int(history->lastPage), [this](int p) { loadPage(p); }, historyBody_);
    box->addWidget(pager_);
}

// Gives one "name|sum" text for each line on show, in the order the lines were added. The list is
// empty while the spinner or the error is shown.
QStringList WalletSection::summaryLines() const {
    QStringList out;
    for (QWidget* line : summaryBody_->findChildren<QWidget*>(u"walletSummaryLine"_s, Qt::FindDirectChildrenOnly)) {
        out << line->findChild<QLabel*>(u"summaryName"_s)->text() + u'|' +
                   line->findChild<QLabel*>(u"summarySum"_s)->text();
    }
    return out;
}

QString WalletSection::totalSpentText() const { return totalSpent_ ? totalSpent_->text() : QString(); }

// The search goes through all levels, since the rows sit inside the scroll area and not directly
// in historyBody_.
QList<WalletRow*> WalletSection::rows() const {
    QList<WalletRow*> out;
    for (WalletRow* r : historyBody_->findChildren<WalletRow*>()) out << r;
    return out;
}

void WalletSection::loadPage(int page) {
    // The callback keeps this number to compare with request_. If page 2 goes out as request 4 and
    // page 3 as request 5, an answer to 4 that arrives last finds request_ at 5 and is dropped.
    const quint64 mine = ++request_;
    loading_ = true;
    page_ = page;
    // Drawn before the answer comes, to show the progress line and the new page number at once.
    showHistory();
    ProfileRepository& repository = container_.read(profileRepositoryProvider);
    QPointer<WalletSection> self(this);
    spawn(repository.getWalletBalanceHistory(page), this, [self, mine](ApiResult<WalletHistory> result) {
        // Only the answer to the latest request counts: an earlier page arriving late, or one
        // sent before a refresh, changes nothing.
        if (!self || mine != self->request_) return;
        // Cleared on failure as well as on success, or the progress line would go on running after
        // an error.
        self->loading_ = false;
        if (result.isSuccess())
            self->pageData_ = result.takeData();
        else
            showError(self, localizedMessage(result.failure()));
        self->showHistory();
    });
}

void WalletSection::refresh() {
    // Makes the answer to any page request still under way outdated. Such an answer returns before
    // it clears loading_, so the flag has to be reset here.
    ++request_;
    loading_ = false;
    // Without pageData_, shownHistory() falls back to the provider, which holds the first page;
    // page_ goes back to 1 to match.
    pageData_.reset();
    page_ = 1;
    container_.invalidate(walletHistoryProvider);
    // Named without a period, unlike in watchSummary(), so the reload is not limited to the period
    // on show.
    container_.invalidate(walletSummaryProvider);
    container_.invalidate(capabilitiesProvider);
    // page_, pageData_ and loading_ belong to the section and not to a provider, so no listener
    // would report their change.
    showHistory();
}

// Waits four times: for the amount, the payment method, the order and the handling of its result.
// The section may be destroyed during any of these waits, so self is checked after each one before
// a member is used.
QCoro::Task<void> WalletSection::topUp() {
    QPointer<WalletSection> self(this);
    OverlayHost* host = OverlayHost::of(this);
    if (!host) co_return;
    auto* content = new QWidget;
    content->setObjectName(u"walletTopUpDialog"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel* title = plainLabel(u"dialogTitle"_s, content);
    title->setText(l10n::tr(u"Пополнить", u"To'ldirish"));
    column->addWidget(title);
    column->addSpacing(12);
    auto* field = new TextField(content);
    field->setObjectName(u"walletTopUpAmount"_s);
    // As wide as the dialog leaves it, within its frame.
    field->setMinimumWidth(360);
    field->setLabel(l10n::tr(u"Сумма", u"Miqdori"));
    field->setPlaceholder(l10n::tr(u"введите сумму", u"miqdorni kiriting"));
    field->prefixEdit()->setSuffix(u"UZS"_s);
    // Whole sums, kept as typed: a text that is no amount says why under the field and is not
    // taken, rather than stripped down to another number.
    constexpr format::AmountShape topUpShape{0, 15, format::AmountComma::point};
    // The check while typing, the check on confirming and the final reading use one shape, so they
    // agree on what counts as an amount. textEdited is sent for the user's own typing and not for
    // text set by code.
    connect(field->edit(), &QLineEdit::textEdited, field,
            [field, topUpShape](const QString& text) { field->setError(format::typedAmountError(text, topUpShape)); });
    column->addWidget(field);
    column->addSpacing(12);
    column->addWidget(new NoticeBar(settings_texts::balanceTopUpWarning(), QColor(0xFFFF9800), icons::warning));
    column->addSpacing(20);
    const DialogActionRow actions = dialogActionRow(content, u"walletTopUpContinue"_s);
    actions.cancel->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
    actions.primary->setText(l10n::tr(u"Продолжать", u"Davom etish"));
    column->addLayout(actions.row);
    QPointer<OverlayDialog> dialog = host->open(content, {.width = 468, .initialFocus = field->edit()});
    // Shared by the button and the Return key. A text with an error leaves the dialog open with
    // the reason under the field. The dialog is held by a QPointer, so a late call after it is
    // gone does nothing.
    auto finish = [dialog, field, topUpShape] {
        if (!dialog) return;
        if (const QString why = format::typedAmountError(field->text(), topUpShape); !why.isEmpty()) {
            field->setError(why);
            return;
        }
        const std::optional<double> amount = format::readTypedAmount(field->text(), topUpShape).value;
        // "50000" is passed on as the whole number 50000. The -1 stands for a text that raises no
        // error but gives no number; the check for amounts of 0 or less then ends the top-up
        // without an order.
        dialog->done(amount ? QVariant(qint64(*amount)) : QVariant(qint64(-1)));
    };
    connect(actions.cancel, &QPushButton::clicked, dialog, [dialog] { dialog->dismiss(); });
    connect(actions.primary, &QPushButton::clicked, dialog, finish);
    connect(field->edit(), &QLineEdit::returnPressed, dialog, finish);
    const QVariant result = co_await dialog->result();
    // An invalid QVariant means that the dialog was closed without an amount, for example with the
    // cancel button.
    if (!result.isValid() || !self) co_return;
    const qint64 amount = result.toLongLong();
    if (amount <= 0) co_return;

    QList<QWidget*> summary{subscriptions::summaryRow(l10n::tr(u"Сумма", u"Miqdori"), moneyUzs(double(amount)), true)};
    QCoro::Task<std::optional<QString>> choosing =
        subscriptions::showPaymentMethodDialog(this, container_, summary, l10n::tr(u"Пополнить", u"To'ldirish"), false);
    const std::optional<QString> code = co_await std::move(choosing);
    // No code means that no payment method was chosen; nothing has been ordered up to this point.
    if (!code || !self) co_return;
    // Read after the dialogs have closed, so the order carries the id of the session as it is now.
    const qint64 userId = container_.read(sessionProvider).id;
    ProfileRepository& repository = container_.read(profileRepositoryProvider);
    QCoro::Task<ApiResult<PaymentLink>> ordering = repository.topUpBalance(amount, *code, userId);
    ApiResult<PaymentLink> answer = co_await withLoading(self.data(), std::move(ordering));
    if (!self) co_return;
    // The answer is passed on whole, success or failure, so a failed order is dealt with there and
    // not here.
    QCoro::Task<bool> handling = subscriptions::handlePaymentResult(self.data(), container_, std::move(answer), *code);
    const bool reload = co_await std::move(handling);
    // The amount is not added to the balance here: the new figure comes from the service with the
    // reloaded history.
    if (reload && self) self->refresh();
}

}  // namespace settings

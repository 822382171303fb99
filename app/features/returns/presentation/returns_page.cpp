/*
 * Builds the returns screen: one tab for starting a return or write-off, one for linked requests
 * when capabilities allow them, and one for history. Loads run as coroutines that ask the
 * service's repository for rows, put them in the row models and end in render(), which sets what
 * is visible and enabled from shared fields such as service_, errorText_, the loading_, paging_
 * and checking_ flags and the page counters. generation_ marks full loads, so a reply from an
 * overtaken one is dropped. While an operation is unsettled, a card for checking or forgetting it
 * takes the place of the kind cards.
 */
#include "features/returns/presentation/returns_page.h"

#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/returns/data/returns_wire.h"
#include "features/returns/presentation/return_summary.h"
#include "features/returns/presentation/return_widgets.h"
#include "features/returns/presentation/returns_page_history_delegate.h"
#include "features/returns/presentation/returns_page_linked_delegate.h"
#include "features/returns/presentation/returns_page_rows_model.h"
#include "features/returns/returns_controller.h"
#include "features/returns/returns_routes.h"
#include "features/returns/returns_texts.h"
#include "router/navigator.h"
#include "router/route.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/page_tab_bar.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t returnsPageChartGlyph = 0xe26b;  // bar_chart
// The order here fixes the order of the cards: the constructor fills kindCards_, kindTitles_ and
// kindDescriptions_ in this sequence, and kindCard(), retranslate() and render() pair them with
// this array by index.
const char16_t* const returnsPageKinds[] = {u"customer_return", u"supplier_return", u"write_off"};

// The way out of a record that can never be settled.
QString returnsPageForgetLabel() { return l10n::tr(u"Забыть операцию", u"Amalni unutish"); }
QString returnsPageForgetMessage() {
    return l10n::tr(u"Сервис отклонил операцию; возможно, она не записана.",
                    u"Xizmat amalni rad etdi; u yozilmagan bo‘lishi mumkin.");
}

// Anything but the two return kinds falls through to the write-off title, so an unknown kind would
// be labelled as a write-off too. returnsPageKindDescription() falls back the same way.
QString returnsPageKindTitle(QStringView kind) {
    if (kind == u"customer_return") return RS::customer();
    if (kind == u"supplier_return") return RS::supplier();
    return RS::writeoff();
}
QString returnsPageKindDescription(QStringView kind) {
    if (kind == u"customer_return") return RS::customerDirDesc();
    if (kind == u"supplier_return") return RS::supplierDirDesc();
    return RS::stockOut();
}

// A reply's "meta"."last_page" when it is a positive integer, else the fallback.
int returnsPageLastPage(const Json& reply, int fallback) {
    const Json& last = returnField(returnField(reply, "meta"), "last_page");
    // Numbers are raised to at least 1, so a last_page of 0 gives 1 and not the fallback. A
    // floating value loses its fraction: 3.0 gives 3.
    if (last.is_number_integer()) return std::max(1, int(last.get<qint64>()));
    if (last.is_number()) return std::max(1, int(last.get<double>()));
    // Text is accepted as well: "4" gives 4, while "0", "-2" or "abc" leaves the fallback in
    // force.
    if (last.is_string()) {
        bool ok = false;
        const int n = QString::fromStdString(last.get<std::string>()).toInt(&ok);
        if (ok && n > 0) return n;
    }
    return fallback;
}

// The kind's tile, painted.
class ReturnsPageKindTile : public QWidget {
public:
    ReturnsPageKindTile(QString kind, QWidget* parent) : QWidget(parent), kind_(std::move(kind)) {
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        returnspage::paintKindTile(p, rect(), kind_);
    }

private:
    QString kind_;
};

// The action cards in rows of equal-width cards: as many a row as keep each card at least
// minWidth wide.
class ReturnsPageCardRow : public QWidget {
public:
    explicit ReturnsPageCardRow(QWidget* parent) : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Without this flag a layout would take the height from sizeHint() alone, and cards that
        // wrap into a second row at a smaller width would not get the space they need.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Cards are laid out in the order they are added. Hidden ones stay in the list and are passed
    // over by arrange(), so they can come back in their old place.
    void addCard(QWidget* card) {
        card->setParent(this);
        cards_ << card;
    }
    // Needed after cards are shown or hidden: the row's own size may not change then, so no resize
    // event would place the cards anew. updateGeometry() tells the parent layout that the height
    // may differ, and arrange() moves the cards at the current width.
    void relayout() {
        updateGeometry();
        arrange(width(), true);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return arrange(w, false); }
    // The preferred width holds three cards at their minimum: 3 * 300 + 2 * 12 = 924, with the
    // height measured for that width.
    QSize sizeHint() const override { return {3 * minWidth + 2 * gap, arrange(3 * minWidth + 2 * gap, false)}; }
    // The height follows the width through heightForWidth; the narrowest stack of cards as a
    // minimum would make the page scroll with room to spare.
    QSize minimumSizeHint() const override { return {minWidth, 0}; }

protected:
    void resizeEvent(QResizeEvent*) override { arrange(width(), true); }

private:
    static constexpr int minWidth = 300;  // keeps a description within two lines
    static constexpr int gap = 12;

    // Measuring and placing share this one pass, so heightForWidth() can't disagree with the
    // geometry set in resizeEvent(). With apply false nothing is moved; the total height for width
    // w is returned either way.
    int arrange(int w, bool apply) const {
        QList<QWidget*> shown;
        // isHidden() is true only for a card hidden by itself. isVisible() would also be false
        // while the page or its tab is not on screen, and the row would then measure as empty.
        for (QWidget* c : cards_)
            if (!c->isHidden()) shown << c;
        // Leaving early keeps n at 1 or more below, which the upper bound of std::clamp needs.
        if (shown.isEmpty()) return 0;
        const int n = int(shown.size());
        // One gap is added to w because a row of k cards has only k - 1 gaps. At w = 924 this is
        // 936 / 312 = 3 columns, at 923 it is 2, and at 100 the quotient 0 is raised to 1. With
        // two cards shown, the clamp stops at 2, so they share the whole width.
        const int columns = std::clamp((w + gap) / (minWidth + gap), 1, n);
        // Cards widen to fill the row: w = 700 gives 2 columns of (700 - 12) / 2 = 344. Integer
        // division may leave a few pixels free at the right edge.
        const int cardWidth = std::max(1, (w - gap * (columns - 1)) / columns);
        int y = 0;
        for (int start = 0; start < n; start += columns) {
            int rowHeight = 0;
            for (int i = start; i < std::min(n, start + columns); ++i) {
                // A card with wrapping text is asked for its height at the actual card width. The
                // tallest card sets the height of its whole row, so the row is measured in full
                // before any card in it is placed.
                QWidget* c = shown[i];
                rowHeight =
                    std::max(rowHeight, c->hasHeightForWidth() ? c->heightForWidth(cardWidth) : c->sizeHint().height());
            }
            if (apply)
                for (int i = start; i < std::min(n, start + columns); ++i)
                    shown[i]->setGeometry((i - start) * (cardWidth + gap), y, cardWidth, rowHeight);
            y += rowHeight + gap;
        }
        // Each row added a gap below itself, so the last one is taken off again. Rows of 100 and
        // 80 bring y to 112 and then 204, and the result is 192.
        return y - gap;
    }

    QList<QWidget*> cards_;
};

// A list as tall as its rows, so what follows it stands right under the last one; it scrolls
// once the page has less room.
class ReturnsPageFitList : public QListView {
public:
    ReturnsPageFitList(int rowHeight, QWidget* parent) : QListView(parent), rowHeight_(rowHeight) {
        // Maximum lets the layout shrink the list below sizeHint() but not stretch it beyond, so
        // spare height goes to the stretch item after the card.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    }
    void setModel(QAbstractItemModel* model) override {
        QListView::setModel(model);
        // The size hint depends on the row count, so the layout has to ask again when rows are
        // appended or the model is reset. Without this the list would keep the height it had for
        // the earlier rows.
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] { updateGeometry(); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { updateGeometry(); });
    }
    QSize sizeHint() const override {
        const int rows = model() ? model()->rowCount() : 0;
        // An empty or missing model still counts as one row high. Five rows of 40 with no frame
        // give a height of 200.
        return {QListView::sizeHint().width(), std::max(rowHeight_, rows * rowHeight_) + 2 * frameWidth()};
    }
    // The list may shrink to two rows before the page itself has to grow, and a shorter list keeps
    // its full height: five rows of 40 give a minimum of 80, a single row gives 40.
    QSize minimumSizeHint() const override { return {0, std::min(sizeHint().height(), 2 * rowHeight_)}; }

private:
    int rowHeight_;
};

QListView* returnsPageList(const QString& name, int rowHeight, QWidget* parent) {
    auto* list = new ReturnsPageFitList(rowHeight, parent);
    list->setObjectName(name);
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    // Rows can't be selected, but the view still has a current index that the arrow keys move. The
    // page's eventFilter() relies on it to open a row with Return or Enter.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setMouseTracking(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    return list;
}

QLabel* returnsPageEmptyLabel(const QString& name, QWidget* parent) {
    QLabel* label = plainLabel(u"hint"_s, parent, true);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(96);
    return label;
}

}  // namespace

// ---- ReturnsPageArgs

ReturnsPageArgs ReturnsPageArgs::fromMatch(const RouteMatch& match) {
    ReturnsPageArgs a;
    // Only the exact value 1 turns on write-off mode; a bare "writeoff" or "writeoff=true" does
    // not.
    a.writeOff = match.query.hasQueryItem(u"writeoff"_s) &&
                 match.query.queryItemValue(u"writeoff"_s, QUrl::FullyDecoded) == u"1"_s;
    if (const std::optional<QString> id = ReturnsRoutes::formValue(match, u"productId"_s)) {
        // At most 18 digits always fit in a qint64, so toLongLong() can't overflow here. "0012"
        // gives 12, while "12a" or a 19-digit number leaves productId unset and the page opens
        // without a product filter.
        static const QRegularExpression decimal(u"^-?[0-9]{1,18}$"_s);
        if (decimal.match(*id).hasMatch()) a.productId = id->toLongLong();
    }
    a.productName = ReturnsRoutes::formValue(match, u"productName"_s);
    a.unit = ReturnsRoutes::formValue(match, u"unit"_s);
    return a;
}

QWidget* buildReturnsPage(ProviderContainer& container, const RouteMatch& match) {
    return new ReturnsPage(container, ReturnsPageArgs::fromMatch(match));
}

// ---- ReturnsPage

ReturnsPage::ReturnsPage(ProviderContainer& container, ReturnsPageArgs args, QWidget* parent)
    : QWidget(parent), container_(container), args_(std::move(args)) {
    // Labels and buttons are mostly made without text; retranslate() fills them, at the end of
    // construction and again after a language change. All widgets have to exist before
    // serviceChanged() is called below, because it ends in render(), which touches nearly all
    // parts of the page.
    setObjectName(u"returnsPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);

    refresh_ = iconButton(icons::refresh, u"returnsRefresh"_s, this);
    connect(refresh_, &QToolButton::clicked, this, [this] { reload(); });
    header_ = new ReturnPageHeader(QString(), {}, refresh_, this);
    column->addWidget(header_);

    noPermission_ = plainLabel(u"hint"_s, this, true);
    noPermission_->setObjectName(u"returnsNoPermission"_s);
    noPermission_->setAlignment(Qt::AlignCenter);
    column->addWidget(noPermission_, 1);

    // content_ and noPermission_ sit in the same column, and render() shows exactly one of them.
    content_ = new QWidget(this);
    auto* contentColumn = new QVBoxLayout(content_);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    tabBar_ = new PageTabBar(u"returnsTabs"_s, content_);
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->addWidget(tabBar_);
    tabRow->addStretch(1);
    contentColumn->addLayout(tabRow);
    auto* strip = new QWidget(content_);
    // The strip keeps its height of 3 while the progress line inside is hidden, so the content
    // below doesn't jump when a load starts or ends.
    strip->setFixedHeight(3);
    auto* stripColumn = new QVBoxLayout(strip);
    stripColumn->setContentsMargins(0, 0, 0, 0);
    progress_ = new ProgressLine(3, strip);
    progress_->setObjectName(u"returnsProgress"_s);
    progress_->hide();
    stripColumn->addWidget(progress_);
    contentColumn->addWidget(strip);
    contentColumn->addSpacing(12);
    // Retry always runs a full reload, also after a failed "more" request, so the lists then start
    // again from their first page.
    errorBox_ = new ReturnErrorBox(
        QString(), [this] { reload(); }, content_);
    contentColumn->addWidget(errorBox_);
    contentColumn->addSpacing(4);
    stack_ = new QStackedWidget(content_);
    contentColumn->addWidget(stack_, 1);
    column->addWidget(content_, 1);

    // Actions
    auto* actionsScroll = new QScrollArea(stack_);
    actionsScroll->setObjectName(u"returnsActions"_s);
    actionsScroll->setWidgetResizable(true);
    actionsScroll->setFrameShape(QFrame::NoFrame);
    actionsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    actionsScroll->setProperty("role", u"clearScroll"_s);
    auto* actions = new QWidget(actionsScroll);
    auto* actionsColumn = new QVBoxLayout(actions);
    actionsColumn->setContentsMargins(0, 8, 0, 8);
    actionsColumn->setSpacing(14);
    note_ = NoteBox::text(QString(), AppColors::primaryColor(), icons::info, actions);
    note_->setObjectName(u"returnsNote"_s);
    actionsColumn->addWidget(note_);
    auto* cardRow = new ReturnsPageCardRow(actions);
    cardRow_ = cardRow;
    // Builds one card per kind and appends to three parallel lists. The click handler holds its
    // own copy of k, since the loop variable is gone by the time a card is clicked.
    for (const char16_t* kind : returnsPageKinds) {
        const QString k = QString::fromUtf16(kind);
        auto* card = new CardFrame(cardRow);
        card->setObjectName(u"returnsKind_"_s + k);
        card->setClickable(true);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new ReturnsPageKindTile(k, card), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        QLabel* title = plainLabel(u"emphasis"_s, card, true);
        QLabel* description = wrappedTextLabel(u"secondaryBody"_s, card);
        texts->addWidget(title);
        texts->addWidget(description);
        texts->addStretch(1);
        row->addLayout(texts, 1);
        row->addWidget(new IconWidget(
                           icons::chevronRight, 22, [] { return AppTheme::colors().secondaryText; }, card),
                       0, Qt::AlignVCenter);
        card->body()->addLayout(row);
        connect(card, &CardFrame::clicked, this, [this, k] { startKind(k); });
        cardRow->addCard(card);
        kindCards_ << card;
        kindTitles_ << title;
        kindDescriptions_ << description;
    }
    actionsColumn->addWidget(cardRow_);

    pendingCard_ = new CardFrame(actions);
    pendingCard_->setObjectName(u"returnsPendingCard"_s);
    pendingText_ = wrappedTextLabel(u"body"_s, pendingCard_);
    pendingCard_->body()->addWidget(pendingText_);
    pendingWhat_ = wrappedTextLabel(u"cardTitle"_s, pendingCard_);
    pendingWhat_->setObjectName(u"returnsPendingWhat"_s);
    pendingCard_->body()->addWidget(pendingWhat_);
    // Starts with an empty object; renderPendingOperation() puts in the stored operation once
    // there is one.
    pendingSummary_ = new ReturnSummary(Json::object(), true, pendingCard_);
    pendingCard_->body()->addWidget(pendingSummary_);
    pendingFailure_ = wrappedTextLabel(u"error"_s, pendingCard_);
    pendingFailure_->setObjectName(u"returnsPendingFailure"_s);
    pendingCard_->body()->addWidget(pendingFailure_);
    auto* pendingButtons = new QHBoxLayout;
    pendingButtons->setSpacing(10);
    check_ = new AppButton(AppButton::Variant::Filled, pendingCard_);
    check_->setObjectName(u"returnsCheckStatus"_s);
    connect(check_, &QPushButton::clicked, this, [this] { checkStatus(); });
    pendingButtons->addWidget(check_);
    // render() hides this button unless there is a failure to show on the pending card, so
    // forgetting is not offered while a check may still settle the record.
    forget_ = new AppButton(AppButton::Variant::Outlined, pendingCard_);
    forget_->setObjectName(u"returnsForget"_s);
    setTone(forget_, u"dangerOutline"_s);
    connect(forget_, &QPushButton::clicked, this, [this] { forgetOperation(); });
    pendingButtons->addWidget(forget_);
    pendingButtons->addStretch(1);
    pendingCard_->body()->addLayout(pendingButtons);
    actionsColumn->addWidget(pendingCard_);

    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(8);
    headingRow->addWidget(new IconWidget(
        returnsPageChartGlyph, 20, [] { return AppColors::primaryColor(); }, actions));
    reportsHeading_ = plainLabel(u"heading"_s, actions);
    headingRow->addWidget(reportsHeading_);
    headingRow->addStretch(1);
    actionsColumn->addLayout(headingRow);
    auto* reportsBox = new QWidget(actions);
    auto* reportsFlow = new FlowLayout(reportsBox, 10, 10);
    reportsFlow->setContentsMargins(0, 0, 0, 0);
    const QString reportNames[] = {u"returnsReportSales"_s, u"returnsReportReturns"_s, u"returnsReportWriteOffs"_s};
    for (const QString& name : reportNames) {
        auto* b = new AppButton(AppButton::Variant::Outlined, reportsBox);
        b->setObjectName(name);
        reportsFlow->addWidget(b);
        reports_ << b;
    }
    reports_[0]->setIcon(glyphIcon(icons::receipt, AppColors::primaryColor()));
    reports_[1]->setIcon(glyphIcon(icons::assignmentReturn, AppColors::primaryColor()));
    reports_[2]->setIcon(glyphIcon(icons::deleteSweep, AppColors::errorColor()));
    connect(reports_[0], &QPushButton::clicked, this,
            [this] { openReport(u"/operation-reports?tab=sales&period=today"_s); });
    // The type is chosen at the click, from the capabilities held then. Customer returns win when
    // both are allowed; render() hides the button when neither is, so the supplier branch stands
    // for someone allowed supplier returns only.
    connect(reports_[1], &QPushButton::clicked, this, [this] {
        openReport(u"/operation-reports?tab=returns&type="_s +
                   (allowed(u"customer_return") ? u"customer_return"_s : u"supplier_return"_s));
    });
    connect(reports_[2], &QPushButton::clicked, this, [this] { openReport(u"/operation-reports?tab=write_off"_s); });
    actionsColumn->addWidget(reportsBox);
    actionsColumn->addStretch(1);
    actionsScroll->setWidget(actions);
    actionsTab_ = actionsScroll;
    stack_->addWidget(actionsTab_);

    // Requests
    requestsTab_ = new QWidget(stack_);
    requestsTab_->setObjectName(u"returnsRequests"_s);
    auto* requestsColumn = new QVBoxLayout(requestsTab_);
    requestsColumn->setContentsMargins(0, 8, 0, 0);
    requestsColumn->setSpacing(12);
    consent_ = wrappedTextLabel(u"secondaryBody"_s, requestsTab_);
    requestsColumn->addWidget(consent_);
    auto* linkedCard = new CardFrame(requestsTab_);
    linkedCard->setPadding(0);
    linkedCard->body()->setSpacing(0);
    linkedEmpty_ = returnsPageEmptyLabel(u"returnsLinkedEmpty"_s, linkedCard);
    linkedCard->body()->addWidget(linkedEmpty_);
    // The delegate reports a tapped row as an index, and openLinkedRow() looks that index up in
    // linkedModel_. List, delegate and handler therefore have to share this one model.
    linkedList_ = returnsPageList(u"returnsLinkedList"_s, returnspage::linkedRowHeight, linkedCard);
    linkedModel_ = new ReturnsPageRowsModel(ReturnsPageRowsModel::Rows::linked, linkedList_);
    linkedList_->setModel(linkedModel_);
    auto* linkedDelegate = new ReturnsPageLinkedDelegate(linkedModel_, linkedList_);
    linkedList_->setItemDelegate(linkedDelegate);
    connect(linkedDelegate, &ReturnsPageLinkedDelegate::rowTapped, this, [this](int row) { openLinkedRow(row); });
    linkedCard->body()->addWidget(linkedList_);
    linkedMore_ = new AppButton(AppButton::Variant::Text, linkedCard);
    linkedMore_->setObjectName(u"returnsLinkedMore"_s);
    connect(linkedMore_, &QPushButton::clicked, this, [this] { loadMoreLinked(); });
    auto* linkedMoreRow = new QHBoxLayout;
    linkedMoreRow->setContentsMargins(0, 6, 0, 8);
    linkedMoreRow->addStretch(1);
    linkedMoreRow->addWidget(linkedMore_);
    linkedMoreRow->addStretch(1);
    linkedCard->body()->addLayout(linkedMoreRow);
    requestsColumn->addWidget(linkedCard);
    // Takes up the spare height, so the card ends right under its last row or its button instead
    // of stretching to the bottom.
    requestsColumn->addStretch(1);
    stack_->addWidget(requestsTab_);

    // History
    historyTab_ = new QWidget(stack_);
    historyTab_->setObjectName(u"returnsHistory"_s);
    auto* historyColumn = new QVBoxLayout(historyTab_);
    historyColumn->setContentsMargins(0, 8, 0, 0);
    auto* historyCard = new CardFrame(historyTab_);
    historyCard->setPadding(0);
    historyCard->body()->setSpacing(0);
    // The column labels are empty here and set by retranslate(), which casts historyHead_ back to
    // TableHeaderRow. The field must go on holding that type.
    auto* head = new TableHeaderRow({{QString(), returnspage::historyFlex[0]},
                                     {QString(), returnspage::historyFlex[1]},
                                     {QString(), returnspage::historyFlex[2]}},
                                    QMargins(returnspage::historyLeft, 10, returnspage::historyRight, 10), historyCard);
    historyHead_ = head;
    historyCard->body()->addWidget(historyHead_);
    historyCard->body()->addWidget(dividerLine(historyCard));
    // Swaps the list for the empty text in the same place; render() picks which of the two is
    // current.
    historyBody_ = new QStackedWidget(historyCard);
    historyList_ = returnsPageList(u"returnsHistoryList"_s, returnspage::historyRowHeight, historyBody_);
    historyModel_ = new ReturnsPageRowsModel(ReturnsPageRowsModel::Rows::history, historyList_);
    historyList_->setModel(historyModel_);
    auto* historyDelegate = new ReturnsPageHistoryDelegate(historyModel_, historyList_);
    historyList_->setItemDelegate(historyDelegate);
    connect(historyDelegate, &ReturnsPageHistoryDelegate::rowTapped, this, [this](int row) { openHistoryRow(row); });
    historyBody_->addWidget(historyList_);
    historyEmpty_ = returnsPageEmptyLabel(u"returnsHistoryEmpty"_s, historyBody_);
    historyBody_->addWidget(historyEmpty_);
    historyCard->body()->addWidget(historyBody_);
    historyMore_ = new AppButton(AppButton::Variant::Text, historyCard);
    historyMore_->setObjectName(u"returnsHistoryMore"_s);
    connect(historyMore_, &QPushButton::clicked, this, [this] { loadMoreHistory(); });
    auto* historyMoreRow = new QHBoxLayout;
    historyMoreRow->setContentsMargins(0, 6, 0, 8);
    historyMoreRow->addStretch(1);
    historyMoreRow->addWidget(historyMore_);
    historyMoreRow->addStretch(1);
    historyCard->body()->addLayout(historyMoreRow);
    historyColumn->addWidget(historyCard);
    historyColumn->addStretch(1);
    stack_->addWidget(historyTab_);

    // The filter sits on the views themselves, because they hold the keyboard focus and receive
    // the key presses.
    linkedList_->installEventFilter(this);
    historyList_->installEventFilter(this);
    // A tab's index has a meaning only through tabs_: index 1 is the requests tab when linked
    // requests are allowed and history when they are not. The range check also takes the -1 that
    // QTabBar reports when it has no tab left.
    connect(tabBar_, &QTabBar::currentChanged, this, [this](int index) {
        if (index < 0 || index >= tabs_.size()) return;
        const Tab tab = tabs_[index];
        stack_->setCurrentWidget(tab == Tab::actions ? actionsTab_ : tab == Tab::requests ? requestsTab_ : historyTab_);
    });

    // The first service is taken over directly and starts no load, since there was none before it;
    // the queued reload at the end of the constructor does that. Later changes arrive through the
    // listener.
    serviceChanged(container_.read(returnsServiceProvider));
    subscriptions_ += container_.listen(
        returnsServiceProvider, [this](const std::shared_ptr<ReturnsService>& service) { serviceChanged(service); });
    // Rendering comes first so that tabs and cards follow the new capabilities at once. The reload
    // is needed as well, because runLoad() asks for linked requests only when canLinked() holds.
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this](const Capabilities&) {
        render();
        reload();
    });
    retranslate();
    // The first load once the page is shown.
    QMetaObject::invokeMethod(
        this, [this] { reload(); }, Qt::QueuedConnection);
}

// The watch has to go while the members still exist. Left to the QObject base, it would be cut
// only after they are destroyed, and a pendingChanged in between would run render() on a
// half-destroyed page.
ReturnsPage::~ReturnsPage() { QObject::disconnect(pendingWatch_); }

bool ReturnsPage::allowed(QStringView kind) const {
    return returnAllowed(container_.read(currentCapabilitiesProvider), kind, args_.writeOff);
}

// Write-off mode has no requests tab, whatever the capabilities say.
bool ReturnsPage::canLinked() const {
    return !args_.writeOff && returnsCanLinked(container_.read(currentCapabilitiesProvider));
}

CardFrame* ReturnsPage::kindCard(const QString& kind) const {
    // Relies on kindCards_ having the order of returnsPageKinds. An unknown kind gives a null
    // pointer, so callers have to check the result.
    for (qsizetype i = 0; i < std::size(returnsPageKinds); ++i)
        if (kind == QStringView(returnsPageKinds[i])) return kindCards_.value(i);
    return nullptr;
}

void ReturnsPage::selectTab(Tab tab) {
    // Asking for a tab that isn't there, such as requests without the capability, leaves the
    // current one in place.
    const qsizetype index = tabs_.indexOf(tab);
    if (index >= 0) tabBar_->setCurrentIndex(int(index));
}

void ReturnsPage::serviceChanged(std::shared_ptr<ReturnsService> service) {
    // The same service again changes nothing, so a repeated notification costs no reload and keeps
    // a failure that is on display.
    if (service == service_) return;
    const bool hadOne = bool(service_);
    // The old service may live on in a running coroutine that holds a shared pointer to it. Its
    // pendingChanged must no longer reach this page, so the watch is cut before service_ is
    // replaced.
    QObject::disconnect(pendingWatch_);
    service_ = std::move(service);
    // The failure told about a record of the previous service and would otherwise appear beside
    // the new one's.
    checkFailure_.reset();
    if (service_)
        pendingWatch_ = connect(service_.get(), &ReturnsService::pendingChanged, this, [this] {
            // A failure on the pending card makes sense only while there is a record, so it goes
            // when the record does.
            if (service_ && !service_->pending()) checkFailure_.reset();
            render();
        });
    // Another shop or account: what is shown belongs to the one before.
    if (hadOne)
        QMetaObject::invokeMethod(
            this, [this] { reload(); }, Qt::QueuedConnection);
    render();
}

void ReturnsPage::rebuildTabs(bool linked) {
    // render() calls this on each pass, so without the early return every render would throw the
    // user back to the actions tab.
    if (tabsLinked_ == linked) return;
    tabsLinked_ = linked;
    // Removing and adding tabs changes the current index while tabs_ doesn't match the bar yet.
    // With the signals blocked, the currentChanged handler can't pick a wrong page, but then the
    // stack has to be set by hand at the end.
    const QSignalBlocker quiet(tabBar_);
    while (tabBar_->count() > 0) tabBar_->removeTab(0);
    tabs_ = linked ? QList<Tab>{Tab::actions, Tab::requests, Tab::history} : QList<Tab>{Tab::actions, Tab::history};
    // Added without text; render() calls this method before its label loop, which then names the
    // new tabs.
    for (qsizetype i = 0; i < tabs_.size(); ++i) tabBar_->addTab(QString());
    tabBar_->setCurrentIndex(0);
    stack_->setCurrentWidget(actionsTab_);
}

void ReturnsPage::retranslate() {
    refresh_->setToolTip(RS::retry());
    noPermission_->setText(RS::noPermission());
    if (auto* text = qobject_cast<QLabel*>(note_->child())) text->setText(RS::immutable());
    for (qsizetype i = 0; i < kindCards_.size(); ++i) {
        kindTitles_[i]->setText(returnsPageKindTitle(returnsPageKinds[i]));
        kindDescriptions_[i]->setText(returnsPageKindDescription(returnsPageKinds[i]));
    }
    pendingText_->setText(RS::uncertain());
    check_->setText(RS::checkStatus());
    forget_->setText(returnsPageForgetLabel());
    reportsHeading_->setText(RS::reports());
    reports_[0]->setText(RS::salesHistory());
    reports_[1]->setText(RS::returnsReport());
    reports_[2]->setText(RS::writeoffsReport());
    consent_->setText(RS::linkedConsent());
    linkedEmpty_->setText(RS::empty());
    linkedMore_->setText(RS::more());
    static_cast<TableHeaderRow*>(historyHead_)->setLabels({RS::docLabel(), RS::dateLabel(), RS::statusLabel()});
    historyEmpty_->setText(RS::empty());
    historyMore_->setText(RS::more());
    // Tab labels, the page title and the other texts that depend on state are set in render(), so
    // it has to run after the fixed ones.
    render();
    // List rows are drawn by delegates and have no labels to set, so the viewports are repainted
    // to bring them up to date.
    historyList_->viewport()->update();
    linkedList_->viewport()->update();
}

void ReturnsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

bool ReturnsPage::eventFilter(QObject* watched, QEvent* event) {
    // Only Return and Enter on a valid current row are taken, and returning true keeps the list
    // from handling them as well. Arrow keys and the rest go on to the view, which needs them to
    // move the current row.
    if ((watched == historyList_ || watched == linkedList_) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* list = static_cast<QListView*>(watched);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && list->currentIndex().isValid()) {
            if (list == historyList_)
                openHistoryRow(list->currentIndex().row());
            else
                openLinkedRow(list->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// What the record kept of the screen that sent it: without it (an older record) only the
// unconfirmed text.
void ReturnsPage::renderPendingOperation() {
    const std::optional<Json> record = service_ ? service_->pending() : std::nullopt;
    const Json shown = record ? record->value("shown", Json()) : Json();
    // A missing service, a missing record and a record without a "shown" object all end here with
    // both widgets hidden.
    const bool known = shown.is_object();
    pendingWhat_->setVisible(known);
    pendingSummary_->setVisible(known);
    if (!known) return;
    const QString text = QString::fromStdString(shown.dump());
    if (text == pendingShown_) return;
    pendingShown_ = text;
    QString what = RS::kindLabel(returnText(returnField(shown, "kind")));
    const Json& name = returnField(returnField(shown, "counterparty"), "name");
    // The counterparty is added only when its name is a string with more than blanks in it, giving
    // "kind: name"; otherwise the kind stands alone.
    if (name.is_string() && !returnText(name).trimmed().isEmpty()) what += u": "_s + returnText(name).trimmed();
    pendingWhat_->setText(what);
    pendingSummary_->setReturn(shown, true);
}

void ReturnsPage::render() {
    // render() can be called at any time after construction and reads its state afresh, so code
    // that changes a field only has to call it afterwards.
    const bool busy = isBusy();
    const bool filtered = args_.writeOff || args_.productId;
    // The back button exists only when the page was opened for a product or for write-offs, and it
    // is gone while a status check or a discard is running.
    if (filtered && !checking_) {
        // The header keeps this callback, so it holds a guarded pointer, which turns null once the
        // page is destroyed.
        QPointer<ReturnsPage> self(this);
        header_->setOnBack([self] {
            if (self) self->container_.read(navigatorProvider).pop();
        });
    } else {
        header_->setOnBack({});
    }
    const QString name = args_.productName.value_or(QString()).trimmed();
    // Write-off mode wins over the product name. A name of blanks only counts as none, and a
    // non-empty trimmed name proves that productName has a value to dereference.
    header_->setTitle(args_.writeOff ? RS::writeoff() : !name.isEmpty() ? *args_.productName : RS::title());
    refresh_->setEnabled(!busy);

    const bool linked = canLinked();
    // Without a service the page shows the no-permission text even if the capabilities would allow
    // something.
    const bool any =
        service_ && (allowed(u"customer_return") || allowed(u"supplier_return") || allowed(u"write_off") || linked);
    noPermission_->setVisible(!any);
    content_->setVisible(any);
    rebuildTabs(linked);
    for (qsizetype i = 0; i < tabs_.size(); ++i) {
        QString label;
        switch (tabs_[i]) {
        case Tab::actions: label = RS::actions(); break;
        case Tab::requests:
            label = RS::requestsTab();
            // Counts the rows loaded so far, not all that exist: with 20 rows loaded from the
            // first of three pages the label ends in "(20)" and grows with each further page.
            if (linkedModel_->rowCount() > 0) label += u" ("_s + QString::number(linkedModel_->rowCount()) + u')';
            break;
        case Tab::history: label = RS::history(); break;
        }
        if (tabBar_->tabText(int(i)) != label) tabBar_->setTabText(int(i), label);
    }
    progress_->setVisible(busy);
    errorBox_->setVisible(errorText_.has_value());
    errorBox_->setMessage(errorText_.value_or(QString()));
    if (errorBox_->retryButton()) errorBox_->retryButton()->setEnabled(!busy);

    // Actions
    note_->setVisible(!args_.writeOff);
    const bool pending = service_ && service_->pending();
    for (qsizetype i = 0; i < kindCards_.size(); ++i) {
        // While a record is unsettled no kind can be started. startKind() tests the same
        // conditions again before it opens a form.
        kindCards_[i]->setVisible(!pending && allowed(returnsPageKinds[i]));
        kindCards_[i]->setEnabled(!busy);
    }
    cardRow_->setVisible(!pending);
    // Must follow the setVisible() calls above, since arrange() skips hidden cards and nothing
    // else would close the gaps they leave.
    static_cast<ReturnsPageCardRow*>(cardRow_)->relayout();
    pendingCard_->setVisible(pending);
    renderPendingOperation();
    check_->setEnabled(!busy);
    std::optional<QString> failure = checkFailure_;
    // A record that can't be read gets its failure text without any check having been run, which
    // also brings up the forget button below. A failure from an actual check takes precedence.
    if (!failure && pending && service_->pendingUnreadable())
        failure = returnErrorText(ReturnError::of(ReturnRefusal::unreadableRecord));
    pendingFailure_->setVisible(failure.has_value());
    pendingFailure_->setText(failure.value_or(QString()));
    forget_->setVisible(failure.has_value());
    forget_->setEnabled(!busy);
    reports_[1]->setVisible(allowed(u"customer_return") || allowed(u"supplier_return"));
    reports_[2]->setVisible(allowed(u"write_off"));

    // Requests
    const bool linkedRows = linkedModel_->rowCount() > 0;
    // The empty text is a statement about the data, so it waits until no work is running and no
    // error is shown.
    linkedEmpty_->setVisible(!busy && !linkedRows && !errorText_);
    linkedList_->setVisible(linkedRows);
    // Visible only while pages remain: at page 2 of 3 it shows, at 3 of 3 it is hidden.
    linkedMore_->setVisible(linkedPage_ < linkedLastPage_);
    linkedMore_->setEnabled(!busy);

    // History
    const bool listed = busy || historyModel_->rowCount() > 0 || errorText_;
    historyBody_->setCurrentWidget(listed ? static_cast<QWidget*>(historyList_) : historyEmpty_);
    historyMore_->setVisible(listed && historyPage_ < historyLastPage_);
    historyMore_->setEnabled(!busy);
}

// ---- loads

void ReturnsPage::reload() {
    // There is no isBusy() test here: a reload may overtake a running load, and the generation_
    // check in runLoad() and runMoreLinked() then drops the older reply.
    if (!service_) return;
    spawn(runLoad(this, false), this);
}

void ReturnsPage::loadMoreHistory() {
    // The last test keeps a request from going past the final known page, even if the button could
    // still be clicked.
    if (isBusy() || !service_ || historyPage_ >= historyLastPage_) return;
    spawn(runLoad(this, true), this);
}

// Does a full load, or with more set only the next history page. self is a guarded pointer because
// the page may be destroyed during a wait, so it has to be tested after each co_await before use.
// QCoro tasks start at once, so the part before the first wait still runs inside the call from the
// living page.
QCoro::Task<void> ReturnsPage::runLoad(QPointer<ReturnsPage> self, bool more) {
    // This copy keeps the service, and the repository taken from it, alive across the waits even
    // if the page moves on to another service.
    const std::shared_ptr<ReturnsService> service = self->service_;
    if (!service) co_return;
    if (!more) {
        // A newer full load makes the one under way, and any next page, stale.
        ++self->generation_;
        // A next-page request still under way will see the new generation and leave without
        // touching its flag, so the flag is cleared here on its behalf. Otherwise paging_ would
        // stay set.
        self->paging_ = false;
        self->loading_ = true;
    } else {
        self->paging_ = true;
    }
    // Read after the increment above. A next page doesn't raise the number itself, so it belongs
    // to the full load it continues.
    const quint64 generation = self->generation_;
    self->errorText_.reset();
    // Comes before render() so that the unsettled record, if there is one, decides at once whether
    // the kind cards or the pending card is shown.
    service->loadPending();
    self->render();

    const int page = more ? self->historyPage_ + 1 : 1;
    // In write-off mode the history is narrowed to that kind; otherwise all kinds are asked for.
    const std::optional<QString> kind = self->args_.writeOff ? std::optional<QString>(u"write_off"_s) : std::nullopt;
    const std::optional<qint64> productId = self->args_.productId;
    const bool withLinked = !more && self->canLinked();
    ReturnsRepository& repository = service->repository();
    auto listing = repository.list(kind, page, productId);
    const ApiResult<Json> history = co_await std::move(listing);
    std::optional<ApiResult<Json>> linked;
    // Linked requests are asked for only after the history has arrived, so a failed history skips
    // the second request. linked stays empty when it was not asked for, which the code below tells
    // apart from a failure.
    if (history.isSuccess() && withLinked) {
        auto asking = repository.linked(std::nullopt, 1);
        linked.emplace(co_await std::move(asking));
    }
    // An overtaken load leaves loading_ and paging_ alone, because they now belong to the newer
    // one.
    if (!self || generation != self->generation_) co_return;
    // An old shop's rows never join another shop's list.
    const bool current = service->isCurrent() && service == self->service_;
    if (current) {
        const ApiFailure* failure = history.isFailure()             ? &history.failure()
                                    : linked && linked->isFailure() ? &linked->failure()
                                                                    : nullptr;
        // A failure of either request changes none of the rows or page counters, so what was
        // loaded before stays on screen under the error.
        if (failure) {
            self->errorText_ = returnErrorText(*failure);
        } else {
            const QList<Json> rows = returnRows(returnField(history.data(), "data"));
            if (more) {
                self->historyModel_->appendRows(rows);
            } else {
                self->historyModel_->setRows(rows);
                if (linked) {
                    self->linkedModel_->setRows(returnRows(returnField(linked->data(), "data")));
                    self->linkedLastPage_ = returnsPageLastPage(linked->data(), 1);
                } else {
                    // Linked requests were not asked for, so rows from an earlier load are
                    // cleared. With page and last page both 1, the "more" button is hidden too.
                    self->linkedModel_->setRows({});
                    self->linkedLastPage_ = 1;
                }
                self->linkedPage_ = 1;
            }
            // The page number moves only on success, so after a failure "more" asks for the same
            // page again. If the reply names no last page, the fallback is this page, which makes
            // it the last: page 3 gives 3 < 3 and no button.
            self->historyPage_ = page;
            self->historyLastPage_ = returnsPageLastPage(history.data(), page);
        }
    }
    (more ? self->paging_ : self->loading_) = false;
    self->render();
}

void ReturnsPage::loadMoreLinked() {
    // The linked list has its own page counters but shares paging_ and the isBusy() test with the
    // history, which keeps the two from fetching further pages at the same time.
    if (isBusy() || !service_ || linkedPage_ >= linkedLastPage_) return;
    spawn(runMoreLinked(this), this);
}

// Follows the same rules as runLoad() for a next page: it keeps the generation of the last full
// load, holds the service across the wait and moves the counters only on success.
QCoro::Task<void> ReturnsPage::runMoreLinked(QPointer<ReturnsPage> self) {
    const std::shared_ptr<ReturnsService> service = self->service_;
    const quint64 generation = self->generation_;
    self->paging_ = true;
    self->errorText_.reset();
    self->render();
    const int page = self->linkedPage_ + 1;
    auto asking = service->repository().linked(std::nullopt, page);
    const ApiResult<Json> result = co_await std::move(asking);
    // If a reload came in between, it has already cleared paging_ and set the first page again.
    // Appending these rows would leave a hole or a mix in the new list.
    if (!self || generation != self->generation_) co_return;
    if (service->isCurrent() && service == self->service_) {
        if (result.isFailure()) {
            self->errorText_ = returnErrorText(result.failure());
        } else {
            self->linkedModel_->appendRows(returnRows(returnField(result.data(), "data")));
            self->linkedPage_ = page;
            self->linkedLastPage_ = returnsPageLastPage(result.data(), page);
        }
    }
    self->paging_ = false;
    self->render();
}

// ---- moves

void ReturnsPage::startKind(const QString& kind) {
    if (isBusy() || !service_ || service_->pending() || !allowed(kind)) return;
    // The product given to this page goes along to the form as a typed value, so its name and unit
    // are not squeezed into the route text.
    const ReturnFormArgs form{args_.productId, args_.productName, args_.unit};
    spawn(runOpen(this, ReturnsRoutes::form(kind), QVariant::fromValue(form)), this);
}

void ReturnsPage::openHistoryRow(int row) {
    // The row comes from a delegate or a key press, so it is checked against the model before at()
    // is called. A row without an id opens nothing.
    if (isBusy() || row < 0 || row >= historyModel_->rowCount()) return;
    const std::optional<qint64> id = returnspage::rowId(historyModel_->at(row));
    if (!id) return;
    spawn(runOpen(this, ReturnsRoutes::detail(*id), QVariant()), this);
}

void ReturnsPage::openLinkedRow(int row) {
    if (isBusy() || row < 0 || row >= linkedModel_->rowCount()) return;
    const std::optional<qint64> id = returnspage::rowId(linkedModel_->at(row));
    if (!id) return;
    spawn(runOpen(this, ReturnsRoutes::linked(*id), QVariant()), this);
}

// Opens a page and waits until it closes. The result itself is ignored: whatever was done there,
// the lists and the pending record are read again.
QCoro::Task<void> ReturnsPage::runOpen(QPointer<ReturnsPage> self, QString location, QVariant extra) {
    Navigator& navigator = self->container_.read(navigatorProvider);
    const ResultPromise closing = navigator.pushForResult(location, extra);
    (void)co_await closing;
    // The wait can last as long as the user likes, and this page may be gone by its end.
    if (self) self->reload();
}

// Pushes without waiting for the page to close, so no reload follows the return from a report,
// unlike runOpen().
void ReturnsPage::openReport(const QString& location) { container_.read(navigatorProvider).push(location); }

// ---- the unsettled record

void ReturnsPage::checkStatus() {
    // Checking, forgetting and loading all stand behind isBusy(), so a second click during a check
    // starts nothing.
    if (isBusy() || !service_) return;
    spawn(runCheck(this), this);
}

// Asks the service to settle the stored record. A refusal that forgetting can resolve goes to
// checkFailure_, which shows it on the pending card and reveals the forget button; other errors go
// to the page's error box. The first path also requires that the service is still the same, since
// the verdict concerns that service's record.
QCoro::Task<void> ReturnsPage::runCheck(QPointer<ReturnsPage> self) {
    const std::shared_ptr<ReturnsService> service = self->service_;
    self->checking_ = true;
    self->errorText_.reset();
    self->checkFailure_.reset();
    self->render();
    auto recovering = service->recover();
    const ReturnResult<std::optional<ReturnRecovery>> result = co_await std::move(recovering);
    if (!self) co_return;
    // Cleared before the result is looked at, so both outcomes release the back button and the
    // other controls at their render().
    self->checking_ = false;
    if (result.isSuccess()) {
        // A success without an outcome shows no message; the page is only refreshed.
        if (const std::optional<ReturnRecovery> outcome = result.data())
            showSuccess(self,
                        *outcome == ReturnRecovery::completed ? RS::recoveredCompleted() : RS::recoveredAbandoned());
        self->render();
        self->reload();
        co_return;
    }
    // A refusal that no later check can turn: only forgetting the record leads on.
    if (ReturnsService::discardableAfter(result.error()) && service == self->service_)
        self->checkFailure_ = returnErrorText(result.error());
    else
        self->errorText_ = returnErrorText(result.error());
    self->render();
}

void ReturnsPage::forgetOperation() {
    if (isBusy() || !service_) return;
    spawn(runForget(this), this);
}

QCoro::Task<void> ReturnsPage::runForget(QPointer<ReturnsPage> self) {
    const QString label = returnsPageForgetLabel();
    auto asking = confirm(self, label, returnsPageForgetMessage(), label, true);
    const bool yes = co_await std::move(asking);
    // The dialog leaves the event loop running, so the page may have closed, the service may have
    // gone or a load may have started by the time the answer comes. Any of these cancels the
    // discard.
    if (!yes || !self || !self->service_ || self->isBusy()) co_return;
    const std::shared_ptr<ReturnsService> service = self->service_;
    // Set only after the answer: while the question is open the page isn't marked as checking and
    // keeps its back button.
    self->checking_ = true;
    self->render();
    auto discarding = service->discard();
    co_await std::move(discarding);
    if (!self) co_return;
    self->checking_ = false;
    // The failure spoke of the record that was just discarded. The reload then calls
    // loadPending(), and render() decides from the result whether the kind cards return.
    self->checkFailure_.reset();
    self->render();
    self->reload();
}

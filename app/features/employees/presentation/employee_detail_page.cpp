/*
 * Shows one employee in one currency at a time: balance, actions and salary on the left, the
 * history of transactions on the right. The data lives in providers; a change in one that is
 * listened to leads to render(), which first moves the subscriptions to the current currency in
 * watchKey() and then copies the values into the widgets. What render() last saw stays in members
 * such as key_, loaded_, history_ and sets_, and the click handlers work from those. Actions run
 * as coroutines that open a dialog and, where needed, invalidate providers, which leads back to
 * render().
 */
#include "features/employees/presentation/employee_detail_page.h"

#include "core/shop/shop_models.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/employees/employees_texts.h"
#include "features/employees/presentation/employee_balance_card.h"
#include "features/employees/presentation/employee_balance_dialogs.h"
#include "features/employees/presentation/employee_display.h"
#include "features/employees/presentation/employee_form_dialog.h"
#include "features/employees/presentation/employee_transaction_dialogs.h"
#include "features/employees/presentation/employee_transaction_row_delegate.h"
#include "features/employees/presentation/employee_transactions_model.h"
#include "features/employees/presentation/salary_dialog.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/table_list_card.h"
#include "shared/widgets/unsettled_writes_band.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace employees {

namespace {

constexpr int detailLeftWidth = 360;
constexpr int detailAvatarSize = 44;
const QColor earnedColor = QColor::fromRgba(0xFF17B26A);

// A filled tile in its colour: the icon and label, the subtitle under them.
class ActionTile final : public QAbstractButton {
public:
    // The colour is a function asked at each paint, so a tile in a theme's colour follows a change
    // of theme with a mere repaint.
    ActionTile(char16_t glyph, std::function<QColor()> color, QWidget* parent)
        : QAbstractButton(parent), glyph_(glyph), color_(std::move(color)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The label is also the tooltip, because a narrow tile cuts it with an ellipsis when painting.
    void setTexts(const QString& label, const QString& subtitle) {
        setText(label);
        setToolTip(label);
        subtitle_ = subtitle;
        update();
    }
    QString subtitle() const { return subtitle_; }
    QSize sizeHint() const override { return {160, 72}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = color_();
        if (isDown()) fill = fill.darker(115);
        p.setPen(hasFocus() ? QPen(AppTheme::colors().onSurface, 2) : Qt::NoPen);
        p.setBrush(fill);
        // The focus pen is 2 wide and drawn half outside the outline; drawing one pixel in keeps
        // it from being cut at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        const QFont label = theme::uiFont(14, QFont::Bold);
        const QFont small = theme::uiFont(12);
        const QFont icon = theme::iconFont(18);
        const QFontMetrics lm(label), sm(small);
        const int gap = 6;
        // What is left for the label after 12 of padding on each side, the 18 wide icon and the
        // gap. At the hinted width of 160 that is 160 - 24 - 18 - 6 = 112.
        const int avail = width() - 24 - 18 - gap;
        const QString shown = lm.elidedText(text(), Qt::ElideRight, avail);
        const int lineW = 18 + gap + lm.horizontalAdvance(shown);
        const int total = lm.height() + 2 + sm.height();
        int y = (height() - total) / 2;
        // Icon and label are centred as one piece. With a label 80 wide in a tile of 160 the line
        // is 18 + 6 + 80 = 104, so it starts at 28.
        const int x = (width() - lineW) / 2;
        p.setPen(Qt::white);
        p.setFont(icon);
        p.drawText(QRect(x, y, 18, lm.height()), Qt::AlignCenter, QString(QChar(glyph_)));
        p.setFont(label);
        p.drawText(QRect(x + 18 + gap, y, lineW, lm.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        y += lm.height() + 2;
        p.setFont(small);
        p.drawText(QRect(12, y, width() - 24, sm.height()), Qt::AlignCenter,
                   sm.elidedText(subtitle_, Qt::ElideRight, width() - 24));
    }
    // Adds Enter as a way to press the tile; other keys, Space among them, are left to
    // QAbstractButton.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(e);
    }

private:
    char16_t glyph_;
    std::function<QColor()> color_;
    QString subtitle_;
};

// The round badge of the employee's initials.
class InitialsBadge final : public QLabel {
public:
    // The initials come from a name somebody typed in, so they are never to be read as mark-up.
    explicit InitialsBadge(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

protected:
    // The ellipse fills the whole rectangle, so the badge is round only while width and height are
    // equal; buildHeader() fixes both to the same size. The colour is read at each paint and so
    // follows the theme.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor primary = AppColors::primaryColor();
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(primary, 0.12));
        p.drawEllipse(rect());
        p.setPen(primary);
        p.setFont(theme::uiFont(16, QFont::DemiBold));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

}  // namespace

// Gives the shop's currencies, the main one and the enabled ones, from the best source there is. A
// shop list that is absent or empty gives way to the general catalogue, so the page can work
// before the shop's own list has arrived; if the catalogue is empty too, the sets are empty.
EmployeeCurrencySets employeeCurrencySets(const std::optional<ShopCurrencies>& shopCurrencies,
                                          const QList<Currency>& catalogue, std::optional<qint64> shopCurrencyId) {
    if (shopCurrencies && !shopCurrencies->currencies.isEmpty()) {
        // The list's own main currency goes first; the shop's currency id stands in when the list
        // names none, and the result may still be empty.
        std::optional<qint64> main = shopCurrencies->mainId();
        if (!main) main = shopCurrencyId;
        return {*shopCurrencies, main, shopCurrencies->enabled()};
    }
    // From the catalogue each currency counts as enabled. With currencies 1 and 2 and a shop
    // currency of 1, both are enabled and 1 is the main one; without a shop currency none is
    // marked as main.
    ShopCurrencies built;
    for (const Currency& c : catalogue)
        built.currencies << ShopCurrencyOption{c.id, c.code.value_or(QString()), c.name.value_or(QString()), true,
                                               shopCurrencyId && c.id == *shopCurrencyId};
    return {built, shopCurrencyId, built.currencies};
}

// `initial` is the employee the list already had, or nothing. It only fills the header until the
// service's answer is there; nothing on the page edits or deletes by it.
EmployeeDetailPage::EmployeeDetailPage(ProviderContainer& container, qint64 employeeId, std::optional<Employee> initial,
                                       QWidget* parent)
    : QWidget(parent), container_(container), id_(employeeId), initial_(std::move(initial)) {
    setObjectName(u"employeeDetailPage"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 20);
    outer->setSpacing(16);
    outer->addWidget(buildHeader());
    // The retry reads key_ when it is pressed, not now, so it reloads the currency shown at that
    // moment.
    body_ = new AsyncStack([this] { reload(key_.currencyId); }, 36, 4, this);
    body_->setObjectName(u"employeeBody"_s);
    body_->setContent(buildContent());
    outer->addWidget(body_, 1);

    // One callback is enough for all five: render() reads whatever it needs itself, so it does not
    // matter which provider changed.
    const auto again = [this] { render(); };
    subscriptions_ += container_.listen(employeePermsProvider, again);
    // This one decides which currency the page is on. A change of it makes watchKey() drop the old
    // employee and history and listen to the new ones.
    subscriptions_ += container_.listen(employeeEffectiveCurrencyProvider(id_), again);
    subscriptions_ += container_.listen(employeeShopCurrenciesProvider, again);
    subscriptions_ += container_.listen(currenciesProvider, again);
    subscriptions_ += container_.listen(selectedShopProvider, again);
    // Comes last because it writes to the widgets built above and then makes the first render().
    retranslate();
}

// The subscriptions hold callbacks into this page. They are closed first, so that no provider can
// call render() while the members are being destroyed.
EmployeeDetailPage::~EmployeeDetailPage() {
    salaries_.close();
    keyed_.clear();
    subscriptions_.clear();
}

QWidget* EmployeeDetailPage::buildHeader() {
    auto* head = new QWidget(this);
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    back_ = iconButton(icons::arrowBack, u"employeeBack"_s, head);
    connect(back_, &QToolButton::clicked, this, [this] { leave(); });
    row->addWidget(back_);
    avatar_ = new InitialsBadge(head);
    avatar_->setObjectName(u"employeeAvatar"_s);
    avatar_->setFixedSize(detailAvatarSize, detailAvatarSize);
    avatar_->setAlignment(Qt::AlignCenter);
    row->addWidget(avatar_);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    title_ = plainLabel(u"largeTitle"_s, head);
    title_->setObjectName(u"employeeTitle"_s);
    // An ignored width lets a long name be cut instead of widening the whole header; the full name
    // is in the tooltip that renderHeader() sets.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(title_);
    phone_ = plainLabel(u"secondary"_s, head);
    phone_->setObjectName(u"employeePhone"_s);
    names->addWidget(phone_);
    row->addLayout(names, 1);
    refresh_ = iconButton(icons::refresh, u"employeeRefresh"_s, head);
    connect(refresh_, &QToolButton::clicked, this, [this] { reload(key_.currencyId); });
    row->addWidget(refresh_);
    edit_ = new AppButton(AppButton::Variant::Outlined, head);
    edit_->setObjectName(u"editEmployeeButton"_s);
    edit_->setIcon(glyphIcon(icons::edit, AppColors::primaryColor(), 18));
    // Works on the employee as last loaded. If a reload has emptied loaded_ in the meantime, the
    // click does nothing.
    connect(edit_, &QPushButton::clicked, this, [this] {
        if (loaded_) spawn(showEditEmployeeDialog(this, container_, *loaded_), this);
    });
    row->addWidget(edit_);
    delete_ = new AppButton(AppButton::Variant::Outlined, head);
    delete_->setObjectName(u"deleteEmployeeButton"_s);
    setTone(delete_, u"dangerOutline"_s);
    delete_->setIcon(glyphIcon(icons::deleteOutline, AppColors::errorColor(), 18));
    connect(delete_, &QPushButton::clicked, this, [this] {
        if (loaded_) spawn(removeEmployee(*loaded_), this);
    });
    row->addWidget(delete_);
    // Both stay hidden until renderHeader() sees a loaded employee and the right to manage him.
    edit_->hide();
    delete_->hide();
    return head;
}

// Builds the widgets once; afterwards render() only fills, shows and hides them. Parts that depend
// on rights or on the currencies start hidden, so that they do not flash up before the data is
// known.
QWidget* EmployeeDetailPage::buildContent() {
    auto* content = new QWidget(this);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    auto* scroll = new QScrollArea(content);
    scroll->setObjectName(u"employeeLeftColumn"_s);
    scroll->setProperty("role", u"clearScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // The column takes the fixed width of the area, and with the horizontal bar switched off only
    // its height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedWidth(detailLeftWidth);
    auto* left = new QWidget(scroll);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The band holds this shop's writes whose outcome is not known yet. The check is given the
    // container and not the page, so it does not depend on the page's members.
    band_ = new UnsettledWritesBand(
        container_, employeeSalaryFamily,
        [&container = container_](UnsettledWrite write) {
            return checkUnsettledEmployeeTransaction(container, std::move(write));
        },
        left);
    // A write that has been settled may have changed the balance and the history, so both are
    // fetched again.
    connect(band_, &UnsettledWritesBand::settled, this, [this] { reload(key_.currencyId); });
    column->addWidget(band_);

    currencyRow_ = new QWidget(left);
    currencyRow_->setObjectName(u"employeeCurrencyRow"_s);
    auto* currencyLine = new QHBoxLayout(currencyRow_);
    currencyLine->setContentsMargins(0, 0, 0, 0);
    currencyLine->setSpacing(8);
    chipsBox_ = new QWidget(currencyRow_);
    chipsFlow_ = new FlowLayout(chipsBox_, 6, 6);
    chipsFlow_->setContentsMargins(0, 0, 0, 0);
    currencyLine->addWidget(chipsBox_, 1);
    gear_ = iconButton(icons::settings, u"employeeCurrencies"_s, currencyRow_);
    // The arguments are copied at the click: render() may replace sets_ and visible_ while the
    // dialog is open.
    connect(gear_, &QToolButton::clicked, this,
            [this] { spawn(openCurrencies(sets_.enabled, visible_, sets_.mainId, key_.currencyId), this); });
    currencyLine->addWidget(gear_, 0, Qt::AlignTop);
    currencyRow_->hide();
    column->addWidget(currencyRow_);

    balance_ = new EmployeeBalanceCard(left);
    column->addWidget(balance_);

    actions_ = new QWidget(left);
    actions_->setObjectName(u"employeeActions"_s);
    auto* actionsColumn = new QVBoxLayout(actions_);
    actionsColumn->setContentsMargins(0, 0, 0, 0);
    actionsColumn->setSpacing(12);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    earnedTile_ = new ActionTile(
        icons::arrowUp, [] { return earnedColor; }, actions_);
    earnedTile_->setObjectName(u"addEarnedTile"_s);
    // Unlike the fixed green of the other tile, this colour comes from the theme and is asked for
    // at each paint.
    paidTile_ = new ActionTile(
        icons::arrowDown, [] { return AppColors::errorColor(); }, actions_);
    paidTile_->setObjectName(u"addPaidTile"_s);
    // True records what the employee has earned, false in the next line what was paid to him.
    connect(earnedTile_, &QAbstractButton::clicked, this, [this] { spawn(addTransaction(true), this); });
    connect(paidTile_, &QAbstractButton::clicked, this, [this] { spawn(addTransaction(false), this); });
    tiles->addWidget(earnedTile_, 1);
    tiles->addWidget(paidTile_, 1);
    actionsColumn->addLayout(tiles);

    salaryCard_ = new CardFrame(actions_);
    salaryCard_->setObjectName(u"salaryCard"_s);
    salaryCard_->setClickable(true);
    salaryCard_->setFocusPolicy(Qt::StrongFocus);
    auto* salaryLine = new QHBoxLayout;
    salaryLine->setSpacing(12);
    auto* calendar = new QLabel(salaryCard_);
    calendar->setFont(theme::iconFont(22));
    calendar->setText(QString(QChar(icons::calendar)));
    setTone(calendar, u"primary"_s);
    salaryLine->addWidget(calendar);
    salaryTitle_ = plainLabel(u"body"_s, salaryCard_, true);
    salaryTitle_->setObjectName(u"salaryCardTitle"_s);
    salaryTitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    salaryLine->addWidget(salaryTitle_, 1);
    salaryChevron_ = new QLabel(salaryCard_);
    salaryChevron_->setFont(theme::iconFont(22));
    salaryChevron_->setText(QString(QChar(icons::chevronRight)));
    setTone(salaryChevron_, u"muted"_s);
    salaryLine->addWidget(salaryChevron_);
    salarySpinner_ = new Spinner(16, 2, {}, salaryCard_);
    salarySpinner_->setObjectName(u"salarySpinner"_s);
    salarySpinner_->hide();
    salaryLine->addWidget(salarySpinner_);
    salaryCard_->body()->addLayout(salaryLine);
    // A second click while the salaries are being fetched or the dialog is open is ignored;
    // openSalary() checks the same flag once more.
    connect(salaryCard_, &CardFrame::clicked, this, [this] {
        if (!openingSalary_) spawn(openSalary(key_.currencyId, sets_.enabled), this);
    });
    actionsColumn->addWidget(salaryCard_);
    // Recording and salary are only for those who may manage employees; render() shows the block
    // once the rights say so.
    actions_->hide();
    column->addWidget(actions_);
    column->addStretch(1);
    scroll->setWidget(left);
    row->addWidget(scroll);
    scroll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    const int deleteSlot = EmployeeTransactionRowDelegate::deleteWidth;
    const TableListCard table = tableListCard(
        content, EmployeeTransactionRowDelegate::columnFlex(), EmployeeTransactionRowDelegate::sidePadding,
        [this] { reload(key_.currencyId); }, icons::receipt, u"employeeTransactions"_s);
    table.card->setObjectName(u"employeeTransactionsCard"_s);
    tableTitle_ = plainLabel(u"sectionTitle"_s, table.card);
    tableTitle_->setObjectName(u"transactionsTitle"_s);
    tableTitle_->setContentsMargins(16, 14, 16, 2);
    table.card->body()->insertWidget(0, tableTitle_);
    header_ = table.header;
    // Rows keep room at their right end for the delete button. The heads give up the same width,
    // so that they end where the columns do.
    header_->setContentsMargins(0, 0, deleteSlot, 0);
    // Column 2 is the description, the one head that may break into lines; fitColumns() counts on
    // this when it measures words.
    header_->label(2)->setWordWrap(true);
    progress_ = table.progress;
    progress_->setObjectName(u"transactionsProgress"_s);
    // The table's own stack is set to its content for good: loading and errors are shown by body_,
    // which stands around the whole page below the header.
    table.body->showContent();
    tableContent_ = table.content;
    empty_ = table.empty;
    list_ = table.list;
    model_ = new EmployeeTransactionsModel(list_);
    delegate_ = new EmployeeTransactionRowDelegate(list_);
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    // Two filters, because the events arrive at different objects: mouse and resize at the
    // viewport, keys at the list.
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);
    // The signal tells the row but not the place, so the place comes from lastPress_. The delete
    // area counts only on a row that can be deleted; a click there on another row opens the
    // details like the rest of it.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (model_->isDeletable(index.row()) &&
            EmployeeTransactionRowDelegate::deleteRect(list_->visualRect(index)).contains(lastPress_))
            deleteRow(index.row());
        else
            openDetails(index.row());
    });
    row->addWidget(table.card, 1);
    return content;
}

bool EmployeeDetailPage::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A filter sees the event before the list does, so lastPress_ is already up to date when the
    // list emits clicked. The release overwrites the press: where the button was let go decides.
    if (watched == list_->viewport() && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease))
        lastPress_ = static_cast<QMouseEvent*>(event)->position().toPoint();
    // The viewport's width decides how the columns fit, so the heads are placed again with each
    // new width, including when a scroll bar takes some of it.
    if (watched == list_->viewport() && type == QEvent::Resize) placeHeads();
    if (watched == list_ && type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Without a current row this is -1, and both keys then go on to the list as usual.
        const int row = list_->currentIndex().row();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && row >= 0) {
            openDetails(row);
            return true;
        }
        // deleteRow() itself checks that the row may be deleted; otherwise the key is taken and
        // nothing happens.
        if (key->key() == Qt::Key_Delete && row >= 0) {
            deleteRow(row);
            return true;
        }
    }
    if (watched == list_->viewport() && type == QEvent::MouseMove) {
        const QModelIndex at = list_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // The tooltip is there only over a delete button that works. Elsewhere it is set to an
        // empty string, which takes the last one away.
        const bool overDelete = at.isValid() && model_->isDeletable(at.row()) &&
                                EmployeeTransactionRowDelegate::deleteRect(list_->visualRect(at))
                                    .contains(static_cast<QMouseEvent*>(event)->position().toPoint());
        list_->viewport()->setToolTip(overDelete ? EmpText().deleteLabel() : QString());
    }
    return QWidget::eventFilter(watched, event);
}

// Keeps exactly one pair of subscriptions, to the employee and the history in the current
// currency. render() calls it before reading either, so that what it reads is also what it listens
// to.
void EmployeeDetailPage::watchKey() {
    const EmployeeKey key{container_.read(employeeEffectiveCurrencyProvider(id_)), id_};
    // keyWatched_ covers the very first call: key_ has a value before anything is watched, and
    // equality alone could skip the subscriptions.
    if (key == key_ && keyWatched_) return;
    key_ = key;
    keyWatched_ = true;
    // Drops the old pair before the new one is added, or changes in the currency just left would
    // go on redrawing the page.
    keyed_.clear();
    const auto again = [this] { render(); };
    keyed_ += container_.listen(employeeProvider(key_), again);
    keyed_ += container_.listen(employeeHistoryProvider(key_), again);
}

// Can run at any time and any number of times, since each part is worked out anew from the
// providers. The rights are read first because the salaries, the buttons and the rows depend on
// them, and the key before the employee and the history are read by it. A right to manage that is
// lost later closes the subscription to the salaries again.
void EmployeeDetailPage::render() {
    perms_ = container_.read(employeePermsProvider);
    watchKey();
    // The salaries are asked for only by who may see them.
    if (perms_.canManage && !salaries_.isActive())
        salaries_ = container_.listen(employeeSalariesProvider(id_), [this] { render(); });
    else if (!perms_.canManage && salaries_.isActive())
        salaries_.close();

    const AsyncValue<Employee> employee = container_.read(employeeProvider(key_));
    // A copy, so the handlers do not depend on the provider's value living on; without a value it
    // is emptied, and edit and delete do nothing.
    loaded_ = employee.valueIf() ? std::optional<Employee>(*employee.valueIf()) : std::nullopt;
    renderHeader(loaded_ ? &*loaded_ : nullptr);

    const AsyncValue<EmployeeTransactionHistory> history = container_.read(employeeHistoryProvider(key_));
    // A value is shown even while a newer one is loading: the rows stay and only the progress line
    // appears. The full loader or the error takes over only when there is no value at all.
    if (const EmployeeTransactionHistory* h = history.valueIf()) {
        body_->showContent();
        history_ = *h;
        balance_->setHistory(*h, history.isLoading());
        // The rights go along with the rows, as the model decides for each row whether it can be
        // deleted.
        model_->setHistory(h->currencyCode, h->transactions, perms_.canManage, perms_.canDeleteCashExpense);
        fitColumns();
        // Page 0 of the stack is the empty state, page 1 the list.
        tableContent_->setCurrentIndex(h->transactions.isEmpty() ? 0 : 1);
        progress_->setVisible(history.isLoading());
    } else {
        // With the history gone addTransaction() does nothing, since it takes the currency code
        // and the cash register setting from it.
        history_.reset();
        if (history.hasError())
            body_->showError(localizedMessage(history.error()));
        else
            body_->showLoading();
    }
    renderCurrencies(loaded_ ? &*loaded_ : nullptr);
    actions_->setVisible(perms_.canManage);
    renderSalary();
}

// The columns as wide as the rows and the heads need, measured again whenever either changes.
// The description's head wraps: its longest word is what it needs.
void EmployeeDetailPage::fitColumns() {
    QList<int> heads;
    for (int i = 0; i < header_->columnCount(); ++i) {
        QLabel* head = header_->label(i);
        // A font from the style sheet is applied when the label is polished; measured earlier, the
        // width would be that of the default font.
        head->ensurePolished();
        const QMargins m = head->contentsMargins();
        // For the description's head only the widest word counts: "Nima uchun (ixtiyoriy)?" is
        // split into three, and the widest of them sets the need. The other heads are measured
        // whole.
        int need = 0;
        for (const QString& word : i == 2 ? head->text().split(u' ') : QStringList{head->text()})
            need = std::max(need, head->fontMetrics().horizontalAdvance(word));
        // The margins belong to the need because the text is laid out inside them. A word of 70
        // with a right margin of 12 asks for 83, the last pixel being a spare one.
        heads << need + m.left() + m.right() + 1;
    }
    // Measures before placeHeads(), which asks the delegate for the minimums that follow from it.
    delegate_->measure(*model_, heads);
    placeHeads();
    // The delegate's widths have changed without any signal from the model, so the rows have to be
    // repainted by hand.
    list_->viewport()->update();
}

// The user's head goes with its column when the user stands under the date.
void EmployeeDetailPage::placeHeads() {
    // The rows and the heads take their widths from the same delegate, which keeps them in line. A
    // minimum of 0 for column 4 means that the user has no column of his own at this width.
    const QList<int> minimums = delegate_->columnMinimums(list_->viewport()->width());
    header_->label(4)->setVisible(minimums.value(4) > 0);
    header_->setColumnMinimums(minimums);
}

// The loaded employee goes before the one handed over, and with neither the header is neutral. The
// pointer is null until loading has succeeded, which is also what keeps the two buttons hidden.
void EmployeeDetailPage::renderHeader(const Employee* loaded) {
    const Employee* shown = loaded ? loaded : (initial_ ? &*initial_ : nullptr);
    const QString name = shown ? shown->name.trimmed() : QString();
    avatar_->setText(employeeInitials(name));
    // A name that is missing or made of spaces gives way to the general title, so the header is
    // never blank.
    title_->setText(name.isEmpty() ? EmpText().employeeDetails() : name);
    title_->setToolTip(name);
    const QString phone = shown && shown->phoneNumber ? shown->phoneNumber->trimmed() : QString();
    phone_->setText(phone);
    phone_->setVisible(!phone.isEmpty());
    // Only a loaded employee can be edited or deleted: the one handed over may be stale.
    edit_->setVisible(perms_.canManage && loaded);
    delete_->setVisible(perms_.canManage && loaded);
}

// Works out which currencies can be chosen and brings the row of chips in line with them. A null
// employee means that his own choice of currencies is not known yet.
void EmployeeDetailPage::renderCurrencies(const Employee* loaded) {
    const std::optional<UserShop> shop = container_.read(selectedShopProvider);
    const std::optional<qint64> shopCurrency =
        shop && shop->currency ? std::optional<qint64>(shop->currency->id) : std::nullopt;
    const std::optional<ShopCurrencies> shopCurrencies =
        container_.read(employeeShopCurrenciesProvider).valueOr(std::nullopt);
    sets_ = employeeCurrencySets(shopCurrencies, container_.read(currenciesProvider).valueOr({}), shopCurrency);
    // The currency on screen is passed along with the employee's own set, as the result has to
    // suit the page as it stands.
    visible_ = sets_.shop.forParty(loaded ? loaded->enabledCurrencyIds : std::nullopt, key_.currencyId);
    // The row with the gear needs two enabled currencies in the shop, the chips also two visible
    // for this employee. With two in the shop and one for him the gear stands alone, and through
    // it the second can be switched on.
    currencyRow_->setVisible(sets_.enabled.size() >= 2);
    QList<std::pair<qint64, QString>> wanted;
    if (sets_.enabled.size() >= 2 && visible_.size() >= 2)
        for (const ShopCurrencyOption& c : visible_) wanted.append({c.id, c.code.toUpper()});
    // Chips are made anew only when their ids or codes have changed; an ordinary render() leaves
    // them standing and only sets which one is checked.
    if (wanted != chipModel_) {
        // chipModel_ and chips_ run in parallel: the same index is the same currency in both.
        // Change them together, because the last line of this method relies on it.
        chipModel_ = wanted;
        chips_.clear();
        // Later: a chip may be the sender of the click that brought us here.
        while (QLayoutItem* item = chipsFlow_->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                // Deletion waits for the event loop, so the old chip is hidden now and does not
                // show among the new ones until then.
                w->hide();
                w->deleteLater();
            }
            // takeAt() hands over the layout item but not the widget in it, so the two are
            // disposed of separately.
            delete item;
        }
        for (const auto& [id, code] : wanted) {
            auto* chip = new AppButton(AppButton::Variant::Chip, chipsBox_);
            chip->setObjectName(u"currencyChip_"_s + QString::number(id));
            chip->setCheckable(true);
            // A currency without a code is shown by its id, so that no chip is blank.
            chip->setText(code.isEmpty() ? QString::number(id) : code);
            // A plain copy for the lambda, because capturing a structured binding directly is not
            // allowed before C++20.
            const qint64 picked = id;
            connect(chip, &QPushButton::clicked, this, [this, picked] { pickCurrency(picked); });
            chipsFlow_->addWidget(chip);
            chips_ << chip;
        }
    }
    // A checkable chip switches itself at a click, so the state is set for all of them here:
    // clicking the chosen one again would otherwise leave none checked.
    for (qsizetype i = 0; i < chips_.size(); ++i) chips_[i]->setChecked(chipModel_.at(i).first == key_.currencyId);
}

// The salary in the currency on screen, if there is one. Nothing comes back without the right to
// manage, while the salaries have no value yet, or when none is set in this currency; the card
// reads the same in all three cases. The rights are checked first, so that the provider is not
// even asked without them.
std::optional<EmployeeSalary> EmployeeDetailPage::shownSalary() const {
    if (!perms_.canManage) return std::nullopt;
    const AsyncValue<QList<EmployeeSalary>> salaries = container_.read(employeeSalariesProvider(id_));
    if (const QList<EmployeeSalary>* list = salaries.valueIf())
        for (const EmployeeSalary& s : *list)
            if (s.currencyId == key_.currencyId) return s;
    return std::nullopt;
}

QString EmployeeDetailPage::salaryCardText() const { return salaryTitle_->text(); }

// Also called by openSalary() on its own, as only the card changes then. The spinner stands in for
// the chevron, and the card takes no clicks while it turns.
void EmployeeDetailPage::renderSalary() {
    const std::optional<EmployeeSalary> salary = shownSalary();
    salaryTitle_->setText(salary ? employeeSalarySummary(*salary) : EmpText().salaryNotSet());
    salaryChevron_->setVisible(!openingSalary_);
    salarySpinner_->setVisible(openingSalary_);
    salaryCard_->setClickable(!openingSalary_);
}

// The choice is written to a provider and not to key_: if it changes the effective currency,
// render() is called and watchKey() takes up the new key.
void EmployeeDetailPage::pickCurrency(qint64 currencyId) {
    container_.notifier(employeeCurrencyProvider(id_)).set(currencyId);
    render();  // the chip already chosen stays chosen
}

// The currency is a parameter because a dialog may have been opened in one that is no longer shown
// when it closes. Employee and history are kept per currency, the salaries per employee. The
// listeners then bring the new values to render().
void EmployeeDetailPage::reload(qint64 currencyId) {
    container_.invalidate(employeeProvider({currencyId, id_}));
    container_.invalidate(employeeHistoryProvider({currencyId, id_}));
    container_.invalidate(employeeSalariesProvider(id_));
}

void EmployeeDetailPage::leave() { container_.read(navigatorProvider).backOrReplace(u"/employees"_s); }

// Fetches the salaries, picks the one in the given currency and opens the dialog with it, or with
// none. The currency and the list are taken by value at the click, so a chip pressed while the
// fetch runs does not change what the dialog is about.
QCoro::Task<void> EmployeeDetailPage::openSalary(qint64 currencyId, QList<ShopCurrencyOption> enabled) {
    if (openingSalary_) co_return;
    // Set before the first co_await, so that a second click already finds it.
    openingSalary_ = true;
    renderSalary();
    QPointer<EmployeeDetailPage> self(this);
    // Runs on each way out, after a failure as well as after the dialog, so the card cannot be
    // left with its spinner. If the page is gone there is nothing to put back.
    const auto clear = qScopeGuard([self] {
        if (!self) return;
        self->openingSalary_ = false;
        self->renderSalary();
    });
    // Taken into locals while the page is surely alive; after a co_await its members may be read
    // only once `self` has been checked.
    ProviderContainer& container = container_;
    const qint64 employeeId = id_;
    // Each opening reads the schedules anew.
    container.invalidate(employeeSalariesProvider(employeeId));
    const ApiResult<QList<EmployeeSalary>> fresh = co_await container.future(employeeSalariesProvider(employeeId));
    // The page may have been closed during the fetch, and then there is nothing to open the dialog
    // on.
    if (!self) co_return;
    if (fresh.isFailure()) {
        const QString message = localizedMessage(fresh.failure());
        // An error whose message is empty still gets a general text, so the failure is never
        // silent.
        showError(self, message.isEmpty() ? EmpText().somethingWentWrong() : message);
        co_return;
    }
    std::optional<EmployeeSalary> salary;
    for (const EmployeeSalary& s : fresh.data())
        if (s.currencyId == currencyId) {
            salary = s;
            break;
        }
    // The code comes from the saved salary, and if it has none, from the shop's enabled
    // currencies. It stays empty when neither knows it.
    QString code = salary ? salary->currencyCode.value_or(QString()) : QString();
    if (code.isEmpty())
        for (const ShopCurrencyOption& c : enabled)
            if (c.id == currencyId && !c.code.isEmpty()) {
                code = c.code;
                break;
            }
    QCoro::Task<bool> dialog = showEmployeeSalaryDialog(self, container, code, currencyId, employeeId, salary);
    // Waits until the dialog has closed, and that is why the spinner turns until then.
    co_await std::move(dialog);
}

// The arguments are values because the coroutine outlives the click, and render() may have
// replaced the page's own sets by the time the dialog closes.
QCoro::Task<void> EmployeeDetailPage::openCurrencies(QList<ShopCurrencyOption> enabled,
                                                     QList<ShopCurrencyOption> visible, std::optional<qint64> mainId,
                                                     qint64 currencyId) {
    QPointer<EmployeeDetailPage> self(this);
    ProviderContainer& container = container_;
    const qint64 employeeId = id_;
    QList<qint64> ids;
    for (const ShopCurrencyOption& c : visible) ids << c.id;
    QCoro::Task<std::optional<PartyCurrencies>> dialog =
        showEmployeeCurrenciesDialog(this, container, employeeId, ids, mainId, enabled);
    const std::optional<PartyCurrencies> result = co_await std::move(dialog);
    if (!self) co_return;
    // If the currency on screen has just been switched off for this employee, the first of the
    // remaining ones is chosen: with 2 shown and a result of 1 and 3 the page goes to 1. An empty
    // result leaves the choice as it is.
    if (result && !result->enabledCurrencyIds.isEmpty() && !result->enabledCurrencyIds.contains(currencyId))
        container.notifier(employeeCurrencyProvider(employeeId)).set(result->enabledCurrencyIds.first());
    // Happens also when the dialog was dismissed without a result, and for the currency it was
    // opened in. The list of employees is refreshed with it.
    self->reload(currencyId);
    container.invalidate(employeesProvider);
}

// The employee is a copy, since loaded_ may change or empty while the question is on screen.
QCoro::Task<void> EmployeeDetailPage::removeEmployee(Employee employee) {
    QPointer<EmployeeDetailPage> self(this);
    QCoro::Task<bool> asking = confirmDeleteEmployee(this, container_, std::move(employee));
    const bool deleted = co_await std::move(asking);
    // A refusal or a failed deletion leaves the page where it is, and a page already gone has
    // nowhere to go back from.
    if (deleted && self) self->leave();
}

// Without a loaded history there is no dialog, because the currency code and the permission to pay
// from the register come from it. The register is offered for a payout only. Nothing of the page
// is touched after the wait, so no guard is needed here.
QCoro::Task<void> EmployeeDetailPage::addTransaction(bool income) {
    if (!history_) co_return;
    QCoro::Task<bool> dialog = showEmployeeTransactionDialog(this, container_, history_->currencyCode, key_.currencyId,
                                                             id_, income, !income && history_->canDeductFromCash);
    co_await std::move(dialog);
}

void EmployeeDetailPage::deleteRow(int row) {
    // The Delete key comes here without a check of its own, so the row is checked at this point
    // for both ways in.
    if (!model_->isDeletable(row)) return;
    // The id is read now: the rows may shift while the question is open, the id stays that of the
    // row that was picked.
    spawn(confirmDeleteEmployeeTransaction(this, container_, id_, model_->items().at(row).transactionId), this);
}

void EmployeeDetailPage::openDetails(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    spawn(showEmployeeTransactionDetails(this, model_->currencyCode(), model_->items().at(row)), this);
}

// Runs at the end of the constructor and at each change of language. The order matters: texts
// first, then the widths measured from them, then render() for what mixes words with data, such as
// the title and the salary line.
void EmployeeDetailPage::retranslate() {
    const EmpText t;
    back_->setToolTip(t.back());
    refresh_->setToolTip(l10n::tr(u"Попробовать снова", u"Qayta urinish"));
    edit_->setText(t.edit());
    delete_->setText(t.deleteLabel());
    gear_->setToolTip(t.partyCurrenciesTitle());
    // The members know the tiles only as a more general type, as ActionTile is local to this file.
    // The cast holds because buildContent() makes both of them as ActionTile.
    static_cast<ActionTile*>(earnedTile_)->setTexts(t.addEarned(), t.earnedSubtitle());
    static_cast<ActionTile*>(paidTile_)->setTexts(t.addPaid(), t.paidSubtitle());
    tableTitle_->setText(t.transactions());
    // The order is that of the delegate's columns. Other methods count on it by number: 1 is the
    // amount, 2 the description, 4 the user.
    header_->setLabels({t.type(), l10n::tr(u"Сумма", u"Miqdori"),
                        l10n::tr(u"Зачем (необязательный)?", u"Nima uchun (ixtiyoriy)?"), t.date(), t.user()});
    header_->label(1)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Has to be set before fitColumns(), which adds the label's margins to the width the head
    // needs.
    header_->label(1)->setContentsMargins(0, 0, EmployeeTransactionRowDelegate::amountGap, 0);
    empty_->setTitle(t.noTransactions());
    fitColumns();
    render();
    list_->viewport()->update();
    balance_->update();
}

void EmployeeDetailPage::changeEvent(QEvent* event) {
    // Only the page's own texts are renewed here; the event still goes on to QWidget.
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace employees

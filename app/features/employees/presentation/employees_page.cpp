/*
 * Builds the page and keeps it in step with the container's providers. Rights, query and list each
 * have a render method that reads the current value and sets the widgets from it. Input goes the
 * other way: handlers write to the query notifier, invalidate the list provider or start a dialog,
 * and new rows come back through the listener, not from the handler. renderRights() stands above
 * the rest, since it picks the notice or the main view and opens or closes the listening to the
 * list.
 */
#include "features/employees/presentation/employees_page.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/employees/employees_controller.h"
#include "features/employees/employees_texts.h"
#include "features/employees/presentation/employee_balance_dialogs.h"
#include "features/employees/presentation/employee_form_dialog.h"
#include "features/employees/presentation/employee_glyphs.h"
#include "features/employees/presentation/employee_row_delegate.h"
#include "features/employees/presentation/employees_list_model.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/no_access_view.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/table_list_card.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace employees {

namespace {
constexpr int searchWidth = 320;
// This order is shared: the chips are created in it, renderQuery() compares by the same index, and
// retranslate() gives out its texts by it. A period added here needs its text at the same place
// there.
const QStringList chipPeriods{salaryPeriodAll, salaryPeriodMonthly, salaryPeriodDaily};

// Follows the order of the table's columns; retranslate() right-aligns positions 2 and 3, the
// balance and the creation date.
QStringList headLabels() {
    const EmpText t;
    return {l10n::tr(u"Имя", u"Ism"), l10n::tr(u"Телефон номер", u"Telefon"), l10n::tr(u"Баланс", u"Hisob"),
            t.createdAt()};
}
}  // namespace

// The widgets are built first, because the render methods use them without null checks. The calls
// at the end then paint the first state from what the providers hold now.
EmployeesPage::EmployeesPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), search_(container.read(clockProvider), searchDelayMs) {
    setObjectName(u"employeesPage"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 20);
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);

    auto* denied = new QWidget(stack_);
    denied->setObjectName(u"employeesNoAccess"_s);
    auto* deniedColumn = new QVBoxLayout(denied);
    deniedColumn->setContentsMargins(0, 0, 0, 0);
    deniedTitle_ = plainLabel(u"largeTitle"_s, denied);
    deniedColumn->addWidget(deniedTitle_);
    deniedColumn->addStretch(1);
    noAccess_ = new NoAccessView(denied);
    deniedColumn->addWidget(noAccess_, 0, Qt::AlignCenter);
    deniedColumn->addStretch(2);
    // The order of these two additions fixes the indexes that renderRights() switches between: 0
    // is the notice, 1 the main view.
    stack_->addWidget(denied);
    stack_->addWidget(buildMain());
    stack_->setCurrentIndex(1);

    subscriptions_ += container_.listen(employeePermissionsProvider, [this] { renderRights(); });
    subscriptions_ += container_.listen(employeePermsProvider, [this] { renderRights(); });
    subscriptions_ += container_.listen(employeesQueryProvider, [this] { renderQuery(); });
    // The filter applied is the one shown.
    {
        // With signals on, filling the field would reach onSearchEdited() and schedule a search
        // that is already applied. Blocking them also skips its update of the clear button, hence
        // the explicit setVisible() below.
        const QSignalBlocker quiet(searchField_);
        searchField_->setText(container_.read(employeesQueryProvider).search);
    }
    clear_->setVisible(!searchField_->text().isEmpty());
    // Comes before renderRights(), so the list is not yet listened to and only the fixed texts are
    // set.
    retranslate();
    renderRights();
    renderQuery();
}

// The body runs while all the members still exist, so the pending search and the listeners are
// ended before anything they use is destroyed.
EmployeesPage::~EmployeesPage() {
    search_.dispose();
    listSubscription_.close();
    subscriptions_.clear();
}

// Needs stack_ as the parent and fills in most of the widget pointers. Labels stay without text
// until retranslate(), and what depends on rights or data starts hidden until a render method
// shows it.
QWidget* EmployeesPage::buildMain() {
    auto* main = new QWidget(stack_);
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* head = new QHBoxLayout();
    head->setSpacing(12);
    title_ = plainLabel(u"largeTitle"_s, main);
    title_->setObjectName(u"employeesTitle"_s);
    head->addWidget(title_);
    count_ = plainLabel(u"secondary"_s, main);
    count_->setObjectName(u"employeesCount"_s);
    count_->hide();
    head->addWidget(count_);
    head->addStretch(1);
    refresh_ = iconButton(icons::refresh, u"employeesRefresh"_s, main);
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(employeesProvider); });
    head->addWidget(refresh_);
    add_ = new AppButton(AppButton::Variant::Filled, main);
    add_->setObjectName(u"addEmployeeButton"_s);
    add_->setIcon(glyphIcon(icons::personAdd, Qt::white, 18));
    add_->hide();
    connect(add_, &QPushButton::clicked, this, [this] {
        // The dialog reloads the list itself.
        spawn(showAddEmployeeDialog(this, container_), this);
    });
    head->addWidget(add_);
    column->addLayout(head);

    auto* toolbar = new QWidget(main);
    auto* flow = new FlowLayout(toolbar, 10, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    searchField_ = new QLineEdit(toolbar);
    searchField_->setObjectName(u"employeesSearch"_s);
    searchField_->setFixedWidth(searchWidth);
    // Leaves room at the right end for the clear button, which is a child lying over the field and
    // is placed by eventFilter(), not by a layout.
    searchField_->setTextMargins(0, 0, 30, 0);
    searchField_->addAction(glyphIcon(icons::search, AppTheme::colors().hint, 18), QLineEdit::LeadingPosition);
    clear_ = iconButton(icons::close, u"employeesSearchClear"_s, searchField_, IconButtonTone::normal, 16);
    clear_->setFixedSize(24, 24);
    clear_->hide();
    searchField_->installEventFilter(this);
    connect(clear_, &QToolButton::clicked, this, [this] { clearSearch(); });
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) { onSearchEdited(text); });
    flow->addWidget(searchField_);
    for (const QString& period : chipPeriods) {
        auto* chip = new AppButton(AppButton::Variant::Chip, toolbar);
        chip->setObjectName(u"periodChip_"_s + period);
        chip->setCheckable(true);
        // A checkable chip flips its own state when clicked. Clicking the chosen one would uncheck
        // it while the period stays the same, so renderQuery() is called directly to set the
        // checks from the query again.
        connect(chip, &QPushButton::clicked, this, [this, period] {
            container_.notifier(employeesQueryProvider).setSalaryPeriod(period);
            renderQuery();
        });
        chips_ << chip;
        flow->addWidget(chip);
    }
    column->addWidget(toolbar);

    QList<int> flex = EmployeeRowDelegate::columnFlex();
    const TableListCard table = tableListCard(
        main, flex, EmployeeRowDelegate::sidePadding, [this] { container_.invalidate(employeesProvider); },
        glyphs::people, u"employeesList"_s);
    header_ = table.header;
    progress_ = table.progress;
    progress_->setObjectName(u"employeesProgress"_s);
    body_ = table.body;
    content_ = table.content;
    empty_ = table.empty;
    list_ = table.list;
    model_ = new EmployeesListModel(list_);
    delegate_ = new EmployeeRowDelegate(list_);
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse events arrive at the viewport and keys at the list itself, so the filter is installed
    // on both.
    list_->viewport()->installEventFilter(this);
    // The signal carries only an index, not a position. The filter has noted the release point
    // before the view handles the event, and that point tells the menu's area from the rest of the
    // row.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (canManage_ && EmployeeRowDelegate::menuRect(list_->visualRect(index)).contains(lastRelease_))
            openRowMenu(index.row());
        else
            openRow(index.row());
    });
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) {
        // A click was handled as clicked: only the keyboard's activation opens here.
        if (!mouseActive_) openRow(index.row());
    });
    list_->installEventFilter(this);
    // A right click opens the menu of the row under it.
    connect(list_, &QListView::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = list_->indexAt(at);
        if (index.isValid()) openRowMenu(index.row());
    });

    // Holds the divider and the pager together, so that hiding it takes away both.
    pagerLine_ = new QWidget(table.card);
    auto* pagerColumn = new QVBoxLayout(pagerLine_);
    pagerColumn->setContentsMargins(0, 0, 0, 0);
    pagerColumn->setSpacing(0);
    pagerColumn->addWidget(dividerLine(pagerLine_));
    // Starts with an empty paginator that renderList() replaces. Picking a page only changes the
    // query; the bar itself is updated from the answer.
    pager_ = new PaginationBar(
        Paginator{}, [this](int page) { container_.notifier(employeesQueryProvider).setPage(page); }, pagerLine_);
    pager_->setObjectName(u"employeesPager"_s);
    pager_->setContentsMargins(12, 6, 12, 6);
    pagerColumn->addWidget(pager_, 0, Qt::AlignRight);
    pagerLine_->hide();
    table.card->body()->addWidget(pagerLine_);
    column->addWidget(table.card, 1);
    return main;
}

// Sees events before the field, the viewport and the list do. They are noted and passed on, except
// a menu key with a current row, which is swallowed here.
bool EmployeesPage::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Keeps the clear button 8 pixels from the right edge and centred in height: in a field 320
    // wide, the button of 24 sits at x = 320 - 24 - 8 = 288.
    if (watched == searchField_ && type == QEvent::Resize)
        clear_->move(searchField_->width() - clear_->width() - 8, (searchField_->height() - clear_->height()) / 2);
    if (watched == list_->viewport() && (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonPress ||
                                         type == QEvent::MouseButtonDblClick)) {
        // Presses are stored too, but the release overwrites them before clicked is emitted. The
        // point is in viewport coordinates, the same as visualRect(), so the two can be compared
        // directly.
        lastRelease_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        mouseActive_ = true;
    } else if (watched == list_ && type == QEvent::KeyPress) {
        // Set before the list handles the key, so that an activation by Return finds the flag
        // already cleared and opens the row.
        mouseActive_ = false;
        // The menu key, or Shift+F10, opens the current row's menu.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool menuKey =
            key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
        // The key counts as handled even if openRowMenu() shows nothing because the user may not
        // manage.
        if (menuKey && list_->currentIndex().isValid()) {
            openRowMenu(list_->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Keeps the visible view, the managing controls and the listening to the list in agreement
// whenever the rights change. A denied user never counts as managing, whatever the other provider
// says.
void EmployeesPage::renderRights() {
    denied_ = employeesAccessDenied(container_);
    canManage_ = !denied_ && container_.read(employeePermsProvider).canManage;
    stack_->setCurrentIndex(denied_ ? 0 : 1);
    add_->setVisible(canManage_);
    delegate_->setCanManage(canManage_);
    // The header gives up the same width at its end that the rows keep there, so the columns stay
    // in line whether or not there is a menu.
    header_->setContentsMargins(0, 0, EmployeeRowDelegate::endWidth(canManage_), 0);
    // The rows are painted by the delegate, so they need a repaint to show the changed right.
    list_->viewport()->update();
    if (denied_) {
        // Nothing of the list is asked for.
        listSubscription_.close();
        return;
    }
    // Rights can be reported again while the list is already listened to; the check keeps that to
    // one subscription. Rendering straight away shows the present state without waiting for the
    // next change.
    if (!listSubscription_.isActive()) {
        listSubscription_ = container_.listen(employeesProvider, [this] { renderList(); });
        renderList();
    }
}

// A page can be present while the value is loading: the rows then stay and the progress line shows
// above them. Without a page the count and the pager are hidden, and an error is handed to the
// body as a message.
void EmployeesPage::renderList() {
    const AsyncValue<Paged<Employee>> value = container_.read(employeesProvider);
    const Paged<Employee>* loaded = body_->showValue(value);
    progress_->setVisible(loaded && value.isLoading());
    count_->setVisible(loaded != nullptr);
    if (!loaded) {
        if (value.hasError()) body_->showError(localizedMessage(value.error()));
        pagerLine_->hide();
        return;
    }
    count_->setText(EmpText().employeesCount(loaded->paginator.total));
    model_->setEmployees(loaded->data);
    content_->setCurrentIndex(loaded->data.isEmpty() ? 0 : 1);
    pager_->setPaginator(loaded->paginator);
    // With lastPage at 1 there is nowhere to go, so the pager and its divider disappear; from 2 on
    // they show.
    pagerLine_->setVisible(loaded->paginator.lastPage > 1);
}

// Brings the chips and the field in line with the query. The field is only ever emptied here, not
// filled, and a field holding just spaces already counts as empty.
void EmployeesPage::renderQuery() {
    const EmployeesQuery query = container_.read(employeesQueryProvider);
    // setChecked() does not emit clicked, so this does not run the chips' handler again.
    for (qsizetype i = 0; i < chips_.size(); ++i) chips_[i]->setChecked(chipPeriods.at(i) == query.salaryPeriod);
    // A new shop brings the default query: the field follows unless the user is still typing.
    if (query.search.isEmpty() && !searchField_->text().trimmed().isEmpty() && !search_.isActive()) {
        const QSignalBlocker quiet(searchField_);
        searchField_->clear();
        clear_->hide();
    }
}

// The clear button reacts at once, while the query waits for a pause of searchDelayMs. Keys at 0,
// 200 and 400 ms give one search, at 750 ms, with the last text.
void EmployeesPage::onSearchEdited(const QString& text) {
    clear_->setVisible(!text.isEmpty());
    // The guarded pointer becomes null when the page is deleted, so a delayed call then does
    // nothing.
    QPointer<EmployeesPage> self(this);
    search_.run([self, text] {
        if (self) self->container_.notifier(employeesQueryProvider).setSearch(text);
    });
}

void EmployeesPage::clearSearch() {
    // Must come first: a search still waiting would otherwise apply the old text after the field
    // was cleared.
    search_.dispose();
    {
        const QSignalBlocker quiet(searchField_);
        searchField_->clear();
    }
    clear_->hide();
    // Set directly, since the blocked signal scheduled nothing; clearing therefore takes effect
    // without the typing delay.
    container_.notifier(employeesQueryProvider).setSearch(QString());
    searchField_->setFocus();
}

// Pushes a route such as /employees/2 together with a copy of the employee, so the receiver does
// not depend on rows that a reload may replace.
void EmployeesPage::openRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    const Employee& e = model_->employees().at(row);
    container_.read(navigatorProvider).push(u"/employees/"_s + QString::number(e.id), QVariant::fromValue(e));
}

void EmployeesPage::openRowMenu(int row) {
    // The right is checked here and not by each caller, because the mouse, the context menu, the
    // keyboard and outside code all come through this method.
    if (!canManage_ || row < 0 || row >= model_->rowCount()) return;
    const EmpText t;
    auto* menu = new QMenu(this);
    menu->setObjectName(u"employeeRowMenu"_s);
    // The menu's parent is the page, so without this each opening would leave another menu behind
    // until the page goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* edit = menu->addAction(glyphIcon(icons::edit, AppTheme::colors().onSurface, 18), t.edit());
    edit->setObjectName(u"editEmployeeAction"_s);
    QAction* remove = menu->addAction(glyphIcon(icons::deleteOutline, AppColors::errorColor(), 18), t.deleteLabel());
    remove->setObjectName(u"deleteEmployeeAction"_s);
    const qint64 id = model_->employees().at(row).id;
    // popup() returns at once and the list may reload while the menu is open, so the actions
    // remember the id and look up the row when triggered. An employee opened at row 2 and now at
    // row 0 gives 0; one no longer on the page gives -1, which editRow() and deleteRow() ignore.
    const auto rowOf = [this, id] {
        for (int i = 0; i < model_->rowCount(); ++i)
            if (model_->employees().at(i).id == id) return i;
        return -1;
    };
    connect(edit, &QAction::triggered, this, [this, rowOf] { editRow(rowOf()); });
    connect(remove, &QAction::triggered, this, [this, rowOf] { deleteRow(rowOf()); });
    // The menu opens under the row's menu area; popup() wants screen coordinates, so the
    // viewport's are mapped first.
    const QRect at = EmployeeRowDelegate::menuRect(list_->visualRect(model_->index(row)));
    menu->popup(list_->viewport()->mapToGlobal(at.bottomLeft()));
}

void EmployeesPage::editRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    spawn(showEditEmployeeDialog(this, container_, model_->employees().at(row)), this);
}

void EmployeesPage::deleteRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    spawn(confirmDeleteEmployee(this, container_, model_->employees().at(row)), this);
}

// Runs once from the constructor and again on each language change, so any text set elsewhere only
// once would stay in the old language.
void EmployeesPage::retranslate() {
    const EmpText t;
    const QString title = l10n::tr(u"Продавцы", u"Sotuvchilar");
    title_->setText(title);
    deniedTitle_->setText(title);
    noAccess_->setTexts(t.noAccess(), QString());
    refresh_->setToolTip(l10n::tr(u"Попробовать снова", u"Qayta urinish"));
    add_->setText(t.addEmployee());
    searchField_->setPlaceholderText(t.searchEmployees());
    clear_->setToolTip(l10n::tr(u"Очистить", u"Tozalash"));
    // Must keep the order of chipPeriods, as the texts are matched to the chips by index alone.
    const QStringList chipTexts{t.filterAll(), t.periodMonthly(), t.periodDaily()};
    for (qsizetype i = 0; i < chips_.size(); ++i) chips_[i]->setText(chipTexts.at(i));
    header_->setLabels(headLabels());
    header_->label(2)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header_->label(3)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    empty_->setTitle(t.noEmployees());
    // The count and an error message are worded by renderList(), so they are rendered again.
    // Without a subscription this is skipped, which keeps a denied user's page from reading the
    // list provider.
    if (listSubscription_.isActive()) renderList();
}

void EmployeesPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace employees

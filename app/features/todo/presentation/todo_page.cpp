#include "features/todo/presentation/todo_page.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/time/clock.h"
#include "features/todo/presentation/todo_edit_dialog.h"
#include "features/todo/presentation/todo_glyphs.h"
#include "features/todo/presentation/todo_list_model.h"
#include "features/todo/presentation/todo_progress_ring.h"
#include "features/todo/presentation/todo_row_delegate.h"
#include "features/todo/todo_controller.h"
#include "features/todo/todo_texts.h"
#include "shared/format/date_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace todo {

namespace {
// The values are page indexes of card_, so their order must match the order in which buildView()
// adds the pages: spinner 0, error 1, list 2, empty 3.
enum CardPage { spinnerCard, errorCard, listCard, emptyCard };

// The layout makes inner a child of the new box, so the parent inner was created with is replaced
// here.
QWidget* centred(QWidget* inner, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(inner, 0, Qt::AlignCenter);
    column->addStretch(1);
    return box;
}
}  // namespace

TodoPage::TodoPage(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(u"todoPage"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 20);
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);
    auto* noShop = new Spinner(36, 4, {}, stack_);
    noShop->setObjectName(u"todoNoShopSpinner"_s);
    stack_->addWidget(centred(noShop, stack_));
    // Index 1 of the stack; the spinner for no shop, added before it, is index 0. onShop()
    // switches by these numbers.
    stack_->addWidget(buildView());

    subscriptions_ += container_.listen(selectedShopProvider, [this] { onShop(); });
    // No holder exists yet, so the render() inside only returns. onShop() then picks up a shop
    // that is selected already.
    retranslate();
    onShop();
}

TodoPage::~TodoPage() {
    // Dropped first, so that no change of shop can call onShop() while the page is being torn
    // down. The holder is closed before its pointer destroys it.
    subscriptions_.clear();
    if (bloc_) bloc_->close();
}

QWidget* TodoPage::buildView() {
    auto* view = new QWidget(stack_);
    view->setObjectName(u"todoView"_s);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* head = new QHBoxLayout();
    head->setSpacing(12);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    title_ = plainLabel(u"largeTitle"_s, view);
    title_->setObjectName(u"todoTitle"_s);
    date_ = plainLabel(u"secondary"_s, view);
    date_->setObjectName(u"todoDate"_s);
    titles->addWidget(title_);
    titles->addWidget(date_);
    head->addLayout(titles);
    head->addStretch(1);
    progress_ = new QWidget(view);
    progress_->setObjectName(u"todoProgress"_s);
    auto* progressRow = new QHBoxLayout(progress_);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->setSpacing(8);
    doneLabel_ = plainLabel(u"secondary"_s, progress_);
    doneLabel_->setObjectName(u"todoDoneLabel"_s);
    ring_ = new TodoProgressRing(progress_);
    progressRow->addWidget(doneLabel_);
    progressRow->addWidget(ring_);
    head->addWidget(progress_);
    refresh_ = iconButton(icons::refresh, u"todoRefresh"_s, view);
    connect(refresh_, &QToolButton::clicked, this, [this] { send(LoadTodos{.silent = false}); });
    head->addWidget(refresh_);
    column->addLayout(head);

    auto* inputRow = new QHBoxLayout();
    inputRow->setSpacing(12);
    input_ = new QLineEdit(view);
    input_->setObjectName(u"todoInput"_s);
    input_->addAction(glyphIcon(glyphs::addTask, AppTheme::colors().hint, 20), QLineEdit::LeadingPosition);
    connect(input_, &QLineEdit::returnPressed, this, [this] { add(); });
    inputRow->addWidget(input_, 1);
    addButton_ = new AppButton(AppButton::Variant::Filled, view);
    addButton_->setObjectName(u"todoAdd"_s);
    addButton_->setIcon(glyphIcon(icons::add, Qt::white, 18));
    connect(addButton_, &QPushButton::clicked, this, [this] { add(); });
    inputRow->addWidget(addButton_);
    column->addLayout(inputRow);

    auto* card = new CardFrame(view);
    card->setObjectName(u"todoCard"_s);
    card->setPadding(0);
    card_ = new QStackedWidget(card);
    card->body()->addWidget(card_);
    auto* spinner = new Spinner(36, 4, {}, card_);
    spinner->setObjectName(u"todoSpinner"_s);
    card_->addWidget(centred(spinner, card_));
    // The message starts empty; render() fills it in before it brings the error card forward.
    errorView_ = new ErrorView(
        QString(), [this] { send(LoadTodos{.silent = false}); }, card_);
    errorView_->setObjectName(u"todoError"_s);
    card_->addWidget(centred(errorView_, card_));
    list_ = rowListView(card_, u"todoList"_s);
    model_ = new TodoListModel(list_);
    delegate_ = new TodoRowDelegate(model_, list_);
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    // Lets eventFilter() see the list's keys before the list view handles them.
    list_->installEventFilter(this);
    connect(delegate_, &TodoRowDelegate::toggleRequested, this, [this](int row) { toggleRow(row); });
    connect(delegate_, &TodoRowDelegate::editRequested, this, [this](int row) { editRow(row); });
    connect(delegate_, &TodoRowDelegate::deleteRequested, this, [this](int row) { deleteRow(row); });
    card_->addWidget(list_);
    empty_ = new EmptyState(glyphs::checklist, QString(), QString(), card_);
    empty_->setObjectName(u"todoEmpty"_s);
    card_->addWidget(centred(empty_, card_));
    column->addWidget(card, 1);
    return view;
}

// Runs once from the constructor and again on each language change. The heading's text is computed
// in the model's data() when asked for, so a repaint is enough and the model needs no reset.
void TodoPage::retranslate() {
    title_->setText(todo_texts::title());
    doneLabel_->setText(todo_texts::done() + u": "_s);
    refresh_->setToolTip(todo_texts::refresh());
    input_->setPlaceholderText(todo_texts::inputHint());
    addButton_->setText(todo_texts::add());
    empty_->setTitle(todo_texts::empty());
    list_->viewport()->update();  // the heading's text
    render();
}

void TodoPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void TodoPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once the page is on screen the line takes the focus, so typing starts at once.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<TodoPage>(this)] {
            // Without a holder the stack shows the spinner for no shop and the line is hidden, so
            // no focus is asked for.
            if (self && self->bloc_) self->input_->setFocus();
        },
        Qt::QueuedConnection);
}

void TodoPage::onShop() {
    const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
    const QString key = shopId ? u"todo-"_s + QString::number(*shopId) : QString();
    // The same shop keeps its holder, so a repeated notice causes no reload. At start without a
    // shop both keys are empty and the call ends here, with the stack still on its first page, the
    // spinner.
    if (key == blocKey_ && (bloc_ || !shopId)) return;
    if (bloc_) {
        bloc_->close();
        bloc_.reset();
    }
    blocKey_ = key;
    // Forgotten with the old shop, so that the same error text from the next shop counts as new.
    shownError_.reset();
    if (shopId) {
        bloc_ = std::make_unique<TodoBloc>(container_.read(todoRepositoryProvider), *shopId);
        // Connected before LoadTodos is added, so that the load's state changes reach render().
        // The connection ends when the holder is destroyed.
        connect(bloc_.get(), &EventHolderBase::stateChanged, this, [this] { render(); });
        bloc_->add(LoadTodos{.silent = false});
        stack_->setCurrentIndex(1);
        input_->setFocus();
    } else {
        stack_->setCurrentIndex(0);
    }
    render();
}

// Without a selected shop the event is dropped, for example when a dialog is answered after the
// shop was deselected.
void TodoPage::send(TodoEvent event) {
    if (bloc_) bloc_->add(std::move(event));
}

// Reads everything from the current state, so it can run at any time and repeatedly; a second run
// on the same state resets no rows and shows no second toast.
void TodoPage::render() {
    if (!bloc_) return;
    const TodoState& s = bloc_->state();
    date_->setText(format::formatDate(container_.read(clockProvider).now()));
    int done = 0;
    for (const TodoItem& t : s.todos)
        if (t.isCompleted) ++done;
    progress_->setVisible(!s.todos.isEmpty());
    // Three tasks with one done give setCounts(1, 3). With no tasks the ring is hidden together
    // with its label.
    ring_->setCounts(done, int(s.todos.size()));

    // The current task stays current across the new rows.
    const std::optional<TodoItem> current = model_->taskAt(list_->currentIndex().row());
    // The current task had to be read before this call, because a reset clears the current index.
    model_->setTodos(s.incompleteTodos(), s.completedTodos());
    // Looked up by id, since the task may have moved: with undone tasks 1 and 2, ticking task 1 in
    // row 0 gives task 2, the heading, task 1, so the current row becomes 2. If the lists were
    // equal there was no reset and the index is still valid.
    if (current && !list_->currentIndex().isValid())
        if (const int row = model_->rowOf(current->id); row >= 0) list_->setCurrentIndex(model_->index(row));

    // The error card is only for a failure with nothing to list; with tasks in the state the list
    // stays and the failure becomes a toast.
    const bool errorShown = s.status == TodoStatus::error && s.todos.isEmpty();
    // Loading comes before the check for tasks, so a refresh that is not silent hides a filled
    // list behind the spinner.
    if (s.status == TodoStatus::initial || s.status == TodoStatus::loading) {
        card_->setCurrentIndex(spinnerCard);
    } else if (errorShown) {
        errorView_->setMessage(s.errorMessage.value_or(todo_texts::errorFallback()));
        card_->setCurrentIndex(errorCard);
    } else if (!s.todos.isEmpty()) {
        card_->setCurrentIndex(listCard);
    } else {
        card_->setCurrentIndex(emptyCard);
    }

    // A new failure is told as a toast unless the card shows it already; a failed first task
    // included, which would otherwise vanish from the cleared line without a word.
    const bool fresh = s.errorMessage && s.errorMessage != shownError_;
    // Stored on every render, also when the card shows the error or there is none. Two states in a
    // row with the same text give one toast; a state without an error in between makes the same
    // text new again.
    shownError_ = s.errorMessage;
    if (fresh && !errorShown) showError(this, *s.errorMessage);
}

void TodoPage::add() {
    const QString title = input_->text().trimmed();
    if (title.isEmpty()) return;
    send(CreateTodo{title});
    // Cleared at once, without waiting for the answer. The focus goes back to the line, so after a
    // click on the button the next task can be typed straight away.
    input_->clear();
    input_->setFocus();
}

// Takes the task by value: the coroutine outlives its caller's local copy while the dialog is
// open.
QCoro::Task<void> TodoPage::edit(TodoItem task) {
    QPointer<TodoPage> self(this);
    const std::optional<QString> typed = co_await showTodoEditDialog(this, task.title);
    const QString title = typed.value_or(QString()).trimmed();
    // A cancelled dialog gives no text and ends here like a blank one. The trimmed text is
    // compared with the title as stored, so saving "Non" over " Non" does send an update. self is
    // checked because the page may have been deleted during the wait.
    if (title.isEmpty() || title == task.title || !self) co_return;
    self->send(UpdateTodo{task.id, title});
}

QCoro::Task<void> TodoPage::remove(TodoItem task) {
    QPointer<TodoPage> self(this);
    const bool yes =
        co_await confirm(this, todo_texts::deleteLabel(), todo_texts::deleteConfirm(), todo_texts::deleteLabel(), true);
    if (!yes || !self) co_return;
    self->send(DeleteTodo{task.id});
}

// Like editRow() and deleteRow(), does nothing for the heading or for row -1, which the list
// reports when it has no current row.
void TodoPage::toggleRow(int row) {
    if (const std::optional<TodoItem> task = model_->taskAt(row)) send(ToggleTodo{task->id});
}

// The task is fixed before the dialog opens, so rows that move meanwhile do not change which task
// is renamed.
void TodoPage::editRow(int row) {
    if (const std::optional<TodoItem> task = model_->taskAt(row)) spawn(edit(*task), this);
}

void TodoPage::deleteRow(int row) {
    if (const std::optional<TodoItem> task = model_->taskAt(row)) spawn(remove(*task), this);
}

// On the list: Space ticks the current task, F2 renames it, Delete deletes it.
bool TodoPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int row = list_->currentIndex().row();
        switch (static_cast<QKeyEvent*>(event)->key()) {
        // Returning true keeps the key from the list view's own handling, also on the heading,
        // where nothing else happens.
        case Qt::Key_Space: toggleRow(row); return true;
        case Qt::Key_F2: editRow(row); return true;
        case Qt::Key_Delete: deleteRow(row); return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace todo

/*
 * Runs a client list with a search field and a creation form as two pages of one stack, both
 * ending in the same pick callback. The first show starts two loads, and the balances of the shop
 * page are merged into the recent rows by id, whichever answer comes first. Typing sets query_
 * and, after a delay, starts a search that fills results_. After such changes showRows brings the
 * model, list height, spinner and texts in line with the list that query_ selects. The form sends
 * a new client to the repository and hands on one built from the typed fields and the returned id.
 */
#include "features/quick_transaction/presentation/client_picker.h"

#include "core/network/api_result.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/quick_transaction/data/quick_transaction_repository.h"
#include "features/quick_transaction/quick_transaction_controller.h"
#include "features/quick_transaction/quick_transaction_feature.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/text_field.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The picker's list asks for the height of its rows up to the cap, and gives way down to two
// rows where the window leaves less, scrolling the rest.
class PickerListView final : public QListView {
public:
    using QListView::QListView;
    void setWanted(int height, int least) {
        wanted_ = height;
        // Keeps the minimum from exceeding the maximum: with a cap of 100 and two rows of 70,
        // showRows passes 100 and 142, and the least becomes 100.
        least_ = std::min(least, height);
        setMaximumHeight(height);
        // The layout must be told that both size hints changed, or it would keep the old height.
        updateGeometry();
    }
    QSize sizeHint() const override { return {QListView::sizeHint().width(), wanted_}; }
    QSize minimumSizeHint() const override { return {QListView::minimumSizeHint().width(), least_}; }

private:
    int wanted_ = 0;
    int least_ = 0;
};

// 0 stands for no selected shop, and loadRecent asks for nothing then.
qint64 pickerShopId(ProviderContainer& container) {
    return selectedShopId(container.read(selectedShopProvider)).value_or(0);
}

// Keeps ASCII digits alone; QChar::isDigit would also let through digits of other scripts.
QString pickerDigits(const QString& text) {
    QString digits;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') digits.append(c);
    return digits;
}

}  // namespace

// ---- inline form ----

InlineCreateClientForm::Prefill InlineCreateClientForm::prefillFor(const QString& query) {
    qsizetype kept = 0;  // what is left without blanks, "+", "-", "(" and ")"
    for (QChar c : query)
        if (!c.isSpace() && c != u'+' && c != u'-' && c != u'(' && c != u')') ++kept;
    const QString digits = pickerDigits(query);
    // Seven digits are the least for a phone, and nothing else may be left over: "Ali 1234567" has
    // 7 digits but 10 kept characters, so it becomes the name.
    if (digits.size() <= 6 || digits.size() != kept) return {query, {}};
    // "+998 90 123-45-67" becomes 901234567, the nine digits isValid asks for; the field shows the
    // country code as a prefix.
    return {{}, digits.startsWith(u"998"_s) ? digits.mid(3) : digits};
}

InlineCreateClientForm::InlineCreateClientForm(ProviderContainer& container, QString initialQuery, CreatedFn onCreated,
                                               std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), container_(container), onCreated_(std::move(onCreated)), onCancel_(std::move(onCancel)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* top = new QHBoxLayout();
    top->setSpacing(8);
    back_ = new AppButton(AppButton::Variant::Text, this);
    back_->setObjectName(u"createBack"_s);
    back_->setProperty("role", u"roundIcon"_s);
    back_->setFixedWidth(40);
    back_->setIcon(glyphIcon(icons::arrowBack, AppTheme::colors().onSurface));
    top->addWidget(back_);
    title_ = plainLabel(u"heading"_s, this);
    top->addWidget(title_, 1);
    column->addLayout(top);
    name_ = new TextField(this);
    name_->edit()->setObjectName(u"createName"_s);
    column->addWidget(name_);
    phone_ = new TextField(this);
    phone_->edit()->setObjectName(u"createPhone"_s);
    phone_->prefixEdit()->setPrefix(u"+998 "_s);
    phone_->setPlaceholder(u"90 123 45 67"_s);
    // A hint for on-screen keyboards, which doesn't restrict the text; the textEdited handler
    // below drops other characters.
    phone_->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(phone_);
    error_ = plainLabel(u"error"_s, this, true);
    error_->setObjectName(u"createError"_s);
    error_->hide();
    column->addWidget(error_);
    save_ = new AppButton(AppButton::Variant::Filled, this);
    save_->setObjectName(u"createSave"_s);
    column->addWidget(save_);
    column->addStretch(1);

    const Prefill prefill = prefillFor(initialQuery);
    // Filled in before the signals are connected, so refresh runs once at the end of the
    // constructor instead of after each field.
    name_->edit()->setText(prefill.name);
    phone_->edit()->setText(prefill.phone);
    // Digits only, at most nine, as typed; a longer prefill stays until edited.
    connect(phone_->edit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString digits = pickerDigits(text).left(9);
        // setText emits textChanged but not textEdited, so this handler doesn't call itself while
        // refresh still runs. The comparison leaves good input alone, as setText would move the
        // cursor to the end.
        if (digits != text) phone_->edit()->setText(digits);
    });
    connect(name_->edit(), &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(phone_->edit(), &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(phone_->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(save_, &QPushButton::clicked, this, [this] { submit(); });
    connect(back_, &QPushButton::clicked, this, [this] {
        if (!saving_ && onCancel_) onCancel_();
    });
    retranslate();
    refresh();
}

QLineEdit* InlineCreateClientForm::nameEdit() const { return name_->edit(); }
QLineEdit* InlineCreateClientForm::phoneEdit() const { return phone_->edit(); }
// isHidden reads the label's own state, so an error counts even while the form around it is not on
// screen.
QString InlineCreateClientForm::error() const { return error_->isHidden() ? QString() : error_->text(); }

bool InlineCreateClientForm::isValid() const {
    const QString phone = phone_->edit()->text();
    return !name_->edit()->text().trimmed().isEmpty() && phone.size() == 9 && pickerDigits(phone) == phone;
}

// Derives the state of the controls from the fields and saving_, so it has to run after either
// changes.
void InlineCreateClientForm::refresh() {
    save_->setEnabled(isValid() && !saving_);
    save_->setBusy(saving_);
    name_->setEnabled(!saving_);
    phone_->setEnabled(!saving_);
    back_->setEnabled(!saving_);
}

void InlineCreateClientForm::submit() {
    // Enter in the phone field and outside callers get here without the save button, so its
    // disabled state is not enough. The saving_ check keeps a second Enter from creating the
    // client twice.
    if (!isValid() || saving_) return;
    const qint64 shopId = pickerShopId(container_);
    saving_ = true;
    error_->hide();
    refresh();
    // Name and phone are taken once and travel with the callback, so the client handed on matches
    // what was sent.
    const QString name = name_->edit()->text().trimmed();
    const QString phone = u"+998"_s + phone_->edit()->text();
    QuickTransactionRepository& repo = container_.read(quickTransactionRepositoryProvider);
    spawn(repo.createClient(name, phone, shopId), this,
          [this, name, phone](ApiResult<qint64> result) { finished(std::move(result), name, phone); });
}

void InlineCreateClientForm::finished(ApiResult<qint64> result, const QString& name, const QString& phone) {
    // On failure the typed text stays and the controls come back, so the user can try again.
    if (result.isFailure()) {
        saving_ = false;
        error_->setText(localizedMessage(result.failure()));
        error_->show();
        refresh();
        return;
    }
    invalidateAfterClientTransaction(container_);
    // The answer carries just the id, so the rest comes from what was sent; the client starts with
    // a zero balance.
    RecentClient created;
    created.id = result.data();
    created.name = name;
    created.phoneNumber = phone;
    created.balance = 0;
    created.currencyCode = u"UZS"_s;
    // Saving stays on: the host moves on to what the pick leads to.
    if (onCreated_) onCreated_(created);
}

void InlineCreateClientForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Focus goes to the name on the first show alone; later shows leave it where the user put it.
    if (focused_) return;
    focused_ = true;
    name_->edit()->setFocus(Qt::OtherFocusReason);
}

void InlineCreateClientForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void InlineCreateClientForm::retranslate() {
    title_->setText(l10n::tr(u"Быстрое добавление клиента", u"Tezkor mijoz qo'shish"));
    name_->setLabel(l10n::tr(u"Имя", u"Ism"));
    phone_->setLabel(l10n::tr(u"Номер телефона", u"Telefon raqam"));
    save_->setText(l10n::tr(u"Сохранить и продолжить", u"Saqlash va davom ettirish"));
}

// ---- picker ----

ClientPickerView::ClientPickerView(ProviderContainer& container, PickedFn onPicked, bool autofocus, int height,
                                   QWidget* parent)
    : QWidget(parent), container_(container), onPicked_(std::move(onPicked)), autofocus_(autofocus), listCap_(height) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);
    auto* body = new QWidget(stack_);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    search_ = new QLineEdit(body);
    search_->setObjectName(u"pickerSearch"_s);
    search_->addAction(glyphIcon(icons::search, AppTheme::colors().secondaryText), QLineEdit::LeadingPosition);
    clear_ = search_->addAction(glyphIcon(icons::close, AppTheme::colors().secondaryText), QLineEdit::TrailingPosition);
    clear_->setObjectName(u"pickerClear"_s);
    clear_->setVisible(false);
    column->addWidget(search_);

    auto* headingRow = new QHBoxLayout();
    heading_ = plainLabel(u"groupTitle"_s, body);
    heading_->setObjectName(u"pickerHeading"_s);
    headingRow->addWidget(heading_, 1);
    spinner_ = new Spinner(14, 2, {}, body);
    spinner_->hide();
    headingRow->addWidget(spinner_);
    column->addLayout(headingRow);

    model_ = new ClientPickerModel(this);
    list_ = new PickerListView(body);
    list_->setObjectName(u"pickerList"_s);
    list_->setModel(model_);
    list_->setItemDelegate(new ClientTileDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    // Focus stays in the search field, so the user can go on typing while the arrow keys, caught
    // in eventFilter, move the highlight.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setMouseTracking(true);
    // The marked row is a role of the model, not a selection of the view.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setUniformItemSizes(false);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->viewport()->setAutoFillBackground(false);
    list_->setProperty("role", u"clearList"_s);
    column->addWidget(list_);
    empty_ = plainLabel(u"secondary"_s, body);
    empty_->setObjectName(u"pickerEmpty"_s);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setMinimumHeight(72);
    column->addWidget(empty_);

    auto* divider = new QFrame(body);
    divider->setProperty("role", u"divider"_s);
    column->addWidget(divider);
    add_ = new AppButton(AppButton::Variant::Text, body);
    add_->setObjectName(u"pickerAdd"_s);
    add_->setIcon(glyphIcon(icons::personAdd, AppColors::primaryColor()));
    column->addWidget(add_, 0, Qt::AlignLeft);
    column->addStretch(1);
    // This is page 0, to which closeForm returns; the creation form is added behind it when
    // opened.
    stack_->addWidget(body);

    search_->installEventFilter(this);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { typed(text); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { pickHighlighted(); });
    connect(clear_, &QAction::triggered, this, [this] {
        // Clearing emits textChanged, so typed does the rest: it cancels a waiting search and
        // brings the recent rows back.
        search_->clear();
        search_->setFocus(Qt::OtherFocusReason);
    });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && onPicked_) onPicked_(model_->rows().at(index.row()));
    });
    connect(add_, &QPushButton::clicked, this, [this] { openForm(); });
    retranslate();
    showRows();
}

ClientPickerView::~ClientPickerView() = default;

// Decided by the trimmed query, so a field holding just blanks still shows the recent clients. The
// reference points at a member that later answers overwrite; copy it to keep it.
const QList<RecentClient>& ClientPickerView::shownRows() const { return query_.isEmpty() ? recent_ : results_; }

void ClientPickerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Loading waits for the first show and happens once; hiding and showing the picker again keeps
    // its rows.
    if (started_) return;
    started_ = true;
    if (autofocus_) search_->setFocus(Qt::OtherFocusReason);
    loadRecent();
}

void ClientPickerView::loadRecent() {
    const qint64 shopId = pickerShopId(container_);
    if (shopId <= 0) return;
    // Set before showRows, so the spinner shows and the empty text stays blank until an answer is
    // in.
    loading_ = true;
    showRows();
    QuickTransactionRepository& repo = container_.read(quickTransactionRepositoryProvider);
    // Both at once; the page's balances go onto the recent rows once those are in.
    spawn(repo.shopClientsPage(shopId), this, [this](ApiResult<QList<RecentClient>> r) { pageArrived(std::move(r)); });
    spawn(repo.recentClients(shopId), this, [this](ApiResult<QList<RecentClient>> r) { recentArrived(std::move(r)); });
}

void ClientPickerView::recentArrived(ApiResult<QList<RecentClient>> result) {
    loading_ = false;
    recent_.clear();
    // This list counts what the client owes as positive: turned around to the common sign.
    if (result.isSuccess())
        for (RecentClient c : result.data()) {
            // A client owing 120000 arrives as 120000 and is kept as -120000. The balances copied
            // from the page are not turned.
            c.balance = -c.balance;
            recent_.push_back(std::move(c));
        }
    // Set on failure too, so that a page arriving later is not parked for rows that never come.
    recentIn_ = true;
    model_->setHighlighted(0);
    // The page came first and was parked. It is taken out and passed in again, now getting past
    // the recentIn_ check; that call ends in showRows, hence the return.
    if (pendingPage_) {
        std::optional<QList<RecentClient>> page = std::exchange(pendingPage_, std::nullopt);
        pageArrived(ApiResult<QList<RecentClient>>(std::move(*page)));
        return;
    }
    showRows();
}

void ClientPickerView::pageArrived(ApiResult<QList<RecentClient>> result) {
    // Losing the page costs just the balances per currency; the recent rows stay with their single
    // balance.
    if (result.isFailure()) return;
    if (!recentIn_) {
        pendingPage_ = result.data();
        return;
    }
    // Holds pointers into the page's rows, not copies, so those rows must stay in place while it
    // is used. If an id comes twice, the later row wins.
    QHash<qint64, const RecentClient*> byId;
    for (const RecentClient& c : result.data()) byId.insert(c.id, &c);
    for (RecentClient& c : recent_) {
        const RecentClient* row = byId.value(c.id);
        // A row without balances must not overwrite anything: with its own list empty, a recent
        // client still shows its single balance.
        if (row && !row->balances.isEmpty()) c.balances = row->balances;
    }
    showRows();
}

void ClientPickerView::typed(const QString& text) {
    // Comes first, so that a search waiting for older text can't start, even when the field was
    // just emptied.
    debounce_.cancel();
    query_ = text.trimmed();
    // The old position belonged to another list of rows, so Enter starts from the top again.
    model_->setHighlighted(0);
    if (query_.isEmpty()) {
        results_.clear();
        // A search still under way needs no cancelling: its text no longer equals query_, so its
        // answer is dropped.
        loading_ = false;
    } else {
        // Stays on through the delay and the request; the earlier results remain on screen until
        // the new ones arrive.
        loading_ = true;
        const QString searched = query_;
        // Each change restarts the 250 ms wait: "A", "Al" and "Ali" typed quickly one after
        // another send one search, for "Ali".
        debounce_ = container_.clock().after(debounceMs, this, [this, searched] { search(searched); });
    }
    showRows();
}

void ClientPickerView::search(const QString& text) {
    QuickTransactionRepository& repo = container_.read(quickTransactionRepositoryProvider);
    spawn(repo.searchClients(text, pickerShopId(container_)), this, [this, text](ApiResult<QList<RecentClient>> r) {
        // Only the answer to what the field says now is shown.
        if (query_ != text) return;
        loading_ = false;
        // A failed search empties the rows, so older results don't stay under the new query.
        results_ = r.isSuccess() ? r.data() : QList<RecentClient>();
        showRows();
    });
}

void ClientPickerView::showRows() {
    const QList<RecentClient>& rows = shownRows();
    // Setting rows resets the whole model, which is spared when just the query or the loading
    // state changed.
    if (model_->rows() != rows) model_->setRows(rows);
    clear_->setVisible(!query_.isEmpty());
    spinner_->setVisible(loading_);
    list_->setVisible(!rows.isEmpty());
    empty_->setVisible(rows.isEmpty());
    int total = 0;
    int twoRows = 0;
    // Must follow setRows, as the heights come from the model. Measuring stops at the cap: with
    // rows of 50 and a cap of 360 it ends after eight rows at 400, which gives a wanted height of
    // 360 and a least height of 102.
    for (int r = 0; r < model_->rowCount() && total < listCap_; ++r) {
        total += list_->sizeHintForRow(r);
        if (r < 2) twoRows = total;
    }
    // The cast holds because the constructor creates list_ as a PickerListView; the header knows
    // it as a plain QListView since the class is local here.
    static_cast<PickerListView*>(list_)->setWanted(std::min(total + 2, listCap_), twoRows + 2);
    retranslate();
}

void ClientPickerView::pickHighlighted() {
    const QList<RecentClient>& rows = model_->rows();
    if (rows.isEmpty() || !onPicked_) return;
    // The highlight may lie past the end of a shorter list: moved to row 5 in the old results, it
    // picks row 1 when the new ones have two rows.
    const int row = std::clamp(model_->highlighted(), 0, int(rows.size()) - 1);
    onPicked_(rows.at(row));
}

bool ClientPickerView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int count = model_->rowCount();
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && count > 0) {
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            // Stops at both ends instead of wrapping round.
            const int row = std::clamp(model_->highlighted() + step, 0, count - 1);
            model_->setHighlighted(row);
            list_->scrollTo(model_->index(row));
            // Keeps the arrow key from the line edit. Other keys go on to it, among them Enter,
            // which comes back as returnPressed.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ClientPickerView::openForm() {
    if (form_) return;
    // The form gets the picker's own callback, so a created client counts as a pick, and the
    // current query as its prefill.
    form_ = new InlineCreateClientForm(
        container_, query_, onPicked_, [this] { closeForm(); }, stack_);
    stack_->addWidget(form_);
    stack_->setCurrentWidget(form_);
}

void ClientPickerView::closeForm() {
    if (!form_) return;
    // Cleared first, so the picker no longer counts as creating and a second call returns early.
    InlineCreateClientForm* form = std::exchange(form_, nullptr);
    stack_->setCurrentIndex(0);
    stack_->removeWidget(form);
    // This runs inside a click on the form's own back button, so deleting the form at once would
    // destroy the button while it is still emitting.
    form->deleteLater();
    search_->setFocus(Qt::OtherFocusReason);
}

void ClientPickerView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void ClientPickerView::retranslate() {
    search_->setPlaceholderText(
        l10n::tr(u"Найти клиента (имя или телефон)...", u"Mijozni qidiring (ism yoki telefon)..."));
    heading_->setText(query_.isEmpty() ? l10n::tr(u"Недавние", u"Yaqinda foydalanilgan")
                                       : l10n::tr(u"Результаты поиска", u"Qidiruv natijalari"));
    // Blank while loading, so the picker doesn't claim there are no clients before the answer is
    // in.
    if (loading_)
        empty_->clear();
    else
        empty_->setText(query_.isEmpty() ? l10n::tr(u"Пока нет клиентов", u"Hozircha mijoz yo'q")
                                         : l10n::tr(u"Ничего не найдено", u"Hech narsa topilmadi"));
    const QString add = l10n::tr(u"Добавить нового клиента", u"Yangi mijoz qo'shish");
    // A query is repeated on the button, in quotes, to show what the form will start with.
    add_->setText(query_.isEmpty() ? add : add + u": \""_s + query_ + u'"');
}

// The view is a Qt child of parent and is deleted with it; without a parent the caller owns it.
ClientPicker makeClientPicker(ProviderContainer& container, std::function<void(const RecentClient&)> onPicked,
                              bool autofocus, int height, QWidget* parent) {
    auto* view = new ClientPickerView(container, std::move(onPicked), autofocus, height, parent);
    return {view, view->searchEdit()};
}

InlineClientForm makeInlineClientForm(ProviderContainer& container, QString initialQuery,
                                      std::function<void(const RecentClient&)> onCreated,
                                      std::function<void()> onCancel, QWidget* parent) {
    auto* form = new InlineCreateClientForm(container, std::move(initialQuery), std::move(onCreated),
                                            std::move(onCancel), parent);
    return {form, form->nameEdit()};
}

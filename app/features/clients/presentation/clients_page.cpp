/*
 * Builds the whole widget tree once in the constructor and afterwards only redraws it from
 * provider state. Typing, a pager click or a retry never touches the rows directly: it changes
 * clientsQueryProvider or invalidates clientsProvider, and the listener on clientsProvider brings
 * the result back into showList. showList reads the providers afresh on each call, so it can run
 * at any time once the widgets exist. The debounce timer links the search field with queryChanged,
 * which uses it to tell text still waiting to be sent from text left over after a reset. Opening a
 * profile, from a row or after adding a client, goes through openClient.
 */
#include "features/clients/presentation/clients_page.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/client_profile/client_profile_routes.h"
#include "features/clients/clients_controller.h"
#include "features/clients/presentation/add_client_dialog.h"
#include "features/clients/presentation/client_row_delegate.h"
#include "features/clients/presentation/clients_list_model.h"
#include "features/clients/presentation/import_clients_dialog.h"
#include "router/navigator.h"
#include "router/router.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/page_fold.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Gives nullopt both for no shop and for a shop without a currency, so callers need a single
// check. It is also the selector for the currency listener in the constructor, which is why it
// takes the optional shop as the provider holds it.
std::optional<QString> currencyCodeOf(const std::optional<UserShop>& shop) {
    if (!shop || !shop->currency) return std::nullopt;
    return shop->currency->code;
}

// A missing value becomes an invalid QVariant rather than an empty string, so the receiving page
// can tell "not known" from "known to be empty".
QVariant clientsVariantOrNull(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); }
}  // namespace

// Order matters at both ends: the connections, listeners and the closing retranslate() use the
// widget pointers, so each widget has to exist before them.
ClientsPage::ClientsPage(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(u"clientsPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto* header = new QHBoxLayout();
    title_ = plainLabel(u"pageTitle"_s, this);
    title_->setFont(theme::uiFont(24, QFont::DemiBold));
    header->addWidget(title_);
    count_ = plainLabel(u"secondary"_s, this);
    count_->setObjectName(u"clientsCount"_s);
    header->addSpacing(12);
    header->addWidget(count_, 0, Qt::AlignBaseline);
    header->addStretch(1);
    import_ = new AppButton(AppButton::Variant::Outlined, this);
    import_->setObjectName(u"clientsImport"_s);
    add_ = new AppButton(AppButton::Variant::Filled, this);
    add_->setObjectName(u"clientsAdd"_s);
    header->addWidget(import_);
    header->addWidget(add_);
    column->addLayout(header);

    // The field has to be the column's second item, between the header and the card: the fold code
    // below puts it back at index 1.
    search_ = new QLineEdit(this);
    search_->setObjectName(u"clientsSearch"_s);
    search_->setClearButtonEnabled(true);
    search_->setMaximumWidth(420);
    column->addWidget(search_);

    auto* card = new CardFrame(this);
    card->setPadding(0);
    card->body()->setSpacing(0);
    auto* head = new QWidget(card);
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(16, 12, 16, 12);
    nameHeader_ = plainLabel(u"secondary"_s, head);
    phoneHeader_ = plainLabel(u"secondary"_s, head);
    balanceHeader_ = plainLabel(u"secondary"_s, head);
    balanceHeader_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* l : {nameHeader_, phoneHeader_, balanceHeader_}) l->setFont(theme::uiFont(13, QFont::DemiBold));
    // The stretch factors share the width 5:4:3, so 600 free pixels come out near 250, 200 and 150
    // where the labels' size hints allow it.
    headRow->addWidget(nameHeader_, 5);
    headRow->addWidget(phoneHeader_, 4);
    headRow->addWidget(balanceHeader_, 3);
    card->body()->addWidget(head);
    card->body()->addWidget(dividerLine(card));
    reloading_ = new ProgressLine(3, card);
    reloading_->setObjectName(u"clientsReloading"_s);
    // The progress line sits in a strip of fixed height, so showing or hiding it during a reload
    // doesn't move the rows by 3 pixels.
    auto* strip = new QWidget(card);
    strip->setFixedHeight(3);
    auto* stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->addWidget(reloading_);
    card->body()->addWidget(strip);

    // Holds four alternatives: list, empty text, error and spinner. showList picks one by widget
    // pointer, not by index, so the order in which they are added here is free.
    body_ = new QStackedWidget(card);
    model_ = new ClientsListModel(this);
    list_ = new QListView(body_);
    list_->setObjectName(u"clientsList"_s);
    list_->setModel(model_);
    // The view measures one row and takes that height for the rest, so the delegate must give
    // every row the same height.
    list_->setUniformItemSizes(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setMouseTracking(true);
    list_->setFrameShape(QFrame::NoFrame);
    // Rows can't be selected, yet clicked is still emitted, and that signal is what opens a
    // client.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setCursor(Qt::PointingHandCursor);
    // The delegate gets a function instead of a fixed code, so a currency change needs no new
    // delegate, just a repaint. Without a currency it receives an empty string.
    auto* rows = new ClientRowDelegate(
        [this] { return currencyCodeOf(container_.read(selectedShopProvider)).value_or(QString()); }, list_);
    list_->setItemDelegate(rows);
    body_->addWidget(list_);
    empty_ = plainLabel(u"secondary"_s, body_);
    empty_->setObjectName(u"clientsEmpty"_s);
    empty_->setAlignment(Qt::AlignCenter);
    body_->addWidget(empty_);
    // Retry only invalidates the provider; the new state arrives through the clientsProvider
    // listener. The message stays empty until showList fills it in.
    error_ = new ErrorView(
        QString(), [this] { container_.invalidate(clientsProvider); }, body_);
    body_->addWidget(error_);
    // The box centres the spinner within the stack page. The box, not the spinner, is the stack's
    // page, so showList reaches it through spinner_->parentWidget().
    auto* spinnerBox = new QWidget(body_);
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    spinner_ = new Spinner(36, 4, {}, spinnerBox);
    spinnerLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    body_->addWidget(spinnerBox);
    card->body()->addWidget(body_, 1);

    pagerLine_ = dividerLine(card);
    card->body()->addWidget(pagerLine_);
    pager_ = new QWidget(card);
    pager_->setObjectName(u"clientsPager"_s);
    auto* pagerRow = new QHBoxLayout(pager_);
    pagerRow->setContentsMargins(16, 8, 16, 8);
    pagerRow->addStretch(1);
    first_ = iconButton(icons::firstPage, u"clientsFirstPage"_s, pager_);
    previous_ = iconButton(icons::chevronLeft, u"clientsPreviousPage"_s, pager_);
    pageText_ = plainLabel(u"body"_s, pager_);
    pageText_->setObjectName(u"clientsPageText"_s);
    next_ = iconButton(icons::chevronRight, u"clientsNextPage"_s, pager_);
    last_ = iconButton(icons::lastPage, u"clientsLastPage"_s, pager_);
    // The list type is spelled out because the pointers are of different classes, from which a
    // braced list can't deduce a common type.
    for (QWidget* w : std::initializer_list<QWidget*>{first_, previous_, pageText_, next_, last_})
        pagerRow->addWidget(w);
    card->body()->addWidget(pager_);
    column->addWidget(card, 1);

    // On a short window the search joins the title's line, the margins thin and the rows lower.
    new PageFold(this, [=, this](bool folded) {
        column->setContentsMargins(folded ? 16 : 24, folded ? 10 : 24, folded ? 16 : 24, folded ? 10 : 24);
        column->setSpacing(folded ? 8 : 16);
        title_->setFont(theme::uiFont(folded ? 20 : 24, QFont::DemiBold));
        search_->setMinimumWidth(folded ? 280 : 0);
        // Folding turns "title, gap, count, stretch, buttons" into "title, gap, count, gap,
        // search, stretch, buttons". The search goes in at index 3, then the 16 pixel gap is
        // inserted at that index and pushes it to 4.
        if (folded) {
            column->removeWidget(search_);
            header->insertWidget(header->indexOf(count_) + 1, search_, 1);
            header->insertSpacing(header->indexOf(search_), 16);
        } else {
            header->removeWidget(search_);
            // Takes out the gap that folding put right after the count; left in, each fold would
            // add another 16 pixels. This branch must follow a folded one, since otherwise the
            // item at that index is the stretch. takeAt hands over ownership, hence the delete.
            delete header->takeAt(header->indexOf(count_) + 1);
            column->insertWidget(1, search_);
        }
        headRow->setContentsMargins(16, folded ? 6 : 12, 16, folded ? 6 : 12);
        pagerRow->setContentsMargins(16, folded ? 2 : 8, 16, folded ? 2 : 8);
        // The delegate must switch first: the list then lays its items out again and measures the
        // new row height, which it would otherwise keep from before.
        rows->setCompact(folded);
        list_->doItemsLayout();
    });

    // Works out the target from the page loaded at the moment of the click, so on page 3 of 5
    // previous asks for 2, next for 4 and last for 5. With no page loaded the click does nothing.
    // The range isn't checked here: showList disables the buttons that would leave it.
    const auto goTo = [this](auto pageOf) {
        const AsyncValue<Paged<ShopClient>> v = container_.read(clientsProvider);
        if (const Paged<ShopClient>* page = v.valueIf())
            container_.notifier(clientsQueryProvider).setPage(pageOf(page->paginator));
    };
    connect(first_, &QToolButton::clicked, this, [goTo] { goTo([](const Paginator&) { return 1; }); });
    connect(previous_, &QToolButton::clicked, this,
            [goTo] { goTo([](const Paginator& p) { return p.currentPage - 1; }); });
    connect(next_, &QToolButton::clicked, this, [goTo] { goTo([](const Paginator& p) { return p.currentPage + 1; }); });
    connect(last_, &QToolButton::clicked, this, [goTo] { goTo([](const Paginator& p) { return p.lastPage; }); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        const qsizetype row = index.row();
        if (row < 0 || row >= model_->rows().size()) return;
        const ShopClient& c = model_->rows()[row];
        openClient(c.id, clientsVariantOrNull(c.name), clientsVariantOrNull(c.phoneNumber));
    });
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { searchChanged(text); });
    connect(add_, &QPushButton::clicked, this, [this] { spawn(addClient(), this); });
    connect(import_, &QPushButton::clicked, this, [this] { spawn(showImportClientsDialog(this, container_), this); });

    subs_ += container_.listen(clientsProvider, [this] { showList(); });
    // The currency affects only what the delegate paints, so a repaint is enough and the rows stay
    // as they are.
    subs_ += container_.listen(selectedShopProvider.select(&currencyCodeOf), [this] { list_->viewport()->update(); });
    // Listens to the shop's id apart from the list, because the add and import buttons depend on
    // whether a shop is selected.
    subs_ += container_.listen(selectedShopProvider.select(&selectedShopId), [this] { showList(); });
    subs_ += container_.listen(clientsQueryProvider, [this] { queryChanged(); });
    retranslate();
}

ClientsPage::~ClientsPage() = default;

// The texts are plain strings set once per call, so a language change reaches them only by setting
// them again.
void ClientsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// Serves as the first fill as well as the language switch. It ends in showList because the count
// and the error message are also built in the current language.
void ClientsPage::retranslate() {
    title_->setText(l10n::tr(u"Клиенты", u"Mijozlar"));
    import_->setText(l10n::tr(u"Импорт клиентов", u"Mijozlarni import qilish"));
    add_->setText(l10n::tr(u"Добавить клиента", u"Mijoz qo'shish"));
    import_->setIcon(glyphIcon(icons::upload, AppColors::primaryColor(), 18));
    add_->setIcon(glyphIcon(icons::personAdd, Qt::white, 18));
    search_->setPlaceholderText(l10n::tr(u"Поиск контактов", u"Kontaktlarni qidirish"));
    // Added only while the field has no action, so that repeated language changes don't pile up
    // icons.
    if (search_->actions().isEmpty())
        search_->addAction(glyphIcon(icons::search, AppTheme::colors().secondaryText, 18), QLineEdit::LeadingPosition);
    nameHeader_->setText(l10n::tr(u"Имя", u"Ism"));
    phoneHeader_->setText(l10n::tr(u"Телефон номер", u"Telefon"));
    balanceHeader_->setText(l10n::tr(u"Баланс", u"Hisob"));
    empty_->setText(l10n::tr(u"Клиенты не найдены", u"Mijozlar topilmadi"));
    showList();
}

// A loaded page wins over an error or a running reload: while a value is held, its rows stay
// visible and only the progress line tells of the loading. The error panel and the spinner
// therefore appear only when there is no page. The page pointer looks into the local v, so it must
// not be kept beyond this call.
void ClientsPage::showList() {
    const AsyncValue<Paged<ShopClient>> v = container_.read(clientsProvider);
    const Paged<ShopClient>* page = v.valueIf();
    const bool shop = selectedShopId(container_.read(selectedShopProvider)).has_value();
    add_->setEnabled(shop);
    import_->setEnabled(shop);
    count_->setVisible(page != nullptr);
    if (page) {
        const QString total = QString::number(page->paginator.total);
        count_->setText(l10n::tr(u"Всего: "_s + total, u"Jami: "_s + total + u" ta"_s));
    }
    reloading_->setVisible(page && v.isLoading());
    if (page) {
        model_->setRows(page->data);
        // The cast gives both branches one type, as QLabel* and QListView* don't convert to each
        // other.
        body_->setCurrentWidget(page->data.isEmpty() ? static_cast<QWidget*>(empty_) : list_);
    } else if (v.hasError()) {
        error_->setMessage(localizedMessage(v.error()));
        body_->setCurrentWidget(error_);
    } else {
        body_->setCurrentWidget(spinner_->parentWidget());
    }
    // A single page needs no pager. With 5 pages, page 1 enables next and last, page 3 enables the
    // four buttons, and page 5 enables first and previous.
    const bool paged = page && page->paginator.lastPage > 1;
    pagerLine_->setVisible(paged);
    pager_->setVisible(paged);
    if (paged) {
        const Paginator& p = page->paginator;
        first_->setEnabled(p.currentPage >= 2);
        previous_->setEnabled(p.currentPage >= 2);
        next_->setEnabled(p.currentPage < p.lastPage);
        last_->setEnabled(p.currentPage < p.lastPage);
        pageText_->setText(QString::number(p.currentPage) + u" / "_s + QString::number(p.lastPage));
    }
}

// Each change replaces the timer, so the wait starts again with every keystroke: "ali" at 0 ms and
// "j" at 200 ms lead to one search for "alij" at 600 ms. The text is captured by value as it was
// at the last change.
void ClientsPage::searchChanged(const QString& text) {
    debounce_ = container_.read(clockProvider).after(searchDebounceMs, this, [this, text] {
        // From here the text counts as sent. It has to happen before setSearch, whose listener
        // queryChanged asks whether the timer is active.
        debounce_.cancel();
        container_.notifier(clientsQueryProvider).setSearch(text);
    });
}

void ClientsPage::queryChanged() {
    // A query reset elsewhere (another shop) empties a field that still shows a search.
    const ClientsQuery& q = container_.read(clientsQueryProvider);
    // An active timer means the user has typed something not yet sent; the query is then empty for
    // a good reason and the text must stay. A field holding nothing but spaces is left alone too.
    if (q.search.isEmpty() && !search_->text().trimmed().isEmpty() && !debounce_.active()) {
        // Without the blocker, clear() would emit textChanged and start a timer for a search
        // nobody typed.
        const QSignalBlocker block(search_);
        search_->clear();
    }
}

// The id goes into the path, as in "/clients/41", while name and phone travel beside it. Both keys
// are present even when their values are null.
void ClientsPage::openClient(qint64 id, const QVariant& name, const QVariant& phone) {
    container_.read(navigatorProvider)
        .push(clientProfileLocation(id), QVariantMap{{u"name"_s, name}, {u"phone"_s, phone}});
}

// The page may be destroyed while the dialog is open, so after the co_await nothing may touch this
// before self has been checked.
QCoro::Task<void> ClientsPage::addClient() {
    QPointer<ClientsPage> self(this);
    const std::optional<AddClientResult> r = co_await showAddClientDialog(this, container_);
    // Stops when the dialog gave no result, when the page is gone, and when it is hidden: pushing
    // a profile from a hidden page would pull the user away from where they have gone.
    if (!r || !self || !self->isVisible()) co_return;
    // A phone that already belongs to a client is no failure: only the message differs, and the
    // profile opens in both cases.
    if (r->existed)
        showSuccess(self, l10n::tr(u"Клиент уже существует", u"Mijoz allaqachon mavjud"));
    else
        showSuccess(self, r->client.name.value_or(QString()) + u' ' +
                              l10n::tr(u"Клиент успешно добавлен", u"Mijoz muvaffaqiyatli qo'shildi"));
    self->openClient(r->client.id, clientsVariantOrNull(r->client.name), clientsVariantOrNull(r->client.phone));
}

/*
 * Builds a client's rentals section and keeps it in step with two providers keyed by the client
 * id: the document filter and the list of agreements. The user's actions don't touch the rows:
 * they set the filter, invalidate the list or open a page whose closing may invalidate it. Changes
 * come back through the two listeners into render(), which reads both providers and updates the
 * model, the filter button and the page on show. Texts are set in retranslate(), which ends in
 * render() too, so the constructor calls it last.
 */
#include "features/rentals/presentation/client_rentals_section.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/rentals/presentation/client_rentals_list_model.h"
#include "features/rentals/presentation/client_rentals_row_delegate.h"
#include "features/rentals/rentals_controller.h"
#include "features/rentals/rentals_routes.h"
#include "features/rentals/rentals_texts.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/unsettled_writes_band.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The icon font's house-and-office.
constexpr char16_t rentalsEmptyGlyph = 0xf030;

// The column titles, painted over the same cells as the rows below them.
class RentalsColumnTitles : public QWidget {
public:
    // The rows widget is the list's viewport; it is only read for its place and width, and must
    // live as long as the titles are painted.
    RentalsColumnTitles(QWidget* rows, QWidget* parent) : QWidget(parent), rows_(rows) {
        setObjectName(u"rentalColumnTitles"_s);
        setFixedHeight(40);
    }
    void setTitles(QStringList titles) {
        titles_ = std::move(titles);
        update();
    }
    const QStringList& titles() const { return titles_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFont font = theme::uiFont(13, QFont::DemiBold);
        p.setFont(font);
        p.setPen(AppTheme::colors().secondaryText);
        // The rows' own frame: where the list's viewport lies, in this widget's coordinates.
        const int left = rows_->mapTo(window(), QPoint()).x() - mapTo(window(), QPoint()).x();
        // Uses the viewport's width rather than this widget's, so a scroll bar that narrows the
        // rows narrows the titles too. This overload measures the column needs on each call, so a
        // new language needs no reset here.
        const QList<QRect> cells = clientrentals::columnRects(QRect(left, 0, rows_->width(), height()));
        const QFontMetrics fm(font);
        for (qsizetype i = 0; i < titles_.size() && i < cells.size(); ++i)
            p.drawText(cells[i], clientrentals::columnAlignment(int(i)),
                       fm.elidedText(titles_[i], Qt::ElideRight, cells[i].width()));
    }

private:
    QWidget* rows_;
    QStringList titles_;
};

// Wraps the promise in a task that spawn() can run. The promise is taken by value, so the
// coroutine holds its own copy while the page is open.
QCoro::Task<QVariant> rentalsAwaitPage(ResultPromise closed) { co_return co_await closed; }

}  // namespace

ClientRentalsSection::ClientRentalsSection(ProviderContainer& container, qint64 clientId, QString clientName,
                                           QWidget* parent)
    : QWidget(parent), container_(container), clientId_(clientId), clientName_(std::move(clientName)) {
    setObjectName(u"clientRentalsSection"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The check holds the container by reference, so the container must outlive the band. Once a
    // write is settled the list is asked for again, as the agreement may now be in it.
    band_ = new UnsettledWritesBand(
        container_, rentalCreateFamily,
        [&container](UnsettledWrite write) { return checkUnsettledRental(container, std::move(write)); }, this);
    connect(band_, &UnsettledWritesBand::settled, this, [this] { reload(); });
    column->addWidget(band_);

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(8);
    search_ = new QLineEdit(this);
    search_->setObjectName(u"rentalsSearch"_s);
    search_->setFixedWidth(260);
    search_->setProperty("role", u"compact"_s);
    search_->addAction(glyphIcon(icons::document, AppTheme::colors().secondaryText, 18), QLineEdit::LeadingPosition);
    // Has no icon yet: render() chooses between search and clear.
    filterAction_ = search_->addAction(QIcon(), QLineEdit::TrailingPosition);
    filterAction_->setObjectName(u"rentalsFilterAction"_s);
    connect(filterAction_, &QAction::triggered, this, [this] { pressFilterButton(); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { applyFilter(); });
    // A filter still alive from before shows its text again.
    search_->setText(container_.read(rentalsDocumentFilterProvider(clientId_)).value_or(QString()));
    toolbar->addWidget(search_);
    toolbar->addStretch(1);
    refresh_ = iconButton(icons::refresh, u"rentalsRefresh"_s, this);
    connect(refresh_, &QToolButton::clicked, this, [this] { reload(); });
    toolbar->addWidget(refresh_);
    create_ = new AppButton(QString(), AppButton::Variant::Filled, this);
    create_->setObjectName(u"rentalsCreate"_s);
    create_->setIcon(glyphIcon(icons::add, Qt::white, 18));
    connect(create_, &QPushButton::clicked, this, [this] { create(); });
    toolbar->addWidget(create_);
    column->addLayout(toolbar);

    auto* card = new CardFrame(this);
    card->setPadding(0);
    card->body()->setSpacing(0);
    // Made ahead of its place in the stack, because the titles above it need its viewport.
    list_ = rowListView(card, u"rentalsList"_s);
    list_->setUniformItemSizes(true);
    titles_ = new RentalsColumnTitles(list_->viewport(), card);
    card->body()->addWidget(titles_);
    card->body()->addWidget(dividerLine(card));
    // The strip keeps its height of 2 while the progress line is hidden, so the rows don't jump
    // when a reload starts or ends.
    auto* strip = new QWidget(card);
    strip->setFixedHeight(2);
    auto* stripRow = new QVBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    progress_ = new ProgressLine(2, strip);
    stripRow->addWidget(progress_);
    card->body()->addWidget(strip);

    // Holds four pages, of which render() shows one: loading, error, empty or the list.
    body_ = new QStackedWidget(card);
    loading_ = new QWidget(body_);
    auto* loadingColumn = new QVBoxLayout(loading_);
    loadingColumn->addWidget(new Spinner(36, 4, {}, loading_), 0, Qt::AlignCenter);
    body_->addWidget(loading_);
    errorView_ = new ErrorView(
        QString(), [this] { reload(); }, body_);
    errorView_->setObjectName(u"rentalsError"_s);
    body_->addWidget(errorView_);
    empty_ = new QWidget(body_);
    empty_->setObjectName(u"rentalsEmpty"_s);
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(new IconWidget(
                               rentalsEmptyGlyph, 56, [] { return QColor(0xFFB1B1B1); }, empty_),
                           0, Qt::AlignHCenter);
    emptyText_ = plainLabel(u"secondaryBody"_s, empty_, true);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText_);
    emptyColumn->addStretch(1);
    body_->addWidget(empty_);
    model_ = new ClientRentalsListModel(list_);
    list_->setModel(model_);
    // Gets the same model as the list, since it looks up agreements by the row numbers of the
    // list's indexes.
    delegate_ = new ClientRentalsRowDelegate(list_, model_);
    list_->setItemDelegate(delegate_);
    list_->setCursor(Qt::PointingHandCursor);
    // Lets eventFilter() see the list's keys, so that Enter opens a row as a click does.
    list_->installEventFilter(this);
    connect(delegate_, &ClientRentalsRowDelegate::rowTapped, this, [this](int row) { openRow(row); });
    body_->addWidget(list_);
    card->body()->addWidget(body_, 1);
    column->addWidget(card, 1);

    // Both listeners ignore the value they are given and let render() read the two providers, so
    // one path covers either change.
    subscriptions_ += container_.listen(rentalsDocumentFilterProvider(clientId_),
                                        [this](const std::optional<QString>&) { render(); });
    subscriptions_ +=
        container_.listen(clientRentalsProvider(clientId_), [this](const AsyncValue<QList<RentalItem>>&) { render(); });
    retranslate();
}

ClientRentalsSection::~ClientRentalsSection() = default;

void ClientRentalsSection::applyFilter() {
    container_.notifier(rentalsDocumentFilterProvider(clientId_)).set(search_->text());
}

// One button with two jobs. With a filter set it empties the field and applies the empty text,
// even if something else has been typed since: with "A1" applied and "A2" typed, the button
// clears, while Enter applies "A2".
void ClientRentalsSection::pressFilterButton() {
    if (filterButtonClears()) search_->clear();
    applyFilter();
}

// Asks the provider, not the field, so text typed but not applied yet doesn't turn the button into
// a clear button.
bool ClientRentalsSection::filterButtonClears() const {
    return container_.read(rentalsDocumentFilterProvider(clientId_)).has_value();
}

// Returns nothing to the caller: the new state reaches the rows through the listener and render().
void ClientRentalsSection::reload() { container_.invalidate(clientRentalsProvider(clientId_)); }

// Clicks and the Enter key both end here. The id is copied out of the model before the page opens,
// as a render() in the meantime may replace the items. An agreement without an id can't be opened,
// because the route is built from it.
void ClientRentalsSection::openRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    const std::optional<qint64> id = model_->at(row).id;
    if (!id) return;
    const ResultPromise closed =
        container_.read(navigatorProvider).pushForResult(RentalsRoutes::details(clientId_, *id));
    // Whatever the page did there shows in the row's total and badge.
    spawn(rentalsAwaitPage(closed), this, [this] { reload(); });
}

// An empty client name is passed on as no name at all, not as an empty text.
void ClientRentalsSection::create() {
    const std::optional<QString> name = clientName_.isEmpty() ? std::nullopt : std::optional<QString>(clientName_);
    const ResultPromise closed =
        container_.read(navigatorProvider).pushForResult(RentalsRoutes::add(clientId_), RentalsRoutes::addExtra(name));
    // Reloads only on a result that reads as true; a page closed without one gives an empty
    // QVariant, which reads as false. openRow() differs: it reloads whatever the result.
    spawn(rentalsAwaitPage(closed), this, [this](QVariant created) {
        if (created.toBool()) reload();
    });
}

void ClientRentalsSection::retranslate() {
    search_->setPlaceholderText(rentals_texts::searchByDocumentId());
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    create_->setText(rentals_texts::createAgreement());
    // Seven titles in the order of the cells from columnRects(); the empty last one stands over
    // the badges. A column added or moved there, or in the delegate's paint(), needs the same
    // change here.
    static_cast<RentalsColumnTitles*>(titles_)->setTitles(
        {u"№"_s, rentals_texts::propertyName(), rentals_texts::rentAmount(), rentals_texts::period(),
         rentals_texts::totalPaid(), rentals_texts::date(), QString()});
    emptyText_->setText(rentals_texts::noAgreements());
    render();
}

// Can be called at any time and any number of times: it derives all it shows from the providers'
// present state and keeps none of its own.
void ClientRentalsSection::render() {
    const bool clears = filterButtonClears();
    filterAction_->setIcon(glyphIcon(clears ? icons::close : icons::search, AppTheme::colors().secondaryText, 18));
    filterAction_->setToolTip(clears ? rentals_texts::clearSearch() : QString());

    // Kept in a local because items is a pointer taken from it and is used until the end.
    const AsyncValue<QList<RentalItem>> value = container_.read(clientRentalsProvider(clientId_));
    const QList<RentalItem>* items = value.valueIf();
    // Without a value the rows are emptied. An equal list is dropped by setItems(), so a render
    // caused by the filter alone leaves the rows as they are.
    model_->setItems(items ? *items : QList<RentalItem>());
    // The thin line is for a reload over rows already known; a first load has no items and shows
    // the spinner page.
    progress_->setVisible(items && value.isLoading());
    // Items come before the error: while the value still carries a list, that list stays on show,
    // and the error page appears only when there is none.
    if (items) {
        body_->setCurrentWidget(items->isEmpty() ? empty_ : static_cast<QWidget*>(list_));
    } else if (value.hasError()) {
        errorView_->setMessage(value.error().message);
        body_->setCurrentWidget(errorView_);
    } else {
        body_->setCurrentWidget(loading_);
    }
    // The titles aren't told when the viewport moves or changes its width, so they are repainted
    // after each change of content.
    titles_->update();
}

void ClientRentalsSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Also renders again, since the filter button's tooltip is a translated text set there.
    if (event->type() == QEvent::LanguageChange) retranslate();
}

bool ClientRentalsSection::eventFilter(QObject* watched, QEvent* event) {
    // A negative row means there is nothing to open, and the event goes on as usual. Otherwise
    // true keeps the list from handling the same key as well.
    if (const int row = enterOnCurrentRow(list_, watched, event); row >= 0) {
        openRow(row);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Gives callers the section as a plain QWidget. The parent owns it; with a null parent the caller
// does.
QWidget* buildClientRentalsSection(ProviderContainer& container, qint64 clientId, const QString& clientName,
                                   QWidget* parent) {
    return new ClientRentalsSection(container, clientId, clientName, parent);
}

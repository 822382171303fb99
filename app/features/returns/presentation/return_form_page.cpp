/*
 * Builds the widgets of the return form and keeps them in step with one ReturnFormState, which
 * holds the data and the stage. Input goes from the widgets into the state's setters and actions;
 * the state answers with changed and rowsChanged, and render and renderRows bring the widgets up
 * to date. The chooser is built once, while the contents of the editor and the preview are torn
 * down and built again when the source or the presence of a preview changes. The line cards of a
 * long source arrive in batches over later turns of the event loop. A posted return pops the page
 * with true.
 */
#include "features/returns/presentation/return_form_page.h"

#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "features/returns/data/returns_wire.h"
#include "features/returns/presentation/return_form_row_delegate.h"
#include "features/returns/presentation/return_form_rows_model.h"
#include "features/returns/presentation/return_form_state.h"
#include "features/returns/presentation/return_form_widgets.h"
#include "features/returns/presentation/return_summary.h"
#include "features/returns/presentation/return_widgets.h"
#include "features/returns/returns_controller.h"
#include "features/returns/returns_texts.h"
#include "router/navigator.h"
#include "router/route.h"
#include "shared/models/json_read.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_lines.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// Also the width fitList measures the rows at while the list's viewport has no width yet.
constexpr int returnFormMaxWidth = 820;
constexpr int returnFormFirstCards = 5;
constexpr int returnFormCardsPerTurn = 10;

QString returnFormKindOf(const RouteMatch& match) { return match.param(u"kind"_s); }

// The exact type is checked first, so a route with no extra, or with one of another type, opens
// the form with default arguments.
ReturnFormArgs returnFormArgsOf(const RouteMatch& match) {
    if (match.extra.metaType() == QMetaType::fromType<ReturnFormArgs>()) return match.extra.value<ReturnFormArgs>();
    return {};
}

NoteBox* returnFormNote(const QString& text, QWidget* parent) {
    return NoteBox::text(text, AppColors::info(), icons::info, parent);
}

QLabel* returnFormHeading(const QString& text, QWidget* parent) {
    QLabel* label = wrappedTextLabel(u"title"_s, parent);
    label->setText(text);
    return label;
}

// "#12 · Sardor": the number (else the id), then the party.
QString returnFormSourceTitle(const Json& source) {
    // When the source has neither key, a null Json goes to returnText, so the title is still
    // built.
    const Json* number = jsonread::field(source, {"number", "id"});
    return u'#' + returnText(number ? *number : Json()) + u" · "_s +
           returnText(returnField(returnField(source, "counterparty"), "name"));
}

// The shop's name stands before its id. Invoice 7 with the name " Chorsu " gives "#7 · Chorsu"; a
// value that is missing or trims to nothing gives "#7 · —".
QString returnFormInvoiceLabel(const Json& linked) {
    const Json* shop = jsonread::field(linked, {"destination_shop_name", "destination_shop_id"});
    QString where = shop ? jsonread::toText(*shop).value_or(QString()).trimmed() : QString();
    if (where.isEmpty()) where = u"—"_s;
    return u'#' + returnText(returnField(linked, "invoice_id")) + u" · "_s + where;
}
}  // namespace

// The page is made without a parent, so it belongs to the caller.
QWidget* buildReturnFormPage(ProviderContainer& container, const RouteMatch& match) {
    return new ReturnFormPage(container, returnFormKindOf(match), returnFormArgsOf(match));
}

ReturnFormPage::ReturnFormPage(ProviderContainer& container, QString kind, ReturnFormArgs args, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"returnFormPage"_s);
    // Comes before the widgets because the builders below ask it for the kind. The kind and args
    // parameters are moved from here, so later code reads state_->kind() instead.
    state_ = new ReturnFormState(container, std::move(kind), std::move(args), this);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    header_ = new ReturnPageHeader(RS::kindLabel(state_->kind()), {}, nullptr, this);
    header_->setContentsMargins(16, 12, 16, 8);
    root->addWidget(header_);
    // The strip keeps its height while the line is hidden, so nothing jumps.
    auto* strip = new QWidget(this);
    strip->setFixedHeight(4);
    auto* stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    progress_ = new ProgressLine(4, strip);
    progress_->hide();
    stripLayout->addWidget(progress_);
    root->addWidget(strip);

    // This label and the scroll area below share the stretch of the root layout; render shows
    // exactly one of them, depending on canAct().
    denied_ = wrappedTextLabel(u"secondaryBody"_s, this);
    denied_->setObjectName(u"returnFormDenied"_s);
    denied_->setAlignment(Qt::AlignCenter);
    root->addWidget(denied_, 1);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(u"returnFormScroll"_s);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll_);
    inner->setProperty("role", u"clearScroll"_s);
    auto* innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(16, 12, 16, 24);
    column_ = new QWidget(inner);
    innerColumn->addLayout(centredRow(column_, returnFormMaxWidth));
    innerColumn->addStretch(1);
    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    errorSlot_ = new QVBoxLayout();
    errorSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(errorSlot_);
    if (!state_->isWriteOff()) {
        direction_ = new ReturnFormDirectionCard(state_->kind(), column_);
        column->addWidget(direction_);
    }
    // Needs state_ and column_ in place: the chooser is made as a child of column_ and its shape
    // depends on isWriteOff().
    buildChooser();
    column->addWidget(chooser_);
    editor_ = new QWidget(column_);
    editor_->setObjectName(u"returnFormEditor"_s);
    // The empty layout is installed once here and stays for the life of the widget; rebuildEditor
    // fetches it through layout() and replaces only what is in it. The preview section below works
    // the same way.
    new QVBoxLayout(editor_);
    editor_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(editor_);
    previewSection_ = new QWidget(column_);
    previewSection_->setObjectName(u"returnFormPreview"_s);
    new QVBoxLayout(previewSection_);
    previewSection_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(previewSection_);
    scroll_->setWidget(inner);
    root->addWidget(scroll_, 1);

    // render covers the stage, errors and visibility, while the rows have their own signal, so a
    // typed character does not rebuild the list.
    connect(state_, &ReturnFormState::changed, this, &ReturnFormPage::render);
    connect(state_, &ReturnFormState::rowsChanged, this, &ReturnFormPage::renderRows);
    connect(state_, &ReturnFormState::posted, this,
            [this] { container_.read(navigatorProvider).popWith(QVariant(true)); });
    // Shared by both providers. The page redraws at once, so the denial text and the form swap
    // without delay, and the state is asked to resume its first load on a later turn.
    const auto rightsChanged = [this] {
        render();
        QPointer<ReturnFormState> state = state_;
        // Not inside the notification: the load reads the providers again.
        QMetaObject::invokeMethod(
            state_,
            [state] {
                if (state) state->resumeFirstLoad();
            },
            Qt::QueuedConnection);
    };
    subscriptions_ += container_.listen(currentCapabilitiesProvider, rightsChanged);
    subscriptions_ += container_.listen(returnsServiceProvider, rightsChanged);

    // The chooser was built with empty texts. retranslate fills them in and uses widgets such as
    // more_ without a null check, so it can run only after everything above exists.
    retranslate();
    render();
    // The list loads once the page is up; a write-off for a known product has none to load.
    QPointer<ReturnFormState> state = state_;
    QMetaObject::invokeMethod(
        state_,
        [state] {
            if (state) state->loadFirst();
        },
        Qt::QueuedConnection);
}

// state_ is a child and outlives this destructor's body, going down with the QObject base. Cutting
// the subscriptions and its signals first keeps a late notification from calling render on a page
// that is already half destroyed.
ReturnFormPage::~ReturnFormPage() {
    subscriptions_.clear();
    disconnect(state_, nullptr, this, nullptr);
}

void ReturnFormPage::handleBackRequest() {
    if (state_->busy()) return;
    leave();
}

void ReturnFormPage::leave() {
    // Checked here as well as in handleBackRequest, because the header and the history button call
    // this directly. The pop carries no result, unlike the one after a posted return.
    if (state_->busy()) return;
    container_.read(navigatorProvider).pop();
}

// ---- Chooser ----

void ReturnFormPage::buildChooser() {
    // Runs once, from the constructor. A write-off gets a search row and a plain label for the
    // empty list, the two kinds of return get an EmptyState; render and retranslate therefore test
    // search_, searchButton_ and emptyStock_ before using them.
    chooser_ = new QWidget(column_);
    chooser_->setObjectName(u"returnFormChooser"_s);
    auto* column = new QVBoxLayout(chooser_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    chooserHeading_ = returnFormHeading(QString(), chooser_);
    column->addWidget(chooserHeading_);

    if (state_->isWriteOff()) {
        searchRow_ = new QWidget(chooser_);
        auto* row = new QHBoxLayout(searchRow_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        search_ = new TextField(searchRow_);
        search_->setObjectName(u"returnFormSearch"_s);
        row->addWidget(search_, 1);
        searchButton_ = new AppButton(AppButton::Variant::Outlined, searchRow_);
        searchButton_->setObjectName(u"returnFormSearchButton"_s);
        searchButton_->setIcon(glyphIcon(icons::search, AppTheme::colors().primary));
        row->addWidget(searchButton_, 0, Qt::AlignBottom);
        column->addWidget(searchRow_);
        // The typed text reaches the state only here, on Return or a press of the button, and
        // before load() so that the load runs with the new search.
        const auto find = [this] {
            state_->setSearch(search_->text());
            state_->load();
        };
        connect(search_->edit(), &QLineEdit::returnPressed, this, find);
        connect(searchButton_, &QPushButton::clicked, this, find);
        emptyStock_ = wrappedTextLabel(u"secondaryBody"_s, chooser_);
        emptyStock_->setAlignment(Qt::AlignCenter);
        // Both pointers name the same label: render toggles it as empty_, retranslate sets its
        // text as emptyStock_.
        empty_ = emptyStock_;
    } else {
        empty_ = new EmptyState(icons::inventory, QString(), QString(), chooser_);
    }
    empty_->setObjectName(u"returnFormEmpty"_s);
    column->addWidget(empty_);

    auto* card = new CardFrame(chooser_);
    card->setPadding(0);
    listCard_ = card;
    list_ = new QListView(card);
    list_->setObjectName(u"returnFormRows"_s);
    list_->setProperty("role", u"plainList"_s);
    list_->setFrameShape(QFrame::NoFrame);
    // With no scroll bar of its own the list relies on fitList to make it as tall as all its rows;
    // the page's scroll area does the scrolling.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setMouseTracking(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setResizeMode(QListView::Adjust);
    model_ = new ReturnFormRowsModel(list_);
    list_->setModel(model_);
    list_->setItemDelegate(new ReturnFormRowDelegate(list_));
    // Installed after the model and the delegate, since a resize caught by the filter runs
    // fitList, which uses both.
    list_->installEventFilter(this);
    card->body()->addWidget(list_);
    column->addWidget(card);
    // The row number is passed straight to the state. That works because renderRows makes one
    // entry for each of the state's rows, in the same order; sorting or filtering in the model
    // would choose the wrong source.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { state_->choose(index.row()); });

    more_ = new AppButton(AppButton::Variant::Outlined, chooser_);
    more_->setObjectName(u"returnFormMore"_s);
    connect(more_, &QPushButton::clicked, this, [this] { state_->load(true); });
    column->addWidget(more_, 0, Qt::AlignHCenter);
}

// Entries are made anew for every row whatever from is; from is only handed on to the model. The
// list is fitted afterwards because its height depends on the new rows.
void ReturnFormPage::renderRows(int from) {
    QList<ReturnFormRowEntry> entries;
    entries.reserve(state_->rows().size());
    for (const Json& row : state_->rows()) entries << returnFormRowEntry(row, state_->isWriteOff());
    model_->setRows(entries, from);
    fitList();
}

// The list grows with its rows and scrolls with the page.
void ReturnFormPage::fitList() {
    const int width = list_->viewport()->width() > 0 ? list_->viewport()->width() : returnFormMaxWidth;
    QStyleOptionViewItem option;
    option.initFrom(list_);
    // The delegate gets the real width with a height of 0, so its size hint can depend on how wide
    // the list is. Three rows of 60 pixels make a list 180 high, and no rows make it 0.
    option.rect = QRect(0, 0, width, 0);
    int height = 0;
    for (int row = 0; row < model_->rowCount(); ++row)
        height += list_->itemDelegate()->sizeHint(option, model_->index(row)).height();
    // This resizes the list and so comes back through eventFilter. It ends there, because the same
    // width gives the same height and an unchanged size sends no further resize.
    list_->setFixedHeight(height);
}

bool ReturnFormPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_) {
        if (event->type() == QEvent::Resize) fitList();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return on a current row chooses it and is consumed, so it does not travel on to the
            // page's keyPressEvent. Without a current row, and for other keys, the event takes its
            // normal way.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && list_->currentIndex().isValid()) {
                state_->choose(list_->currentIndex().row());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Editor ----

void ReturnFormPage::rebuildEditor() {
    // Recorded before anything is built: render compares it to decide whether the editor is out of
    // date, and a batch of cards queued for another source sees the difference and drops out.
    editorGeneration_ = state_->sourceGeneration();
    auto* column = static_cast<QVBoxLayout*>(editor_->layout());
    // Only direct children are listed, since each takes its own children with it and a deeper list
    // would delete some of them twice. The loop below then removes what is left in the layout,
    // such as the heading's row.
    for (QWidget* child : editor_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
    while (QLayoutItem* item = column->takeAt(0)) delete item;
    // The widgets behind these pointers have just been deleted. render and addLineCards test
    // several of them for null, so one left out here would dangle.
    lineCards_.clear();
    lineItems_.reset();
    restCards_ = nullptr;
    sourceHeading_ = nullptr;
    changeSource_ = nullptr;
    invoice_ = nullptr;
    invoiceError_ = nullptr;
    writeOffQuantity_ = nullptr;
    reason_ = nullptr;
    reasonError_ = nullptr;
    previewButton_ = nullptr;
    // While choosing there is no source to show; the editor stays empty until the generation
    // changes again.
    if (state_->stage() == ReturnFormStage::choosing) return;

    column->setSpacing(12);
    const auto submitOnEnter = [this] { state_->calculate(); };
    // Adds the heading with an optional button back to the list. A write-off opened for a fixed
    // product gets no button, as it has no list to go back to.
    const auto headingRow = [&](QLabel* heading, bool changeable, const QString& changeText) {
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        row->addWidget(heading, 1);
        if (changeable) {
            changeSource_ = new AppButton(changeText, AppButton::Variant::Text, editor_);
            changeSource_->setObjectName(u"returnFormChangeSource"_s);
            connect(changeSource_, &QPushButton::clicked, this, [this] { state_->backToChooser(); });
            row->addWidget(changeSource_, 0, Qt::AlignVCenter);
        }
        column->addLayout(row);
    };

    if (state_->isWriteOff()) {
        // Relies on the state having a product whenever a write-off is past the choosing stage;
        // the other branch relies on a source in the same way.
        const ReturnFormProduct& product = *state_->product();
        sourceHeading_ =
            returnFormHeading(product.name && !product.name->trimmed().isEmpty() ? *product.name : u"—"_s, editor_);
        headingRow(sourceHeading_, !state_->productFixed(), RS::products());
        writeOffQuantity_ = new TextField(editor_);
        writeOffQuantity_->setObjectName(u"returnFormWriteOffQuantity"_s);
        writeOffQuantity_->setLabel(returnFormQuantityLabel(product.unit.value_or(QString())));
        // Filled before textChanged is connected, so that showing the stored value does not go
        // back to the state as an edit. The invoice box and the reason below keep the same order.
        writeOffQuantity_->edit()->setText(state_->writeOffQuantity());
        writeOffQuantity_->setMaximumWidth(480);
        connect(writeOffQuantity_->edit(), &QLineEdit::textChanged, state_, &ReturnFormState::setWriteOffQuantity);
        connect(writeOffQuantity_->edit(), &QLineEdit::returnPressed, this, submitOnEnter);
        column->addWidget(writeOffQuantity_);
        column->addWidget(returnFormNote(RS::stockOut(), editor_));
    } else {
        const Json& source = *state_->source();
        sourceHeading_ = returnFormHeading(returnFormSourceTitle(source), editor_);
        headingRow(sourceHeading_, true, RS::sources());
        if (state_->choosesInvoice()) {
            QLabel* label = plainLabel(u"inputLabel"_s, editor_);
            label->setText(RS::sources());
            column->addWidget(label);
            invoice_ = new QComboBox(editor_);
            invoice_->setObjectName(u"returnFormInvoice"_s);
            invoice_->setPlaceholderText(u"—"_s);
            // The id travels as the item's data and is what setInvoiceId later receives; the label
            // is there to be read.
            for (const Json& linked : state_->linkedSources())
                invoice_->addItem(returnFormInvoiceLabel(linked),
                                  QVariant::fromValue(jsonread::toInt(returnField(linked, "invoice_id")).value_or(0)));
            // Index -1 shows the placeholder. It is used when the state has no invoice, and
            // findData also returns it when the id is not in the box.
            invoice_->setCurrentIndex(
                state_->invoiceId() ? invoice_->findData(QVariant::fromValue(*state_->invoiceId())) : -1);
            invoice_->setMaximumWidth(480);
            connect(invoice_, &QComboBox::currentIndexChanged, this, [this](int index) {
                // An index below 0 means that nothing is selected and is passed on as no invoice.
                state_->setInvoiceId(index < 0 ? std::nullopt
                                               : std::optional<qint64>(invoice_->itemData(index).toLongLong()));
            });
            column->addWidget(invoice_);
            invoiceError_ = plainLabel(u"error"_s, editor_);
            invoiceError_->setObjectName(u"returnFormInvoiceError"_s);
            invoiceError_->hide();
            column->addWidget(invoiceError_);
        }
        // Kept in a member because later batches of cards, made after this method has returned,
        // need the same options.
        lineOptions_ = ReturnFormLineOptions{.condition = state_->offersCondition(),
                                             .customer = state_->kind() == u"customer_return",
                                             .stockOut = state_->kind() == u"supplier_return"};
        // Holds the source's items while cards are still to be made. A null pointer means there
        // are none, which is also how a write-off leaves it.
        lineItems_ = std::make_shared<QList<Json>>(returnRows(returnField(source, "items")));
        // The place in the layout where the next card goes, above the reason that is added below.
        // With the heading row alone it is 1; with the invoice's label, box and error line it is
        // 4. It moves on by one with each insertion into the column.
        lineSlot_ = column->count();
    }
    QLabel* reasonLabel = plainLabel(u"inputLabel"_s, editor_);
    reasonLabel->setText(RS::reason());
    column->addWidget(reasonLabel);
    reason_ = new QPlainTextEdit(editor_);
    reason_->setObjectName(u"returnFormReason"_s);
    // Tab leaves the field instead of being typed into it, which the order from the reason to the
    // preview button depends on.
    reason_->setTabChangesFocus(true);
    reason_->setPlainText(state_->reason());
    fitTextLines(reason_, 3);
    connect(reason_, &QPlainTextEdit::textChanged, this, [this] { state_->setReason(reason_->toPlainText()); });
    column->addWidget(reason_);
    reasonError_ = plainLabel(u"error"_s, editor_);
    reasonError_->setObjectName(u"returnFormReasonError"_s);
    reasonError_->hide();
    column->addWidget(reasonError_);
    if (!state_->isWriteOff()) column->addWidget(returnFormNote(RS::immutable(), editor_));

    previewButton_ = new AppButton(RS::preview(), AppButton::Variant::Filled, editor_);
    previewButton_->setObjectName(u"returnFormPreviewButton"_s);
    previewButton_->setIcon(glyphIcon(icons::calculate, Qt::white));
    connect(previewButton_, &QPushButton::clicked, this, [this] { state_->calculate(); });
    column->addWidget(previewButton_, 0, Qt::AlignLeft);
    // Comes last because the first batch sets the tab order through reason_ and previewButton_.
    // For a write-off the call returns at once.
    addLineCards(returnFormFirstCards);
}

// A long document's cards come a few at a time: the first screenful at once, the rest on the
// next turns of the event loop, so the lines show without waiting for the last of them.
void ReturnFormPage::addLineCards(int count) {
    if (!lineItems_) return;
    auto* column = static_cast<QVBoxLayout*>(editor_->layout());
    const QList<ReturnFormLineInput>& lines = state_->lines();
    const ReturnFormFieldErrors& errors = state_->fieldErrors();
    const auto submitOnEnter = [this] { state_->calculate(); };
    // A card needs both an item of the source and its input in the state, so the shorter list sets
    // the limit and at(i) stays in range on both.
    const qsizetype total = std::min(lineItems_->size(), lines.size());
    // The cards after the first screenful wait, polished, in a hidden box that shows once they
    // are all there: the column is laid out again once, not once a batch.
    if (!lineCards_.isEmpty() && !restCards_) {
        // Reached from the second batch on. A source of five lines or fewer is finished in the
        // first call and gets no box; with 200 lines, 5 cards stand in the column and 195 in the
        // box.
        restCards_ = new QWidget(editor_);
        restCards_->hide();
        auto* rest = new QVBoxLayout(restCards_);
        rest->setContentsMargins(0, 0, 0, 0);
        rest->setSpacing(column->spacing());
        column->insertWidget(lineSlot_++, restCards_);
    }
    for (int added = 0; added < count && lineCards_.size() < total; ++added) {
        // The number of cards made so far is the index of the next line, so cards, items and
        // inputs stay in the same order across batches.
        const qsizetype i = lineCards_.size();
        QWidget* parent = restCards_ ? restCards_ : editor_;
        auto* card = new ReturnFormLineCard(lineItems_->at(i), lines.at(i), lineOptions_, parent);
        connect(card, &ReturnFormLineCard::quantityEdited, state_, &ReturnFormState::setLineQuantity);
        connect(card, &ReturnFormLineCard::unitModeChosen, state_, &ReturnFormState::setLineUnitMode);
        connect(card, &ReturnFormLineCard::conditionChosen, state_, &ReturnFormState::setLineCondition);
        connect(card, &ReturnFormLineCard::submitted, this, submitOnEnter);
        // render gives errors to the cards that exist at that moment. A card made later has to
        // fetch its own, or an error found in the meantime would not show on it.
        card->setError(errors.lines.value(card->lineId()));
        if (restCards_) {
            restCards_->layout()->addWidget(card);
            // A hidden widget is normally styled when it is first shown. Doing it here spreads
            // that work over the batches instead of leaving it all for the moment the box appears.
            card->ensurePolished();
        } else {
            column->insertWidget(lineSlot_++, card);
        }
        lineCards_ << card;
    }
    // Cards are made after the reason and the button: Tab goes through them first.
    if (reason_ && !lineCards_.isEmpty()) {
        // Done again after every batch, because new widgets join the end of the focus chain. The
        // reason is moved behind the last input of the newest card, its condition box or else its
        // quantity field, and the preview button behind the reason.
        ReturnFormLineCard* last = lineCards_.last();
        QWidget* lastInput =
            last->conditionBox() ? static_cast<QWidget*>(last->conditionBox()) : last->quantityField()->edit();
        QWidget::setTabOrder(lastInput, reason_);
        QWidget::setTabOrder(reason_, previewButton_);
    }
    // Also reached at once when there are no lines. Dropping the items makes any further call
    // return at its first check, and showing the box lays out the waiting cards together.
    if (lineCards_.size() >= total) {
        lineItems_.reset();
        if (restCards_) restCards_->show();
        return;
    }
    // One batch per turn lets painting and input in between. For 200 lines this means 5 cards at
    // once, then 19 turns of 10 and a last one of 5. The generation is captured so that a turn
    // queued for a source that has since been replaced adds nothing to the new editor.
    QPointer<ReturnFormPage> self(this);
    const int generation = editorGeneration_;
    QMetaObject::invokeMethod(
        this,
        [self, generation] {
            if (self && self->editorGeneration_ == generation) self->addLineCards(returnFormCardsPerTurn);
        },
        Qt::QueuedConnection);
}

// ---- Preview ----

void ReturnFormPage::rebuildPreview() {
    // Runs when a preview arrives and also when it goes away. In the second case it clears the
    // section, records that nothing is shown and returns, so no button of an old preview remains.
    auto* column = static_cast<QVBoxLayout*>(previewSection_->layout());
    for (QWidget* child : previewSection_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
    while (QLayoutItem* item = column->takeAt(0)) delete item;
    summary_ = nullptr;
    confirmRow_ = nullptr;
    confirm_ = edit_ = history_ = nullptr;
    uncertain_ = nullptr;
    // Must follow the state on both paths: render compares it with the stage, and a stale value
    // would rebuild the section on every change.
    previewShown_ = state_->preview() != nullptr;
    if (!state_->preview()) return;

    column->setSpacing(12);
    column->addWidget(returnFormHeading(RS::preview(), previewSection_));
    auto* card = new CardFrame(previewSection_);
    summary_ = new ReturnSummary(*state_->preview(), false, card);
    card->body()->addWidget(summary_);
    column->addWidget(card);
    if (state_->linkedSource()) column->addWidget(returnFormNote(RS::linkedConsent(), previewSection_));
    if (!state_->isWriteOff()) column->addWidget(returnFormNote(RS::immutable(), previewSection_));

    confirmRow_ = new QWidget(previewSection_);
    auto* row = new QHBoxLayout(confirmRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    confirm_ = new AppButton(RS::confirm(), AppButton::Variant::Filled, confirmRow_);
    confirm_->setObjectName(u"returnFormConfirm"_s);
    edit_ = new AppButton(RS::edit(), AppButton::Variant::Text, confirmRow_);
    edit_->setObjectName(u"returnFormEdit"_s);
    row->addWidget(confirm_);
    row->addWidget(edit_);
    row->addStretch(1);
    connect(confirm_, &QPushButton::clicked, this, [this] { state_->submit(); });
    connect(edit_, &QPushButton::clicked, this, [this] { state_->edit(); });
    column->addWidget(confirmRow_);

    // Made together with the confirm row; render decides which of the two is visible once it knows
    // whether the outcome is unconfirmed.
    uncertain_ = wrappedTextLabel(u"error"_s, previewSection_);
    uncertain_->setObjectName(u"returnFormUncertain"_s);
    uncertain_->setText(RS::uncertain());
    column->addWidget(uncertain_);
    history_ = new AppButton(RS::history(), AppButton::Variant::Filled, previewSection_);
    history_->setObjectName(u"returnFormHistory"_s);
    // The button does the same as going back: it pops the page without a result.
    connect(history_, &QPushButton::clicked, this, [this] { leave(); });
    column->addWidget(history_, 0, Qt::AlignLeft);
}

// ---- The whole page from the state ----

void ReturnFormPage::renderError() {
    const QString message = state_->error().value_or(QString());
    // A retry means loading the list again, so it is offered only in the chooser and not while a
    // request is already running.
    const bool retry = state_->stage() == ReturnFormStage::choosing && !state_->busy();
    // changed may come with every typed character. An unchanged box is kept, so that it is not
    // deleted and built again each time; a change in the retry alone still replaces it.
    if (errorBox_ && message == errorShown_ && retry == errorRetry_) return;
    delete errorBox_;
    errorBox_ = nullptr;
    errorShown_ = message;
    errorRetry_ = retry;
    if (message.isEmpty()) return;
    std::function<void()> onRetry;
    if (retry) onRetry = [this] { state_->load(); };
    errorBox_ = new ReturnErrorBox(message, std::move(onRetry), column_);
    errorSlot_->addWidget(errorBox_);
}

// Brings the whole page to the state and may be called at any time. The order matters: stale
// sections are rebuilt first, then one stage is made visible, then errors are put on the widgets
// that now exist.
void ReturnFormPage::render() {
    const bool allowed = state_->canAct();
    const bool busy = state_->busy();
    denied_->setVisible(!allowed);
    scroll_->setVisible(allowed);
    // The header lies outside column_, so disabling the column does not reach it; an empty handler
    // takes the way back off while a request runs.
    header_->setOnBack(busy ? std::function<void()>() : [this] { leave(); });
    progress_->setVisible(busy);
    // Without the right the form stays hidden and is not updated. The render that follows a change
    // of rights catches up, since the generation and previewShown_ still tell what is out of date.
    if (!allowed) return;

    renderError();
    const ReturnFormStage stage = state_->stage();
    if (editorGeneration_ != state_->sourceGeneration()) rebuildEditor();
    // True on entering the previewed stage and on leaving it, so the section is built once and
    // cleared once. The second half also builds it when the stage is there but the summary is not.
    if ((stage == ReturnFormStage::previewed) != previewShown_ || (stage == ReturnFormStage::previewed && !summary_))
        rebuildPreview();

    chooser_->setVisible(stage == ReturnFormStage::choosing);
    editor_->setVisible(stage == ReturnFormStage::editing);
    previewSection_->setVisible(stage == ReturnFormStage::previewed);

    if (stage == ReturnFormStage::choosing) {
        // Waits for the request to end, or the empty text would show while the first rows are
        // still loading. The list depends on its rows alone and so stays in view while more are
        // fetched.
        const bool none = !busy && state_->rows().isEmpty();
        empty_->setVisible(none);
        listCard_->setVisible(!state_->rows().isEmpty());
        more_->setVisible(state_->hasMore());
    }
    if (stage == ReturnFormStage::editing) {
        const ReturnFormFieldErrors& errors = state_->fieldErrors();
        if (writeOffQuantity_) writeOffQuantity_->setError(errors.writeOffQuantity);
        if (reasonError_) {
            reasonError_->setText(errors.reason);
            reasonError_->setVisible(!errors.reason.isEmpty());
        }
        if (invoiceError_) {
            invoiceError_->setText(errors.invoice);
            invoiceError_->setVisible(!errors.invoice.isEmpty());
        }
        // value() returns an empty default for a line without an error, so this also clears
        // messages that no longer apply.
        for (ReturnFormLineCard* card : lineCards_) card->setError(errors.lines.value(card->lineId()));
    }
    if (stage == ReturnFormStage::previewed && confirmRow_) {
        // While the confirm request runs, the row stays in place, disabled below. Only when it is
        // over and the state is still locked do the warning and the history button replace confirm
        // and edit.
        const bool unconfirmed = state_->locked() && !busy;
        confirmRow_->setVisible(!unconfirmed);
        uncertain_->setVisible(unconfirmed);
        history_->setVisible(unconfirmed);
    }

    // Nothing may be typed or pressed while a request runs.
    const bool wasEnabled = column_->isEnabled();
    // Disabling the column takes the focus from a field inside it. The next line gives it back to
    // the search when a request ends in the chooser: false before and true now differ, so it is
    // set. A render with no request in between compares true with true and leaves the focus alone.
    column_->setEnabled(!busy);
    if (wasEnabled != !busy && !busy && stage == ReturnFormStage::choosing && search_) search_->edit()->setFocus();
}

// Covers the texts of widgets that live as long as the page. The editor and the preview take
// theirs when they are built, so a new language reaches them through a rebuild in changeEvent.
void ReturnFormPage::retranslate() {
    header_->setTitle(RS::kindLabel(state_->kind()));
    denied_->setText(RS::noPermission());
    const QString kind = state_->kind();
    chooserHeading_->setText(state_->isWriteOff()         ? RS::products()
                             : kind == u"customer_return" ? RS::customerSourceStep()
                                                          : RS::supplierSourceStep());
    if (search_) search_->setLabel(RS::search());
    if (searchButton_) searchButton_->setToolTip(RS::search());
    if (emptyStock_) emptyStock_->setText(RS::emptyStock());
    // For a write-off empty_ is a label, the cast gives null and the block is skipped.
    if (auto* empty = qobject_cast<EmptyState*>(empty_)) {
        const bool customer = kind == u"customer_return";
        empty->setTitle(customer ? RS::customerEmptyTitle() : RS::supplierEmptyTitle());
        empty->setMessage(customer ? RS::customerEmptyDesc() : RS::supplierEmptyDesc());
    }
    more_->setText(RS::more());
}

void ReturnFormPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    retranslate();
    // The stages are built anew in the new language, after the change has reached every
    // widget: deleting some while it goes round would leave it a dangling one.
    QPointer<ReturnFormPage> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            self->renderRows(0);
            // Marks both sections as out of date: -1 stands for no built source, and false differs
            // from the stage when a preview is open. Quantities and the reason survive the rebuild
            // because the fields are filled from the state.
            self->editorGeneration_ = -1;
            self->previewShown_ = false;
            self->render();
        },
        Qt::QueuedConnection);
}

// Enter on a focused button presses it, as Space does.
void ReturnFormPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The key arrives here when the focused child has not used it. The button must be enabled
        // and inside this page, so Return does not press one that belongs to another part of the
        // window.
        auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        if (button && button->isEnabled() && isAncestorOf(button)) {
            button->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

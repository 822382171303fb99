/*
 * Asks the viewing shop to match each line of a proposed return with a line of its own documents,
 * and hands back the mapping body. The constructor flattens the shop's documents into one option
 * list and builds a block of fields for each proposed line; a line's index in lines_ ties its
 * widgets, its choice and its error flags together. choose() records a pick, and submit()
 * validates, builds rows and has them grouped into documents. The body travels in a shared outcome
 * that the waiting coroutine holds as well, so it can be read after the dialog has closed.
 */
#include "features/returns/presentation/linked_return_mapping_dialog.h"

#include "features/returns/presentation/return_widgets.h"

#include "features/returns/data/return_request.h"
#include "features/returns/data/returns_wire.h"
#include "features/returns/returns_texts.h"
#include "shared/format/trade_decimal.h"
#include "shared/models/json_read.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/text_field.h"

#include <QtCore/QEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int mappingDialogWidth = 640;
constexpr int mappingQuantityWidth = 160;

QString mappingText(const Json& object, const char* key) {
    return jsonread::toText(returnField(object, key)).value_or(QString());
}

// The text of a field, "—" when it is missing or blank.
QString mappingNameOr(const Json& object, const char* key) {
    // Trimming serves only the test; a name with outer blanks is returned as it came.
    const QString text = mappingText(object, key);
    return text.trimmed().isEmpty() ? u"—"_s : text;
}

}  // namespace

LinkedReturnMappingDialog::LinkedReturnMappingDialog(const Json& request, QWidget* parent)
    : DialogContent(parent), request_(std::make_shared<const Json>(request)) {
    setObjectName(u"linkedMappingDialog"_s);
    // Pointers are taken from the dialog's own copy, not from the argument, which may be gone
    // while the dialog is still open.
    snapshot_ = &returnField(*request_, "snapshot");
    // One option for each pair of document and line: documents with 2 and 3 lines give options 0
    // to 4. A document without lines gives none and cannot be picked.
    for (const Json* source : jsonread::objectElements(returnField(*request_, "counterpart_sources")))
        for (const Json* line : jsonread::objectElements(returnField(*source, "items")))
            options_.push_back({source, line});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    title_ = plainLabel(u"dialogTitle"_s, this, true);
    title_->setObjectName(u"mappingTitle"_s);
    column->addWidget(title_);

    scroll_ = new ReturnDialogScroll(mappingDialogWidth, this);
    auto* body = new QWidget(scroll_);
    body->setObjectName(u"mappingBody"_s);
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 8, 0);
    form->setSpacing(16);
    note_ = plainLabel(u"secondaryBody"_s, body, true);
    note_->setObjectName(u"mappingNote"_s);
    form->addWidget(note_);
    empty_ = plainLabel(u"emphasis"_s, body, true);
    empty_->setObjectName(u"mappingEmpty"_s);
    empty_->setVisible(options_.isEmpty());
    form->addWidget(empty_);

    for (const Json* item : jsonread::objectElements(returnField(*snapshot_, "items"))) {
        Line line;
        line.item = item;
        auto* block = new QVBoxLayout;
        block->setSpacing(6);
        line.title = plainLabel(u"strong"_s, body, true);
        line.title->setObjectName(u"mappingLineTitle"_s);
        line.title->setText(mappingNameOr(*item, "product_name") + u" · "_s + formatReturnQuantityLine(*item));
        block->addWidget(line.title);

        line.sourceLabel = plainLabel(u"inputLabel"_s, body);
        block->addWidget(line.sourceLabel);
        line.source = new QComboBox(body);
        line.source->setObjectName(u"mappingSource"_s);
        // Long document and product names are cut, never widen the dialog.
        line.source->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        line.source->setMinimumContentsLength(12);
        line.source->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Every box lists all options in the order of options_, so a row's position equals its
        // option index. choose() relies on that when it sets the current index.
        for (int i = 0; i < options_.size(); ++i) line.source->addItem(optionText(i), i);
        // A box selects its first item by itself when it is filled. Clearing that makes the user
        // choose, and keeps the box in step with the still empty line.option.
        line.source->setCurrentIndex(-1);
        block->addWidget(line.source);
        line.sourceError = plainLabel(u"error"_s, body, true);
        line.sourceError->setObjectName(u"mappingSourceError"_s);
        line.sourceError->hide();
        block->addWidget(line.sourceError);
        line.remaining = returnDetail(QString(), body);
        line.remaining->setObjectName(u"mappingRemaining"_s);
        line.remaining->hide();
        block->addWidget(line.remaining);

        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        line.unit = new QComboBox(body);
        line.unit->setObjectName(u"mappingUnit"_s);
        line.unit->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        line.unit->setMinimumContentsLength(12);
        line.unit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The data are the wire values and do not change with the language. The texts are left
        // empty here, and refreshLine() fills them by position, so original must stay at 0 and
        // base at 1.
        line.unit->addItem(QString(), u"original"_s);
        line.unit->addItem(QString(), u"base"_s);
        line.unit->setCurrentIndex(0);
        row->addWidget(line.unit, 1, Qt::AlignBottom);
        line.quantity = new TextField(body);
        line.quantity->setObjectName(u"mappingQuantity"_s);
        line.quantity->setFixedWidth(mappingQuantityWidth);
        row->addWidget(line.quantity, 0, Qt::AlignTop);
        block->addLayout(row);
        line.quantityError = plainLabel(u"error"_s, body, true);
        line.quantityError->setObjectName(u"mappingQuantityError"_s);
        line.quantityError->hide();
        block->addWidget(line.quantityError);
        form->addLayout(block);

        // Taken before the push_back below, so it is this line's position. The handler captures
        // the index because line is a local copy and the list may move its elements as it grows.
        const int index = int(lines_.size());
        // activated comes only from the user, so the setCurrentIndex() in choose() does not call
        // back in here.
        connect(line.source, &QComboBox::activated, this, [this, index](int at) {
            const QVariant option = lines_.at(index).source->itemData(at);
            if (option.isValid()) choose(index, option.toInt());
        });
        connect(line.quantity->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });
        lines_.push_back(line);
    }
    form->addStretch(1);
    scroll_->setWidget(body);
    body->installEventFilter(scroll_);
    column->addWidget(scroll_, 1);

    buildError_ = plainLabel(u"error"_s, this, true);
    buildError_->setObjectName(u"mappingBuildError"_s);
    buildError_->hide();
    column->addWidget(buildError_);

    const DialogActionRow actions = dialogActionRow(this, u"mappingPreview"_s);
    cancel_ = actions.cancel;
    preview_ = actions.primary;
    preview_->setEnabled(!options_.isEmpty());
    column->addLayout(actions.row);
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(preview_, &QPushButton::clicked, this, [this] { submit(); });
    // Most labels were made without text; this fills them and gives each unit box its first item
    // texts.
    retranslate();
}

LinkedReturnMappingDialog::~LinkedReturnMappingDialog() = default;

// Falls back to the id when the document has no number: "#SAL-5 · Olma qizil", but "#9 · —" for
// document 9 without a number and a line without a name.
QString LinkedReturnMappingDialog::optionText(int option) const {
    const Option& o = options_.at(option);
    const QString number = mappingText(*o.source, "number");
    const QString name = number.trimmed().isEmpty() ? mappingText(*o.source, "id") : number;
    return u"#"_s + name + u" · "_s + mappingNameOr(*o.line, "product_name");
}

// Visibility is asked relative to the dialog, so an error counts even while the dialog itself is
// not on screen.
QString LinkedReturnMappingDialog::sourceError(int line) const {
    const QLabel* label = lines_.at(line).sourceError;
    return label->isVisibleTo(this) ? label->text() : QString();
}

QString LinkedReturnMappingDialog::quantityError(int line) const {
    const QLabel* label = lines_.at(line).quantityError;
    return label->isVisibleTo(this) ? label->text() : QString();
}

QString LinkedReturnMappingDialog::buildError() const {
    return buildError_->isVisibleTo(this) ? buildError_->text() : QString();
}

// An index out of range is ignored. Only the source error is cleared here; a quantity error stays
// until the next validate().
void LinkedReturnMappingDialog::choose(int line, int option) {
    if (option < 0 || option >= options_.size() || line < 0 || line >= lines_.size()) return;
    Line& l = lines_[line];
    l.option = option;
    // Needed when code makes the choice; after a pick in the drop-down the box already stands
    // there.
    l.source->setCurrentIndex(option);
    if (l.sourceFailed) {
        l.sourceFailed = false;
        l.sourceError->hide();
        setInputError(l.source, false);
    }
    refreshLine(line);
}

// Refills what depends on both the choice and the language, which is why choose() and
// retranslate() both call it. Until a source is chosen both units read "—", since their names come
// from the chosen line and not from the proposal.
void LinkedReturnMappingDialog::refreshLine(int index) {
    Line& l = lines_[index];
    const Json* chosen = l.option ? options_.at(*l.option).line : nullptr;
    const QString unitName = chosen ? mappingNameOr(*chosen, "unit_name") : u"—"_s;
    const QString baseName = chosen ? mappingNameOr(*chosen, "base_unit_name") : u"—"_s;
    l.unit->setItemText(0, RS::original() + u": "_s + unitName);
    l.unit->setItemText(1, RS::base() + u": "_s + baseName);
    if (chosen)
        l.remaining->setText(
            RS::remaining() + u": "_s +
            format::formatTradeQuantity(format::TradeValue::fromJson(returnField(*chosen, "remaining_base_quantity"))) +
            u' ' + baseName);
    // The amount belongs to the chosen line, so there is nothing to show before a choice.
    l.remaining->setVisible(chosen != nullptr);
}

void LinkedReturnMappingDialog::retranslate() {
    title_->setText(RS::linkedMap());
    note_->setText(RS::linkedMappingNote());
    empty_->setText(RS::empty());
    for (int i = 0; i < lines_.size(); ++i) {
        Line& l = lines_[i];
        l.sourceLabel->setText(RS::sources());
        l.source->setPlaceholderText(RS::sources());
        // The flags remember which errors are on show, so they can be put in the new language
        // without validating again.
        if (l.sourceFailed) l.sourceError->setText(RS::required());
        l.quantity->setLabel(RS::quantity());
        if (l.quantityFailed) l.quantityError->setText(RS::invalid());
        refreshLine(i);
    }
    cancel_->setText(RS::cancel());
    preview_->setText(RS::preview());
}

// Goes through every line without stopping at the first failure, so that all errors show at once.
// The view then scrolls to the topmost failed field, a line's source coming before its quantity.
bool LinkedReturnMappingDialog::validate() {
    bool ok = true;
    QWidget* firstFailed = nullptr;
    for (Line& l : lines_) {
        l.sourceFailed = !l.option;
        l.sourceError->setText(l.sourceFailed ? RS::required() : QString());
        l.sourceError->setVisible(l.sourceFailed);
        setInputError(l.source, l.sourceFailed);
        // Tests the trimmed text, the same form that submit() sends.
        l.quantityFailed = !validReturnQuantity(l.quantity->text().trimmed());
        l.quantityError->setText(l.quantityFailed ? RS::invalid() : QString());
        l.quantityError->setVisible(l.quantityFailed);
        setInputError(l.quantity->edit(), l.quantityFailed);
        if (!firstFailed && l.sourceFailed) firstFailed = l.source;
        if (!firstFailed && l.quantityFailed) firstFailed = l.quantity->edit();
        ok = ok && !l.sourceFailed && !l.quantityFailed;
    }
    if (firstFailed) scroll_->ensureWidgetVisible(firstFailed);
    return ok;
}

void LinkedReturnMappingDialog::submit() {
    // Enter in a quantity field gets here even when the preview button is disabled, so the empty
    // option list is checked again. The closed check keeps a second Enter or click from building
    // another result.
    if (hasClosed() || options_.isEmpty()) return;
    // Hidden before validating, so that an old grouping error does not stand beside new field
    // errors.
    buildError_->hide();
    if (!validate()) return;
    Json rows = Json::array();
    for (const Line& l : lines_) {
        // validate() has passed, so every line has an option to dereference.
        const Option& o = options_.at(*l.option);
        const QString condition = mappingText(*l.item, "condition");
        Json row = Json::object();
        // This id names the other business's line; the two below name the viewing shop's document
        // and its line. They are copied as JSON values, so a number stays a number, which the
        // grouping needs for the source id.
        row["proposal_source_item_id"] = returnField(*l.item, "source_item_id");
        row["source_id"] = returnField(*o.source, "id");
        row["source_item_id"] = returnField(*o.line, "id");
        // Sent as the text typed, so 0.000001 goes through no floating-point conversion.
        row["quantity"] = l.quantity->text().trimmed().toStdString();
        row["unit_mode"] = l.unit->currentData().toString().toStdString();
        // The condition is the proposal's and cannot be changed here; a line without one is sent
        // as sellable.
        row["condition"] = condition.isEmpty() ? std::string("sellable") : condition.toStdString();
        rows.push_back(std::move(row));
    }
    // The snapshot tells the return from the other side, so its kind is mirrored: their customer
    // return is a supplier return here.
    const QString kind =
        mappingText(*snapshot_, "kind") == u"customer_return" ? u"supplier_return"_s : u"customer_return"_s;
    // Rows of the same document end up together: lines mapped to documents 5 and 9 give two
    // documents. On failure the dialog stays open with the reason, and the choices are kept.
    const LinkedMappingBuild built = linkedMappingDocuments(kind, mappingText(*snapshot_, "reason"), rows);
    if (!built.documents) {
        buildError_->setText(built.error);
        buildError_->show();
        return;
    }
    // Must be set before closing, because the waiting coroutine looks at the body once the dialog
    // has ended. Cancelling leaves it null.
    outcome_->body = std::make_shared<const Json>(Json{{"documents", *built.documents}});
    closeDialog(true);
}

QSize LinkedReturnMappingDialog::sizeHint() const { return {mappingDialogWidth, DialogContent::sizeHint().height()}; }

// request is taken by value so that the coroutine owns it. context is used only before the first
// suspension, so it need not outlive the wait.
QCoro::Task<std::optional<Json>> showLinkedReturnMappingDialog(QWidget* context, Json request) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    auto* content = new LinkedReturnMappingDialog(request);
    // Taken before the wait, since content may no longer exist when the coroutine resumes.
    const std::shared_ptr<ReturnDialogOutcome> outcome = content->outcome();
    DialogOptions options;
    // The padding is added on both sides so the content keeps its 640: a padding of 20 would make
    // the dialog 680 wide.
    options.width = mappingDialogWidth + 2 * options.padding;
    options.maxWidth = options.width;
    options.initialFocus = content->lineCount() > 0 ? static_cast<QWidget*>(content->sourceBox(0)) : nullptr;
    OverlayDialog* dialog = host->open(content, options);
    (void)co_await dialog->result();
    // The body alone decides, so the dialog's own result is dropped above; any way of closing that
    // set no body returns none.
    if (!outcome->body) co_return std::nullopt;
    co_return std::optional<Json>(*outcome->body);
}

/*
 * Builds a card with a header over a stack that holds either the list or a notice. The constructor
 * makes the model first, since the delegate takes it, joins both to the list and then fills the
 * texts through retranslate(). Each setRows() hands the kind to the delegate and the rows to the
 * model, then picks the page of the stack. Clicks travel the other way: the delegate reports a row
 * number, and the table sends out the share the model holds at that row.
 */
#include "features/cash_register/presentation/widgets/kassa_category_table.h"

#include "features/cash_register/cash_register_texts.h"
#include "features/cash_register/presentation/widgets/kassa_category_list_model.h"
#include "features/cash_register/presentation/widgets/kassa_category_row_delegate.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/table_header_row.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>

using namespace Qt::StringLiterals;

KassaCategoryTable::KassaCategoryTable(QWidget* parent) : CardFrame(parent) {
    setObjectName(u"kassaCategoryTable"_s);
    setPadding(0);
    body()->setSpacing(0);
    auto* head = new QWidget(this);
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(0);
    QList<TableHeaderRow::Column> columns;
    for (int flex : kassacategories::columnFlex) columns << TableHeaderRow::Column{QString(), flex};
    header_ = new TableHeaderRow(columns, {kassacategories::padding, 12, 0, 12}, head);
    header_->label(1)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header_->label(2)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    headRow->addWidget(header_, 1);
    // Keeps 60 px free at the right (44 for the pencil, 16 of padding), so the header's columns
    // share only the width left of the pencil's strip.
    auto* editSpacer = new QWidget(head);
    editSpacer->setFixedWidth(kassacategories::editWidth + kassacategories::padding);
    headRow->addWidget(editSpacer);
    body()->addWidget(head);
    body()->addWidget(dividerLine(this));

    stack_ = new QStackedWidget(this);
    empty_ = plainLabel(u"hint"_s, stack_);
    empty_->setObjectName(u"categoriesEmpty"_s);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setMinimumHeight(120);
    stack_->addWidget(empty_);
    list_ = new QListView(stack_);
    list_->setObjectName(u"categoriesList"_s);
    list_->setFrameShape(QFrame::NoFrame);
    // The view measures one row and uses its size for the rest, so the delegate must give each row
    // the same height.
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setMouseTracking(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setAutoFillBackground(false);
    list_->viewport()->setAutoFillBackground(false);
    model_ = new KassaCategoryListModel(list_);
    delegate_ = new KassaCategoryRowDelegate(model_, list_);
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    addPaintedActionKeys(list_, delegate_);
    connect(delegate_, &KassaCategoryRowDelegate::opened, this, [this](int row) { emit opened(model_->at(row)); });
    connect(delegate_, &KassaCategoryRowDelegate::editRequested, this,
            [this](int row) { emit editRequested(model_->at(row)); });
    stack_->addWidget(list_);
    body()->addWidget(stack_, 1);
    retranslate();
}

void KassaCategoryTable::setRows(const QList<KassaCategoryShare>& rows, const QString& currency, bool incomes,
                                 bool editable) {
    // Compared before incomes_ is overwritten. The constructor has already set the titles for
    // false, so a first call with incomes = false needs no new ones.
    const bool kindChanged = incomes != incomes_;
    incomes_ = incomes;
    delegate_->setKind(incomes, editable);
    model_->setRows(rows, currency);
    // setKind() only stores its flags and asks for no repaint, so a change of kind or of editable
    // is brought to the screen here.
    list_->viewport()->update();
    // The cast gives both arms one type, as QLabel* and QListView* do not convert to each other.
    stack_->setCurrentWidget(rows.isEmpty() ? static_cast<QWidget*>(empty_) : list_);
    if (kindChanged) retranslate();
}

bool KassaCategoryTable::showsRows() const { return stack_->currentWidget() == list_; }

void KassaCategoryTable::retranslate() {
    header_->setLabels({cash_register_texts::allOfKind(incomes_), cash_register_texts::amount(), u"%"_s});
    empty_->setText(cash_register_texts::noData());
}

void KassaCategoryTable::changeEvent(QEvent* event) {
    CardFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

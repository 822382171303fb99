/*
 * Draws an item's name and quantity on the left of a row and supplies the editor that holds its
 * price field on the right. Typed text goes from the line edit through commitData() and
 * setModelData() into the model, and model changes come back through setEditorData(). Each
 * direction skips equal text, so the two do not chase each other. paint() and
 * updateEditorGeometry() share priceRowPad and fieldWidth_, which keep text and field apart.
 */
#include "features/shopping_list/presentation/price_row_delegate.h"

#include "features/shopping_list/presentation/price_items_model.h"
#include "features/shopping_list/presentation/sl_widgets.h"
#include "theme/app_theme.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;

namespace shoppinglist {

namespace {
constexpr int priceRowPad = 12;

// The editor is a box around the line edit, so the field has to be looked up inside it. The result
// is null if the box holds none, and both callers check for that.
QLineEdit* lineOf(QWidget* editor) { return editor->findChild<QLineEdit*>(); }
}  // namespace

PriceRowDelegate::PriceRowDelegate(int fieldWidth, QString suffix, QObject* parent)
    : QStyledItemDelegate(parent), fieldWidth_(fieldWidth), suffix_(std::move(suffix)) {}

void PriceRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeColors& c = AppTheme::colors();
    p->save();
    // Leaves the field's width and a pad on each side of it free: with a field of 100 the text
    // ends 124 pixels before the row's right edge.
    const QRect r = option.rect.adjusted(priceRowPad, 0, -(fieldWidth_ + 2 * priceRowPad), 0);
    QFont name = option.font;
    name.setWeight(QFont::DemiBold);
    p->setFont(name);
    p->setPen(c.onSurface);
    const QFontMetrics fm(name);
    p->drawText(QRect(r.left(), r.top() + 10, r.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, r.width()));
    QFont small = option.font;
    small.setPixelSize(12);
    p->setFont(small);
    p->setPen(c.secondaryText);
    p->drawText(QRect(r.left(), r.top() + 12 + fm.height(), r.width(), QFontMetrics(small).height()),
                Qt::AlignLeft | Qt::AlignVCenter, index.data(PriceItemsModel::QuantityLineRole).toString());
    p->setPen(c.outline);
    p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    p->restore();
}

QSize PriceRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight};
}

QWidget* PriceRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    auto* box = new QWidget(parent);
    box->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* edit = new QLineEdit(box);
    // The row's field is lower than the style's default padding allows: with it the text (even
    // the hint "0") is cut down to a sliver of its middle.
    edit->setProperty("role", u"compact"_s);
    edit->setObjectName(u"price_"_s + QString::number(index.data(PriceItemsModel::IdRole).toLongLong()));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setPlaceholderText(u"0"_s);
    // All parts of the pattern are optional, so the field can be emptied. At most two decimals
    // stay: "12.345" becomes "12.34".
    keepLeadingMatch(edit, QRegularExpression(uR"(^\d*\.?\d{0,2})"_s));
    row->addWidget(edit, 1);
    // The suffix is read when the editor is made, so an open editor keeps the label it got here.
    if (!suffix_.isEmpty()) {
        auto* suffix = new QLabel(suffix_.trimmed(), box);
        suffix->setTextFormat(Qt::PlainText);
        row->addWidget(suffix);
    }
    // Every change goes to the model at once, not only when the field is left.
    auto* self = const_cast<PriceRowDelegate*>(this);
    // createEditor() is const but emitting a signal is not, hence the cast. The view answers
    // commitData() by calling setModelData() for this box, so the box is passed and not the line
    // edit inside it.
    connect(edit, &QLineEdit::textChanged, self, [self, box] { emit self->commitData(box); });
    return box;
}

void PriceRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    QLineEdit* edit = lineOf(editor);
    const QString text = index.data(PriceItemsModel::PriceTextRole).toString();
    // setText() moves the cursor to the end. Without the comparison, each typed character would
    // come back from the model and throw the cursor out of the middle of a number.
    if (edit && edit->text() != text) edit->setText(text);
}

void PriceRowDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (QLineEdit* edit = lineOf(editor)) model->setData(index, edit->text(), PriceItemsModel::PriceTextRole);
}

void PriceRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const {
    const int h = 36;
    // Widens the box by the suffix and the layout's spacing of 4, so the field itself keeps its
    // width. With a field of 100 and a suffix 30 wide, extra is 34: the box is 134 wide and starts
    // 146 left of the row's right edge.
    const int extra = suffix_.isEmpty() ? 0 : QFontMetrics(option.font).horizontalAdvance(suffix_) + 4;
    editor->setGeometry(option.rect.right() - priceRowPad - fieldWidth_ - extra, option.rect.center().y() - h / 2,
                        fieldWidth_ + extra, h);
}

}  // namespace shoppinglist

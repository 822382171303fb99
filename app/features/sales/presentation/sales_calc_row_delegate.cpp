/*
 * Draws the rows of a calculator sheet and opens line edits over the name and expression cells
 * that can be edited. A press reaches editorEvent, which focuses an open field, moves the current
 * cell or asks the view to edit; createEditor then builds the field, wires its signals and records
 * it in editors_ under item id and column. Typed text leaves through signals carrying that id,
 * while setEditorData brings model changes back into fields the user is not in. Painting and
 * editor placement share fieldRect, so the drawn field and the real one cover the same rectangle.
 */
#include "features/sales/presentation/sales_calc_row_delegate.h"

#include "features/sales/presentation/sales_calc_line_model.h"
#include "features/sales/sales_texts.h"
#include "shared/format/display_text.h"
#include "shared/widgets/elided_label.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLineEdit>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace sales {

namespace {

// The text an expression field last reported, so that a paste the filter emptied (the text
// stays as it was) reports nothing.
constexpr char calcRowLastText[] = "calcRowLastText";
// Set on an editor at its first focus-in, so the caret is moved once per opened field and a later
// return to it keeps the selection.
constexpr char calcRowFocusedOnce[] = "calcRowFocusedOnce";

// Fields and signals go by this id and not by row, so they still name the same line after rows
// above it come or go.
qint64 calcRowItemId(const QModelIndex& index) { return index.data(SalesCalcLineModel::ItemIdRole).toLongLong(); }

// A free line's cell drawn as the dense outlined field that opens over it.
void calcRowPaintField(QPainter* p, const QRect& field, const QString& text, const QString& hint, bool linked) {
    const ThemeColors& colors = AppTheme::colors();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(colors.inputBorder, 1));
    p->setBrush(colors.surface);
    // The half-pixel inset puts the 1 px outline on pixel centres; drawn on the bare rectangle,
    // the antialiased pen would straddle two pixels and blur.
    p->drawRoundedRect(QRectF(field).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    QRect inner = field.adjusted(13, 0, -13, 0);
    if (linked) {
        // QRect::right() is left + width - 1, hence the + 1. In a field 200 wide starting at 0,
        // inner runs from 13 to 186, the icon takes 171 to 186 and the text ends at 165.
        const QRect icon(inner.right() - 16 + 1, field.center().y() - 8, 16, 16);
        p->setFont(theme::iconFont(16));
        p->setPen(AppColors::primaryColor());
        p->drawText(icon, Qt::AlignCenter, QString(QChar(icons::link)));
        inner.setRight(icon.left() - 6);
    }
    const QFont font = theme::uiFont(14);
    p->setFont(font);
    const bool empty = text.isEmpty();
    p->setPen(empty ? colors.hint : colors.onSurface);
    p->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(font).elidedText(format::displayText(empty ? hint : text), Qt::ElideRight, inner.width()));
    p->restore();
}

}  // namespace

// The view is the parent, so it owns the delegate, and also the target of the current-cell and
// edit calls in editorEvent.
SalesCalcRowDelegate::SalesCalcRowDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}

QList<int> SalesCalcRowDelegate::paintedActions(const QModelIndex& index) const {
    if (index.column() != SalesCalcLineModel::DeleteColumn) return {};
    return {Delete};
}

// The action argument goes unread because Delete is the one action paintedActions offers. A mouse
// release in editorEvent comes through here as well, so both ways emit the same signal.
void SalesCalcRowDelegate::firePaintedAction(const QModelIndex& index, int) {
    emit deleteRequested(calcRowItemId(index));
}

// A 200 x 48 cell at (0, 0) gives a field at (0, 6) of 192 x 36: the 12 px left over in height are
// split above and below. A cell narrower than the gap gives width 0, not a negative one.
QRect SalesCalcRowDelegate::fieldRect(const QRect& cell) {
    return QRect(cell.left(), cell.top() + (cell.height() - fieldHeight) / 2, std::max(0, cell.width() - gap),
                 fieldHeight);
}

// Kept for the name fields createEditor builds later and pushed into those already open. A
// QPointer whose widget is gone yields null, which qobject_cast passes on as null, so stale
// entries are skipped.
void SalesCalcRowDelegate::setSuggestions(ProductNameField::Suggestions suggestions) {
    suggestions_ = std::move(suggestions);
    for (auto it = editors_.cbegin(); it != editors_.cend(); ++it)
        if (auto* field = qobject_cast<ProductNameField*>(it.value().data())) field->setSuggestions(suggestions_);
}

// A key that was never recorded and a field already deleted both read as null.
QWidget* SalesCalcRowDelegate::openEditor(qint64 itemId, int column) const {
    return editors_.value(EditorKey{itemId, column}).data();
}

// The width is a token 1, so this hint is of no use for sizing a column to its contents.
QSize SalesCalcRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {1, rowHeight}; }

// Reads the row straight from SalesCalcLineModel, so under another model, a proxy included, or
// when rowAt gives null, the cell stays blank. The base paint is not called: a background or
// selection mark it would draw does not appear.
void SalesCalcRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const SalesCalcLineModel*>(index.model());
    const SalesCalcLineRow* row = model ? model->rowAt(index.row()) : nullptr;
    if (!row) return;
    const ThemeColors& colors = AppTheme::colors();
    const QRect cell = option.rect;
    const bool unitLine = row->item.isUnitLine();
    switch (index.column()) {
    case SalesCalcLineModel::NumberColumn: {
        p->save();
        p->setFont(theme::uiFont(14));
        p->setPen(AppColors::muted());
        // Counted from the row's position, so the numbers close up when a line above is removed.
        p->drawText(cell.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::number(index.row() + 1));
        p->restore();
        return;
    }
    case SalesCalcLineModel::NameColumn: {
        if (!unitLine) {
            // A line without a label shows the hint, and the link icon is drawn when the line has
            // a product id.
            calcRowPaintField(p, fieldRect(cell), row->item.label.value_or(QString()), sales_texts::name(),
                              row->item.productId.has_value());
            return;
        }
        const QRect text = cell.adjusted(0, 2, -gap, -2);
        const QFont font = theme::uiFont(14);
        const QStringList lines = twoLinesElided(index.data().toString(), font, text.width());
        const int lineHeight = QFontMetrics(font).height();
        // Centres the block of lines in the cell. With 44 px of text height and 18 px lines, two
        // lines start 4 px down and a single one 13 px down.
        int y = text.top() + (text.height() - int(lines.size()) * lineHeight) / 2;
        p->save();
        p->setFont(font);
        p->setPen(colors.onSurface);
        for (const QString& line : lines) {
            p->drawText(QRect(text.left(), y, text.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += lineHeight;
        }
        p->restore();
        return;
    }
    case SalesCalcLineModel::ExpressionColumn: {
        if (!unitLine) {
            calcRowPaintField(p, fieldRect(cell), row->item.expression, QString(), false);
            return;
        }
        const QRect text = cell.adjusted(0, 0, -gap, 0);
        const QFont font = theme::uiFont(14);
        p->save();
        p->setFont(font);
        p->setPen(AppColors::muted());
        p->drawText(
            text, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(font).elidedText(format::displayText(index.data().toString()), Qt::ElideRight, text.width()));
        p->restore();
        return;
    }
    case SalesCalcLineModel::ResultColumn: {
        const QString result = index.data().toString();
        const QRect text = cell.adjusted(0, 0, -4, 0);
        // The loop below steps down one pixel at a time and stops at 10; a result still too wide
        // there is drawn at that size, without an ellipsis.
        QFont font = theme::uiFont(15, QFont::DemiBold);
        // Shrunk to fit rather than cut: an amount must be read whole.
        while (font.pixelSize() > 10 && QFontMetrics(font).horizontalAdvance(result) > text.width())
            font.setPixelSize(font.pixelSize() - 1);
        p->save();
        p->setFont(font);
        p->setPen(colors.onSurface);
        p->drawText(text, Qt::AlignRight | Qt::AlignVCenter, result);
        p->restore();
        return;
    }
    case SalesCalcLineModel::DeleteColumn: {
        p->save();
        p->setFont(theme::iconFont(18));
        p->setPen(AppColors::errorColor());
        p->drawText(QRect(cell.center().x() - 9, cell.center().y() - 9, 18, 18), Qt::AlignCenter,
                    QString(QChar(icons::close)));
        p->restore();
        // Built around the same centre as the icon, 15 px to each side, which leaves 6 px around
        // the 18 px glyph box.
        paintActionFocus(p, option, index, Delete, QRect(cell.center().x() - 15, cell.center().y() - 15, 30, 30), 15);
        return;
    }
    default: return;
    }
}

// Presses, releases and double clicks are settled here and reported as handled, whatever the
// button, so the base class does not act on them. Other events go to the base class.
bool SalesCalcRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return true;
    if (index.column() == SalesCalcLineModel::DeleteColumn) {
        // Deletes on release, and only with the pointer inside the cell at that moment; a press
        // alone removes nothing.
        if (type == QEvent::MouseButtonRelease && option.rect.contains(mouse->position().toPoint()))
            firePaintedAction(index, Delete);
        return true;
    }
    if (!(index.flags() & Qt::ItemIsEditable)) return true;
    // A press opens the field at once (a click on the current cell too, after Escape closed it).
    if (type == QEvent::MouseButtonPress) {
        // A field that is already open only takes the focus, so its caret and typed text are not
        // lost to a new editor.
        if (QWidget* open = openEditor(calcRowItemId(index), index.column())) {
            open->setFocus(Qt::MouseFocusReason);
        } else if (view_->currentIndex() != index) {
            view_->setCurrentIndex(index);
        } else {
            // Setting an index that is already current changes nothing and so would open no field;
            // this case has to ask for the editor itself.
            view_->edit(index);
        }
    }
    return true;
}

// The connections capture the item id and not the index, which could stand for another line once
// rows move. Columns other than name and expression get no editor.
QWidget* SalesCalcRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex& index) const {
    const qint64 id = calcRowItemId(index);
    // The base class declares this method const, while the signals need a non-const sender;
    // editors_ is mutable for the same reason.
    auto* self = const_cast<SalesCalcRowDelegate*>(this);
    QLineEdit* editor = nullptr;
    if (index.column() == SalesCalcLineModel::NameColumn) {
        auto* field = new ProductNameField(parent);
        field->setObjectName(u"calcLineName"_s);
        field->setPlaceholderText(sales_texts::name());
        field->setSuggestions(suggestions_);
        connect(field, &ProductNameField::edited, self,
                [self, id](const QString& text) { emit self->labelEdited(id, text); });
        connect(field, &ProductNameField::productSelected, self, [self, id](const ShopProduct& product) {
            // The pick goes out before the focus request, so directly connected receivers have
            // dealt with the product by the time the focus is asked to move on.
            emit self->productPicked(id, product);
            emit self->expressionFocusRequested(id);
        });
        connect(field, &ProductNameField::submitted, self, [self, id] { emit self->expressionFocusRequested(id); });
        editor = field;
    } else if (index.column() == SalesCalcLineModel::ExpressionColumn) {
        editor = new ExpressionField(parent);
        editor->setObjectName(u"calcLineExpression"_s);
        // textEdited reports the user's edits and not setText, so a text written by setEditorData
        // does not come back as an edit. With the editor as context, the connection ends when the
        // editor does.
        connect(editor, &QLineEdit::textEdited, editor, [self, id, editor](const QString& text) {
            if (editor->property(calcRowLastText).toString() == text) return;
            editor->setProperty(calcRowLastText, text);
            emit self->expressionEdited(id, text);
        });
    } else {
        return nullptr;
    }
    editor->setProperty("role", u"compact"_s);
    editor->setFrame(true);
    // A QPointer turns null by itself if the widget is deleted elsewhere, so the entry cannot
    // dangle.
    editors_.insert(EditorKey{id, index.column()}, editor);
    return editor;
}

void SalesCalcRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit) return;
    // The linked mark is refreshed even in the field being typed in; only the text is held back
    // there.
    if (auto* field = qobject_cast<ProductNameField*>(edit))
        field->setLinked(index.data(SalesCalcLineModel::LinkedRole).toBool());
    // The field the user is in keeps what is typed there; a change from elsewhere shows in the rest.
    if (edit->hasFocus() || edit->window()->focusWidget() == edit) return;
    const QString text = index.data(Qt::EditRole).toString();
    // setText would clear the undo history and move the caret, so an equal text is left alone.
    if (edit->text() != text) edit->setText(text);
    // Counts the model's text as already reported, so an edit that leaves it as it was emits
    // nothing.
    edit->setProperty(calcRowLastText, text);
}

// Every edit has gone out as it was typed.
void SalesCalcRowDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {}

void SalesCalcRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex&) const {
    editor->setGeometry(fieldRect(option.rect));
}

// Searches by widget, not by key, since the index may no longer lead to the line the field was
// opened for. The entry has to go here: the base class deletes the editor later, from the event
// loop, and until then openEditor would still hand out a field that is closing.
void SalesCalcRowDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    for (auto it = editors_.begin(); it != editors_.end();) {
        if (!it.value() || it.value() == editor)
            it = editors_.erase(it);
        else
            ++it;
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool SalesCalcRowDelegate::eventFilter(QObject* object, QEvent* event) {
    // The view selects an opened field's whole text; a line is edited as in a form instead,
    // typing on at the end.
    if (event->type() == QEvent::FocusIn && !object->property(calcRowFocusedOnce).toBool()) {
        object->setProperty(calcRowFocusedOnce, true);
        if (auto* edit = qobject_cast<QLineEdit*>(object)) {
            edit->deselect();
            edit->end(false);
        }
    }
    // Returning false lets the field handle the key itself. The base filter would commit and close
    // the editor on Enter and close it on Escape; other keys, such as Tab, still go to it.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter belongs to the field (a pick, then the expression); the field stays open.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return false;
        // Escape first closes the open suggestions, and only then the field.
        if (key == Qt::Key_Escape) {
            if (auto* field = qobject_cast<ProductNameField*>(object); field && field->suggestionsOpen()) return false;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace sales

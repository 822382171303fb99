#include "features/client_profile/presentation/column_list.h"

#include "shared/widgets/card_frame.h"
#include "shared/widgets/chip_painter.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"

#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
namespace columnlist {

constexpr int sidePadding = 12;
constexpr int columnGap = 8;

QColor muted(const QWidget* w) {
    return w ? w->palette().color(QPalette::Dark) : QApplication::palette().color(QPalette::Dark);
}

// Lays text out in at most maxLines lines of the width; the last one shown is cut with an
// ellipsis when text remains.
void drawLines(QPainter* p, const QRect& r, const QString& text, const QFont& font, int maxLines) {
    const QFontMetrics fm(font);
    QString flat = text;
    if (maxLines == 1) flat.replace(u'\n', u' ');
    QTextLayout layout(flat, font);
    layout.beginLayout();
    QStringList lines;
    int consumed = 0;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(r.width());
        lines << flat.mid(line.textStart(), line.textLength()).trimmed();
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    if (consumed < flat.size() && !lines.isEmpty())
        lines.last() = fm.elidedText(lines.last() + flat.mid(consumed), Qt::ElideRight, r.width());
    const int total = int(lines.size()) * fm.lineSpacing();
    int y = r.top() + (r.height() - total) / 2;
    p->setFont(font);
    for (const QString& line : lines) {
        p->drawText(QRect(r.left(), y, r.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                    fm.elidedText(line, Qt::ElideRight, r.width()));
        y += fm.lineSpacing();
    }
}

void drawChip(QPainter* p, const QRect& cell, const StatusLabel& chip) {
    if (chip.label.isEmpty()) return;
    const ChipLook look{.color = chip.color, .leading = true, .glyph = chip.icon};
    const QRect r(cell.left(), cell.center().y() - 11, std::min(chipWidthFor(chip.label, look), cell.width()), 22);
    paintChip(*p, r, chip.label, look);
}

}  // namespace columnlist
}  // namespace

void ColumnRowsModel::setRows(QList<ColumnRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ColumnRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ColumnRowsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const ColumnRow& row = rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return QStringList(row.cells + QStringList{row.chip.label}).join(u" · "_s);
    case RowRole: return index.row();
    default: return {};
    }
}

ColumnRowDelegate::ColumnRowDelegate(QList<ColumnSpec> columns, int chipStretch, QObject* parent)
    : QStyledItemDelegate(parent), columns_(std::move(columns)), chipStretch_(chipStretch) {}

QList<QRect> ColumnRowDelegate::columnRects(const QRect& row) const {
    int total = chipStretch_;
    for (const ColumnSpec& c : columns_) total += c.stretch;
    const int count = int(columns_.size()) + 1;
    const int width = row.width() - 2 * columnlist::sidePadding - (count - 1) * columnlist::columnGap;
    QList<QRect> out;
    int x = row.left() + columnlist::sidePadding;
    for (int i = 0; i < count; ++i) {
        const int stretch = i < columns_.size() ? columns_[i].stretch : chipStretch_;
        const int w = i == count - 1 ? row.right() - columnlist::sidePadding - x + 1 : width * stretch / total;
        out << QRect(x, row.top(), std::max(0, w), row.height());
        x += w + columnlist::columnGap;
    }
    return out;
}

void ColumnRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = static_cast<const ColumnRowsModel*>(index.model());
    const ColumnRow& row = model->rows()[index.row()];
    const QWidget* view = option.widget;
    p->save();
    if (row.clickable && (option.state & QStyle::State_MouseOver))
        p->fillRect(option.rect, withAlpha(AppColors::primaryColor(), 0.04));
    const QList<QRect> cells = columnRects(option.rect.adjusted(0, 6, 0, -6));
    const QColor text =
        view ? view->palette().color(QPalette::WindowText) : QApplication::palette().color(QPalette::WindowText);
    for (int i = 0; i < columns_.size(); ++i) {
        QRect cell = cells[i];
        if (i == 0 && row.leadIcon) {
            p->setPen(AppColors::primaryColor());
            p->setFont(theme::iconFont(18));
            p->drawText(QRect(cell.left(), cell.top(), 18, cell.height()), Qt::AlignCenter,
                        QString(QChar(row.leadIcon)));
            cell.setLeft(cell.left() + 26);
        }
        const ColumnSpec& spec = columns_[i];
        p->setPen(spec.muted ? columnlist::muted(view) : text);
        columnlist::drawLines(p, cell, i < row.cells.size() ? row.cells[i] : QString(), theme::uiFont(spec.pixelSize),
                              spec.lines);
    }
    columnlist::drawChip(p, cells.last(), row.chip);
    p->setPen(withAlpha(columnlist::muted(view), 0.3));
    p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    p->restore();
}

QSize ColumnRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    int lines = 1;
    int pixel = 14;
    for (const ColumnSpec& c : columns_) {
        lines = std::max(lines, c.lines);
        pixel = std::max(pixel, c.pixelSize);
    }
    const int h = QFontMetrics(theme::uiFont(pixel)).lineSpacing() * lines + 24;
    return {option.rect.width(), std::max(48, h)};
}

ColumnListCard::ColumnListCard(QList<ColumnSpec> columns, int chipStretch, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new CardFrame(this);
    card->setPadding(0);
    outer->addWidget(card);
    QVBoxLayout* body = card->body();
    body->setSpacing(0);

    auto* head = new QWidget(card);
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(columnlist::sidePadding, 10, columnlist::sidePadding, 10);
    headRow->setSpacing(columnlist::columnGap);
    QList<int> stretches;
    for (const ColumnSpec& c : columns) stretches << c.stretch;
    stretches << chipStretch;
    for (int stretch : stretches) {
        QLabel* l = plainLabel(u"columnHead"_s, head);
        headRow->addWidget(l, stretch);
        heads_ << l;
    }
    body->addWidget(head);
    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    body->addWidget(divider);
    auto* strip = new QWidget(card);
    strip->setFixedHeight(2);
    auto* stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    strip_ = new ProgressLine(2, strip);
    strip_->setObjectName(u"columnListReloading"_s);
    strip_->hide();
    stripLayout->addWidget(strip_);
    body->addWidget(strip);

    stack_ = new QStackedWidget(card);
    spinner_ = new QWidget(stack_);
    auto* spinnerLayout = new QVBoxLayout(spinner_);
    spinnerLayout->addWidget(new Spinner(36, 4, {}, spinner_), 0, Qt::AlignCenter);
    error_ = new ErrorView(QString(), {}, stack_);
    empty_ = new QWidget(stack_);
    auto* emptyLayout = new QVBoxLayout(empty_);
    emptyText_ = plainLabel(u"secondaryBody"_s, empty_, true);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyText_, 1);
    model_ = new ColumnRowsModel(this);
    list_ = new QListView(stack_);
    list_->setModel(model_);
    list_->setItemDelegate(new ColumnRowDelegate(std::move(columns), chipStretch, list_));
    list_->setMouseTracking(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setUniformItemSizes(true);
    list_->setFocusPolicy(Qt::NoFocus);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) activate(index.row());
    });
    for (QWidget* w : {spinner_, static_cast<QWidget*>(error_), empty_, static_cast<QWidget*>(list_)})
        stack_->addWidget(w);
    body->addWidget(stack_, 1);
    footer_ = new QVBoxLayout;
    footer_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(footer_);
}

void ColumnListCard::setHeaders(const QStringList& titles) {
    for (int i = 0; i < heads_.size() && i < titles.size(); ++i) heads_[i]->setText(titles[i]);
}

void ColumnListCard::setEmptyWidget(QWidget* empty) {
    const int at = stack_->indexOf(empty_);
    stack_->removeWidget(empty_);
    empty_->deleteLater();
    empty_ = empty;
    stack_->insertWidget(at, empty_);
}

void ColumnListCard::setRetry(std::function<void()> retry) { error_->setOnRetry(std::move(retry)); }

void ColumnListCard::showLoading() {
    strip_->hide();
    stack_->setCurrentWidget(spinner_);
}

void ColumnListCard::showError(const QString& message) {
    strip_->hide();
    error_->setMessage(message);
    stack_->setCurrentWidget(error_);
}

void ColumnListCard::showRows(QList<ColumnRow> rows, bool reloading) {
    strip_->setVisible(reloading);
    const bool empty = rows.isEmpty();
    model_->setRows(std::move(rows));
    stack_->setCurrentWidget(empty ? empty_ : static_cast<QWidget*>(list_));
}

QWidget* ColumnListCard::current() const { return stack_->currentWidget(); }
bool ColumnListCard::isReloading() const { return !strip_->isHidden(); }

void ColumnListCard::activate(int row) {
    if (row < 0 || row >= model_->rowCount() || !model_->rows()[row].clickable) return;
    emit rowActivated(row);
}

#include "features/sales/presentation/pos_widgets.h"

#include "features/sales/sales_strings.h"
#include "shared/format/trade_decimal.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/qty_input.h"
#include "shared/widgets/remote_images.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace sales {

namespace {

QColor posMuted() { return QColor(0x86, 0x86, 0x86); }

// The violet of the quantity buttons is fixed, not the theme's.
void posDrawRound(QPainter* p, const QRect& r, bool plus) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0x69, 0x38, 0xEF));
    p->drawEllipse(r.adjusted(1, 1, -1, -1));
    const qreal w = r.width();
    p->setPen(QPen(Qt::white, 0.085 * w, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = QRectF(r).center();
    p->drawLine(QPointF(c.x() - 0.24 * w, c.y()), QPointF(c.x() + 0.24 * w, c.y()));
    if (plus) p->drawLine(QPointF(c.x(), c.y() - 0.24 * w), QPointF(c.x(), c.y() + 0.24 * w));
    p->restore();
}

void posDrawThumb(QPainter* p, const QRect& r) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(r, 6, 6);
    p->fillPath(path, withAlpha(posMuted(), 0.12));
    p->setFont(theme::iconFont(18));
    p->setPen(posMuted());
    p->drawText(r, Qt::AlignCenter, QString(QChar(icons::inventory)));
    p->restore();
}

bool posSameProducts(const QList<PosProductRowData>& a, const QList<PosProductRowData>& b, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i)
        if (a[i].product.id != b[i].product.id) return false;
    return true;
}
}  // namespace

int PosProductListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

const PosProductRowData* PosProductListModel::rowAt(int row) const {
    return row >= 0 && row < rows_.size() ? &rows_[row] : nullptr;
}

QVariant PosProductListModel::data(const QModelIndex& index, int role) const {
    const PosProductRowData* r = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!r) return {};
    switch (role) {
    case Qt::DisplayRole: return r->product.label();
    case Qt::EditRole:
    case InCartRole: return r->inCartQuantity;
    case StockRole: return posStockText(r->product);
    case PriceRole: return posPriceText(*r);
    case SecondRole: return posSecondLine(r->product);
    default: return {};
    }
}

Qt::ItemFlags PosProductListModel::flags(const QModelIndex& index) const {
    const PosProductRowData* r = index.isValid() ? rowAt(index.row()) : nullptr;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (r && r->quantityEditable && r->inCartQuantity > 0) f |= Qt::ItemIsEditable;
    return f;
}

void PosProductListModel::setRows(QList<PosProductRowData> rows) {
    const qsizetype old = rows_.size();
    if (rows.size() == old && posSameProducts(rows, rows_, old)) {
        if (rows == rows_) return;
        qsizetype first = -1, last = -1;
        for (qsizetype i = 0; i < old; ++i)
            if (!(rows[i] == rows_[i])) {
                if (first < 0) first = i;
                last = i;
            }
        rows_ = std::move(rows);
        emit dataChanged(index(int(first)), index(int(last)));
        return;
    }
    if (rows.size() > old && posSameProducts(rows, rows_, old)) {
        // A further page: keep what is shown, add the rest.
        const bool changedBefore = !std::equal(rows_.begin(), rows_.end(), rows.begin());
        beginInsertRows({}, int(old), int(rows.size()) - 1);
        rows_ = std::move(rows);
        endInsertRows();
        if (changedBefore && old > 0) emit dataChanged(index(0), index(int(old) - 1));
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

QString posStockText(const PosProduct& product) {
    if (!product.tracksStock) return u"—"_s;
    const QString unit = product.unitLabel();
    const QString qty = format::formatTradeQuantity(format::TradeValue(product.stock));
    return unit.isEmpty() ? qty : qty + u' ' + unit;
}

QString posPriceText(const PosProductRowData& row) {
    if (row.priceText) return *row.priceText;
    return cartMoney(row.product.price.value_or(0), row.product.currencyCode);
}

QString posSecondLine(const PosProduct& product) {
    if (product.barcode && !product.barcode->isEmpty()) return *product.barcode;
    if (product.code && !product.code->isEmpty()) return *product.code;
    return {};
}

PosProductRowDelegate::PosProductRowDelegate(QListView* view, Clock& clock)
    : QStyledItemDelegate(view), view_(view), images_(new RemoteImages(clock, 72, this)) {
    connect(images_, &RemoteImages::arrived, view, [view] { view->viewport()->update(); });
}

// The list gives every row its full width; asking for more would only add a scroll bar.
QSize PosProductRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {1, rowHeight}; }

QRect PosProductRowDelegate::controlsRect(const QRect& row, bool wide) {
    const int w = wide ? 168 : 48;
    return QRect(row.right() - 8 - w + 1, row.top(), w, row.height());
}
QRect PosProductRowDelegate::plusRect(const QRect& row, bool wide) {
    const QRect c = controlsRect(row, wide);
    return QRect(c.right() - 34 + 1, c.center().y() - 17, 34, 34);
}
QRect PosProductRowDelegate::qtyRect(const QRect& row, bool wide) {
    const QRect plus = plusRect(row, wide);
    return QRect(plus.left() - 6 - 64, plus.center().y() - 18, 64, 36);
}
QRect PosProductRowDelegate::minusRect(const QRect& row, bool wide) {
    const QRect qty = qtyRect(row, wide);
    return QRect(qty.left() - 6 - 34, qty.center().y() - 17, 34, 34);
}

void PosProductRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const PosProductListModel*>(index.model());
    const PosProductRowData* row = model ? model->rowAt(index.row()) : nullptr;
    if (!row) return;
    const QRect r = option.rect;
    p->save();
    if (row->selected || row->inCartQuantity > 0) p->fillRect(r, withAlpha(AppColors::primaryColor(), 0.07));
    p->setPen(withAlpha(posMuted(), 0.25));
    p->drawLine(r.bottomLeft(), r.bottomRight());

    const QRect thumb(r.left() + 8, r.center().y() - 18, 36, 36);
    const QImage picture = row->product.imageUrl ? images_->image(*row->product.imageUrl) : QImage();
    if (picture.isNull())
        posDrawThumb(p, thumb);
    else
        drawFilledImage(p, QRectF(thumb), picture, 6);
    const QRect controls = controlsRect(r, row->wideControls);
    const int left = thumb.right() + 12;
    const int free = std::max(0, controls.left() - 8 - left);
    const int labelW = free * 5 / 10, stockW = free * 2 / 10, priceW = free - labelW - stockW;
    const QPalette& pal = option.palette;

    const QString second = posSecondLine(row->product);
    QFont nameFont = theme::uiFont(15, QFont::Medium);
    const QRect nameRect(left, second.isEmpty() ? r.top() + 4 : r.top() + 6, labelW - 8,
                         second.isEmpty() ? r.height() - 8 : 24);
    p->setFont(nameFont);
    p->setPen(pal.color(QPalette::Text));
    p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(nameFont).elidedText(row->product.label(), Qt::ElideRight, nameRect.width()));
    if (!second.isEmpty()) {
        const QFont small = theme::uiFont(12);
        p->setFont(small);
        p->setPen(posMuted());
        const QRect line(left, r.top() + 31, labelW - 8, 18);
        p->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(small).elidedText(second, Qt::ElideRight, line.width()));
    }

    const QRect stockRect(left + labelW, r.top(), stockW - 8, r.height());
    const bool noStock = row->product.tracksStock && row->product.stock <= 0;
    p->setFont(theme::uiFont(14));
    p->setPen(noStock ? AppColors::errorColor() : (row->product.tracksStock ? pal.color(QPalette::Text) : posMuted()));
    p->drawText(stockRect, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(posStockText(row->product), Qt::ElideRight, stockRect.width()));

    const QRect priceRect(left + labelW + stockW, r.top() + 4, priceW - 8, row->lastPriceText ? 26 : r.height() - 8);
    QFont priceFont = theme::uiFont(15, QFont::DemiBold);
    const QString price = posPriceText(*row);
    // Shrunk to fit rather than cut: a price must be read whole.
    while (priceFont.pixelSize() > 10 && QFontMetrics(priceFont).horizontalAdvance(price) > priceRect.width())
        priceFont.setPixelSize(priceFont.pixelSize() - 1);
    p->setFont(priceFont);
    p->setPen(pal.color(QPalette::Text));
    p->drawText(priceRect, Qt::AlignRight | Qt::AlignVCenter, price);
    if (row->lastPriceText) {
        const QFont small = theme::uiFont(11);
        p->setFont(small);
        p->setPen(posMuted());
        p->drawText(QRect(priceRect.left(), r.top() + 30, priceRect.width(), 18), Qt::AlignRight | Qt::AlignVCenter,
                    SS::lastPrice() + u": "_s + *row->lastPriceText);
    }

    if (row->inCartQuantity > 0 && row->quantityEditable) {
        posDrawRound(p, minusRect(r, row->wideControls), false);
        const QRect qty = qtyRect(r, row->wideControls);
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(withAlpha(posMuted(), 0.5));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(QRectF(qty).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p->setFont(theme::uiFont(15, QFont::DemiBold));
        p->setPen(pal.color(QPalette::Text));
        p->drawText(qty, Qt::AlignCenter, format::formatTradeQuantity(format::TradeValue(row->inCartQuantity)));
    }
    posDrawRound(p, plusRect(r, row->wideControls), true);
    p->restore();
}

bool PosProductRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
    const auto* list = qobject_cast<const PosProductListModel*>(model);
    const PosProductRowData* row = list ? list->rowAt(index.row()) : nullptr;
    if (!row) return false;
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) return true;
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return true;
    const QPoint at = mouse->position().toPoint();
    const bool controls = row->inCartQuantity > 0 && row->quantityEditable;
    if (controls && minusRect(option.rect, row->wideControls).contains(at)) {
        emit quantityRequested(index.row(), row->inCartQuantity - 1);
        return true;
    }
    if (controls && qtyRect(option.rect, row->wideControls).contains(at)) {
        view_->edit(index);
        return true;
    }
    emit addRequested(index.row());
    return true;
}

QWidget* PosProductRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                             const QModelIndex& index) const {
    auto* input = new QtyInput(index.data(Qt::EditRole).toDouble(), parent);
    input->setObjectName(u"posProductQty"_s);
    return input;
}

void PosProductRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* input = qobject_cast<QtyInput*>(editor)) input->setValue(index.data(Qt::EditRole).toDouble());
}

void PosProductRowDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
    auto* input = qobject_cast<QtyInput*>(editor);
    if (!input) return;
    // The field's own reading of what was typed; an unreadable text leaves the quantity.
    const std::optional<double> typed = parseQtyText(input->text());
    if (typed && *typed != index.data(Qt::EditRole).toDouble())
        emit const_cast<PosProductRowDelegate*>(this)->quantityRequested(index.row(), *typed);
}

void PosProductRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                 const QModelIndex& index) const {
    const auto* list = qobject_cast<const PosProductListModel*>(index.model());
    const PosProductRowData* row = list ? list->rowAt(index.row()) : nullptr;
    editor->setGeometry(qtyRect(option.rect, row && row->wideControls));
}

PriceTierSwitch::PriceTierSwitch(QWidget* parent) : QWidget(parent) {
    setObjectName(u"priceTierSwitch"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    retail_ = new AppButton(AppButton::Variant::Chip, this);
    retail_->setObjectName(u"tierRetail"_s);
    wholesaleButton_ = new AppButton(AppButton::Variant::Chip, this);
    wholesaleButton_->setObjectName(u"tierWholesale"_s);
    for (AppButton* b : {retail_, wholesaleButton_}) {
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
    }
    connect(retail_, &QPushButton::clicked, this, [this] {
        retail_->setChecked(!wholesale_);
        emit changed(false);
    });
    connect(wholesaleButton_, &QPushButton::clicked, this, [this] {
        wholesaleButton_->setChecked(wholesale_);
        emit changed(true);
    });
    setWholesale(false);
    retranslate();
}

void PriceTierSwitch::setWholesale(bool wholesale) {
    wholesale_ = wholesale;
    retail_->setChecked(!wholesale);
    wholesaleButton_->setChecked(wholesale);
}

void PriceTierSwitch::retranslate() {
    retail_->setText(SS::retail());
    wholesaleButton_->setText(SS::wholesaleTier());
}

double posLineTotal(const PosCartLine& line) { return round2(line.unitPrice() * line.quantity); }

QString posUnitPriceLine(const PosCartLine& line) {
    const std::optional<QString> code = line.currencyCode ? line.currencyCode : line.product.currencyCode;
    QString text = cartMoney(line.unitPrice(), code);
    const QString unit = line.unitName();
    if (!unit.isEmpty()) text += u" / "_s + unit;
    return text;
}

bool posLineOverStock(const PosCartLine& line) {
    return line.product.tracksStock && line.product.stock < line.quantity;
}

PosCartRow::PosCartRow(QWidget* parent) : QWidget(parent) {
    setObjectName(u"posCartRow"_s);
    setAttribute(Qt::WA_StyledBackground, false);
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(12, 8, 8, 8);
    grid_->setHorizontalSpacing(6);
    grid_->setVerticalSpacing(6);
    labelBox_ = new QWidget(this);
    auto* labelColumn = new QVBoxLayout(labelBox_);
    labelColumn->setContentsMargins(0, 0, 0, 0);
    labelColumn->setSpacing(2);
    label_ = plainLabel(u"body"_s, labelBox_, true);
    label_->setFont(theme::uiFont(15, QFont::Medium));
    label_->setMaximumHeight(QFontMetrics(label_->font()).lineSpacing() * 2 + 2);
    priceLine_ = plainLabel(u"secondary"_s, labelBox_);
    priceLine_->setFont(theme::uiFont(12));
    labelColumn->addWidget(label_);
    labelColumn->addWidget(priceLine_);
    minus_ = new QtyRoundButton(QtyRoundButton::Sign::minus, this);
    qty_ = new QtyInput(0, this);
    qty_->setObjectName(u"posCartQty"_s);
    plus_ = new QtyRoundButton(QtyRoundButton::Sign::plus, this);
    total_ = plainLabel(u"body"_s, this);
    total_->setObjectName(u"posLineTotal"_s);
    total_->setFont(theme::uiFont(15, QFont::Bold));
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit_ = iconButton(icons::edit, u"posLineEdit"_s, this, IconButtonTone::normal, 18);
    remove_ = iconButton(icons::close, u"posLineRemove"_s, this, IconButtonTone::destructive, 18);
    connect(minus_, &QAbstractButton::clicked, this, [this] { emit quantityChanged(line_.quantity - 1); });
    connect(plus_, &QAbstractButton::clicked, this, [this] { emit quantityChanged(line_.quantity + 1); });
    connect(qty_, &QtyInput::valueEdited, this, &PosCartRow::quantityChanged);
    connect(edit_, &QToolButton::clicked, this, &PosCartRow::editRequested);
    connect(remove_, &QToolButton::clicked, this, &PosCartRow::removeRequested);
    retranslate();
    place(false);
}

void PosCartRow::retranslate() {
    edit_->setToolTip(SS::edit());
    remove_->setToolTip(SS::remove());
}

bool PosCartRow::isOverStock() const { return posLineOverStock(line_); }

void PosCartRow::setLine(const PosCartLine& line, bool selected, bool active, bool editable) {
    line_ = line;
    label_->setText(line.product.label());
    priceLine_->setText(posUnitPriceLine(line));
    // Orange: the line asks more than the stock holds.
    if (priceLine_->property("overStock").toBool() != isOverStock()) {
        priceLine_->setProperty("overStock", isOverStock());
        repolish(priceLine_);
    }
    qty_->setValue(line.quantity);
    const std::optional<QString> code = line.currencyCode ? line.currencyCode : line.product.currencyCode;
    total_->setText(cartMoney(posLineTotal(line), code));
    edit_->setVisible(editable);
    if (selected_ != selected || active_ != active) {
        selected_ = selected;
        active_ = active;
        update();
    }
}

void PosCartRow::place(bool twoRows) {
    if (placed_ && twoRows == twoRows_) return;
    placed_ = true;
    twoRows_ = twoRows;
    for (QWidget* w :
         {labelBox_, static_cast<QWidget*>(minus_), static_cast<QWidget*>(qty_), static_cast<QWidget*>(plus_),
          static_cast<QWidget*>(total_), static_cast<QWidget*>(edit_), static_cast<QWidget*>(remove_)})
        grid_->removeWidget(w);
    for (int c = 0; c < 8; ++c) grid_->setColumnStretch(c, 0);
    if (!twoRows) {
        grid_->addWidget(labelBox_, 0, 0);
        grid_->addWidget(minus_, 0, 1);
        grid_->addWidget(qty_, 0, 2);
        grid_->addWidget(plus_, 0, 3);
        grid_->addWidget(total_, 0, 4);
        grid_->addWidget(edit_, 0, 5);
        grid_->addWidget(remove_, 0, 6);
        grid_->setColumnStretch(0, 1);
        total_->setFixedWidth(124);
    } else {
        grid_->addWidget(labelBox_, 0, 0, 1, 7);
        grid_->addWidget(minus_, 1, 0);
        grid_->addWidget(qty_, 1, 1);
        grid_->addWidget(plus_, 1, 2);
        grid_->addWidget(total_, 1, 3);
        grid_->addWidget(edit_, 1, 4);
        grid_->addWidget(remove_, 1, 5);
        grid_->setColumnStretch(3, 1);
        total_->setMinimumWidth(0);
        total_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void PosCartRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place(width() < oneRowWidth);
}

void PosCartRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (active_) {
        p.fillRect(rect(), withAlpha(AppColors::primaryColor(), 0.16));
        p.fillRect(QRect(0, 0, 3, height()), AppColors::primaryColor());
    } else if (selected_) {
        p.fillRect(rect(), withAlpha(AppColors::primaryColor(), 0.07));
    }
}

void PosCartRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit tapped();
    QWidget::mousePressEvent(event);
}

// ---- on-demand hint ---------------------------------------------------------------------------

FlashHint::FlashHint(QWidget* parent) : QWidget(parent) {
    setObjectName(u"flashHint"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

Clock& FlashHint::clock() const { return OverlayHost::clockFor(this); }

void FlashHint::showUnder(QWidget* anchor, const QString& text) {
    text_ = text;
    fadeStart_ = -1;
    frames_.cancel();
    end_.cancel();
    resize(sizeHint());
    QWidget* host = parentWidget();
    const QPoint below = anchor->mapTo(host, QPoint(anchor->width() / 2, anchor->height() + 4));
    // Centred under the anchor, kept inside the parent.
    const int x = std::clamp(below.x() - width() / 2, 0, std::max(0, host->width() - width()));
    move(x, below.y());
    raise();
    show();
    update();
}

void FlashHint::fadeOut() {
    if (isHidden() || fadeStart_ >= 0) return;
    fadeStart_ = clock().nowMs();
    frames_ = clock().every(16, this, [this] { update(); });
    end_ = clock().after(fadeMs, this, [this] {
        frames_.cancel();
        fadeStart_ = -1;
        hide();
    });
}

qreal FlashHint::opacity() const {
    if (isHidden()) return 0;
    if (fadeStart_ < 0) return 1;
    return std::clamp(1.0 - qreal(clock().nowMs() - fadeStart_) / fadeMs, 0.0, 1.0);
}

QSize FlashHint::sizeHint() const {
    const QFontMetrics m(font());
    return QSize(std::min(m.horizontalAdvance(text_), 360) + 20, m.height() + 14);
}

void FlashHint::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity());
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(palette().color(QPalette::ToolTipBase));
    p.drawRoundedRect(box, 6, 6);
    p.setPen(palette().color(QPalette::ToolTipText));
    const QString shown = fontMetrics().elidedText(text_, Qt::ElideRight, width() - 20);
    p.drawText(rect().adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

// ---- shrinking line -------------------------------------------------------------------------

FitLabel::FitLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

qreal FitLabel::fitScale() const {
    const qreal needed = QFontMetricsF(font()).horizontalAdvance(text());
    const qreal room = contentsRect().width();
    if (needed <= room || needed <= 0) return 1;
    return std::max(room, 1.0) / needed;
}

QSize FitLabel::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }

void FitLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF area = contentsRect();
    const qreal scale = fitScale();
    p.setPen(palette().color(foregroundRole()));
    p.translate(area.left(), area.center().y());
    p.scale(scale, scale);
    const QFontMetricsF m(font());
    const qreal width = area.width() / scale;
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    const QRectF line(0, -m.height() / 2, width, m.height());
    p.drawText(line, int(horizontal ? horizontal : Qt::AlignLeft) | Qt::AlignVCenter, text());
}

}  // namespace sales

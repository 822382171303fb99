#include "features/sales/presentation/sales_calc_fields.h"

#include "core/state/spawn.h"
#include "shared/format/display_text.h"
#include "shared/format/trade_decimal.h"
#include "shared/widgets/glyph_icon.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsDropShadowEffect>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace sales {

namespace {

bool exprCharAllowed(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return true;
    switch (u) {
    case u'+':
    case u'-':
    case u'*':
    case u'/':
    case u'.':
    case u',':
    case u'×':
    case u'÷':
    case u' ': return true;
    default: return false;
    }
}

// The suggestions function is copied into the frame: the field (and the function it holds) may
// be gone by the time the answer comes.
QCoro::Task<QList<ShopProduct>> productNameAskOnce(ProductNameField::Suggestions suggestions, QString text) {
    auto asking = suggestions(std::move(text));
    co_return co_await std::move(asking);
}

constexpr int productOptionsMaxWidth = 420;
constexpr int productOptionsMaxHeight = 280;
constexpr int productOptionsPadding = 4;
constexpr int productOptionsRadius = 8;

int productOptionHeight(const ShopProduct& product) { return productOptionSubtitle(product) ? 52 : 40; }

}  // namespace

QValidator::State ExprFormatter::validate(QString& input, int& pos) const {
    qsizetype kept = 0;
    int keptBeforeCursor = 0;
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (!exprCharAllowed(input.at(i))) continue;
        if (i < pos) ++keptBeforeCursor;
        input[kept++] = input.at(i);
    }
    if (kept != input.size()) {
        input.truncate(kept);
        // The cursor stays where it was among the kept characters.
        pos = keptBeforeCursor;
    }
    return Acceptable;
}

QString ExprFormatter::filtered(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (exprCharAllowed(c)) out.append(c);
    return out;
}

ExprFormatter* exprFormatter() {
    // Owned by the application, so that it outlives every field that uses it.
    static QPointer<ExprFormatter> shared;
    if (!shared) shared = new ExprFormatter(QCoreApplication::instance());
    return shared;
}

ExpressionField::ExpressionField(QWidget* parent) : QLineEdit(parent) { setValidator(exprFormatter()); }

void ExpressionField::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool printable =
        !typed.isEmpty() && std::all_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.isPrint(); });
    if (printable && ExprFormatter::filtered(typed).isEmpty()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

std::optional<QString> productOptionSubtitle(const ShopProduct& product) {
    if (!product.lastExpression || product.lastExpression->trimmed().isEmpty()) return std::nullopt;
    const format::TradeValue result =
        product.lastResult ? format::TradeValue(*product.lastResult) : format::TradeValue();
    return *product.lastExpression + u" = "_s + format::formatTradeMoney(result);
}

std::optional<QString> productOptionTrailing(const ShopProduct& product) {
    if (!product.price) return std::nullopt;
    return format::formatTradeMoney(*product.price);
}

// The open list of options: one painted widget over the window, never focused, so the typing
// stays in the field.
class ProductNameField::Popup : public QWidget {
public:
    Popup(ProductNameField* field, QWidget* window) : QWidget(window), field_(field) {
        setObjectName(u"productNameOptions"_s);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        setMouseTracking(true);
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(18);
        shadow->setOffset(0, 3);
        shadow->setColor(QColor(0, 0, 0, 70));
        setGraphicsEffect(shadow);
    }

    void setOptions(QList<ShopProduct> options) {
        options_ = std::move(options);
        highlighted_ = options_.isEmpty() ? -1 : 0;
        offset_ = 0;
        update();
    }
    const QList<ShopProduct>& options() const { return options_; }
    int highlighted() const { return highlighted_; }
    void setHighlighted(int row) {
        highlighted_ = row;
        ensureVisible(row);
        update();
    }

    int contentHeight() const {
        int h = 2 * productOptionsPadding;
        for (const ShopProduct& p : options_) h += productOptionHeight(p);
        return h;
    }
    QSize wantedSize(int roomWidth) const {
        return {std::min(productOptionsMaxWidth, roomWidth), std::min(productOptionsMaxHeight, contentHeight())};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeColors& colors = AppTheme::colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath frame;
        frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), productOptionsRadius, productOptionsRadius);
        p.fillPath(frame, colors.surface);
        p.setClipPath(frame);
        const QFont titleFont = theme::uiFont(14);
        const QFont smallFont = theme::uiFont(12);
        const QFontMetrics tm(titleFont);
        const QFontMetrics sm(smallFont);
        int y = productOptionsPadding - offset_;
        for (int i = 0; i < options_.size(); ++i) {
            const ShopProduct& product = options_.at(i);
            const int h = productOptionHeight(product);
            const QRect row(0, y, width(), h);
            y += h;
            if (row.bottom() < 0 || row.top() > height()) continue;
            if (i == highlighted_) p.fillRect(row, withAlpha(AppColors::primaryColor(), 0.08));
            QRect text = row.adjusted(16, 0, -16, 0);
            if (const std::optional<QString> trailing = productOptionTrailing(product)) {
                p.setFont(smallFont);
                p.setPen(colors.secondaryText);
                const int w = sm.horizontalAdvance(*trailing);
                p.drawText(QRect(text.right() - w, row.top(), w + 1, h), Qt::AlignRight | Qt::AlignVCenter, *trailing);
                text.setRight(text.right() - w - 12);
            }
            const std::optional<QString> subtitle = productOptionSubtitle(product);
            p.setFont(titleFont);
            p.setPen(colors.onSurface);
            const QString name = tm.elidedText(format::displayText(product.name), Qt::ElideRight, text.width());
            if (!subtitle) {
                p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, name);
                continue;
            }
            const int top = row.top() + (h - tm.height() - sm.height()) / 2;
            p.drawText(QRect(text.left(), top, text.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
            p.setFont(smallFont);
            p.setPen(colors.secondaryText);
            p.drawText(QRect(text.left(), top + tm.height(), text.width(), sm.height()),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       sm.elidedText(format::displayText(*subtitle), Qt::ElideRight, text.width()));
        }
        p.setClipping(false);
        p.setPen(QPen(colors.outline, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(frame);
    }

    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (event->button() != Qt::LeftButton) return;
        const int row = rowAt(event->position().toPoint().y());
        if (row >= 0) field_->pick(row);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const int row = rowAt(event->position().toPoint().y());
        if (row >= 0 && row != highlighted_) {
            highlighted_ = row;
            update();
        }
    }
    void wheelEvent(QWheelEvent* event) override {
        event->accept();
        scrollTo(offset_ - event->angleDelta().y() / 3);
    }

private:
    int rowTop(int row) const {
        int y = productOptionsPadding;
        for (int i = 0; i < row; ++i) y += productOptionHeight(options_.at(i));
        return y;
    }
    int rowAt(int y) const {
        int top = productOptionsPadding - offset_;
        for (int i = 0; i < options_.size(); ++i) {
            const int h = productOptionHeight(options_.at(i));
            if (y >= top && y < top + h) return i;
            top += h;
        }
        return -1;
    }
    void scrollTo(int offset) {
        const int next = std::clamp(offset, 0, std::max(0, contentHeight() - height()));
        if (next == offset_) return;
        offset_ = next;
        update();
    }
    void ensureVisible(int row) {
        if (row < 0 || row >= options_.size()) return;
        const int top = rowTop(row);
        const int bottom = top + productOptionHeight(options_.at(row));
        if (top - productOptionsPadding < offset_)
            scrollTo(top - productOptionsPadding);
        else if (bottom + productOptionsPadding > offset_ + height())
            scrollTo(bottom + productOptionsPadding - height());
    }

    ProductNameField* field_;
    QList<ShopProduct> options_;
    int highlighted_ = -1;
    int offset_ = 0;
};

ProductNameField::ProductNameField(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        emit edited(text);
        ask(text);
    });
}

ProductNameField::~ProductNameField() { delete popup_.data(); }

void ProductNameField::setSuggestions(Suggestions suggestions) { suggestions_ = std::move(suggestions); }

void ProductNameField::setLinked(bool linked) {
    if (linked_ == linked) return;
    linked_ = linked;
    updateLinkIcon();
}

void ProductNameField::updateLinkIcon() {
    if (linkAction_) {
        removeAction(linkAction_);
        delete linkAction_;
        linkAction_ = nullptr;
    }
    if (!linked_) return;
    linkAction_ = addAction(glyphIcon(icons::link, AppColors::primaryColor(), 16), QLineEdit::TrailingPosition);
    linkAction_->setObjectName(u"productLinked"_s);
}

bool ProductNameField::suggestionsOpen() const { return popup_ && popup_->isVisible(); }

QList<ShopProduct> ProductNameField::shownSuggestions() const {
    return suggestionsOpen() ? popup_->options() : QList<ShopProduct>();
}

int ProductNameField::highlighted() const { return suggestionsOpen() ? popup_->highlighted() : -1; }

QWidget* ProductNameField::suggestionList() const { return suggestionsOpen() ? popup_.data() : nullptr; }

void ProductNameField::ask(QString text) {
    const quint64 seq = ++askSeq_;
    if (text.trimmed().isEmpty() || !suggestions_) {
        closeOptions();
        return;
    }
    spawn(productNameAskOnce(suggestions_, std::move(text)), this, [this, seq](QList<ShopProduct> options) {
        // Only the answer to the latest text, and only while the user is still in the field.
        if (seq != askSeq_ || !hasFocus()) return;
        showOptions(std::move(options));
    });
}

void ProductNameField::showOptions(QList<ShopProduct> options) {
    if (options.isEmpty()) {
        closeOptions();
        return;
    }
    if (!popup_) popup_ = new Popup(this, window());
    popup_->setOptions(std::move(options));
    placeOptions();
    popup_->show();
    popup_->raise();
    watchAncestors(true);
}

void ProductNameField::watchAncestors(bool watch) {
    for (QWidget* w = parentWidget(); w && w != window(); w = w->parentWidget()) {
        w->removeEventFilter(this);
        if (watch) w->installEventFilter(this);
    }
}

bool ProductNameField::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && suggestionsOpen()) placeOptions();
    return QLineEdit::eventFilter(watched, event);
}

void ProductNameField::placeOptions() {
    if (!popup_) return;
    QWidget* host = popup_->parentWidget();
    const QPoint below = mapTo(host, QPoint(0, height()));
    const QPoint above = mapTo(host, QPoint(0, 0));
    QSize size = popup_->wantedSize(std::max(120, host->width() - below.x() - 4));
    // Under the field when the list fits there (or fits better than above it); it scrolls
    // within the room it gets, so no option is ever out of the window.
    const int roomBelow = host->height() - below.y() - 4;
    const int roomAbove = above.y() - 4;
    const bool under = size.height() <= roomBelow || roomBelow >= roomAbove;
    size.setHeight(std::max(1, std::min(size.height(), under ? roomBelow : roomAbove)));
    popup_->setGeometry(under ? QRect(below, size) : QRect(QPoint(above.x(), above.y() - size.height()), size));
}

void ProductNameField::closeOptions() {
    if (!popup_ || !popup_->isVisible()) return;
    popup_->hide();
    watchAncestors(false);
}

void ProductNameField::pick(int row) {
    if (!popup_ || row < 0 || row >= popup_->options().size()) return;
    const ShopProduct product = popup_->options().at(row);
    closeOptions();
    // A pick is no edit of the user's: it asks for nothing and emits no edited.
    ++askSeq_;
    setText(product.name);
    emit productSelected(product);
}

void ProductNameField::keyPressEvent(QKeyEvent* event) {
    const bool open = suggestionsOpen();
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (open) {
            const int n = int(popup_->options().size());
            const int step = event->key() == Qt::Key_Down ? 1 : -1;
            popup_->setHighlighted(((popup_->highlighted() + step) % n + n) % n);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (open) {
            closeOptions();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (open) pick(popup_->highlighted());
        event->accept();
        emit submitted();
        return;
    default: break;
    }
    QLineEdit::keyPressEvent(event);
}

void ProductNameField::focusOutEvent(QFocusEvent* event) {
    ++askSeq_;
    closeOptions();
    QLineEdit::focusOutEvent(event);
}

void ProductNameField::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    if (suggestionsOpen()) placeOptions();
}

void ProductNameField::moveEvent(QMoveEvent* event) {
    QLineEdit::moveEvent(event);
    if (suggestionsOpen()) placeOptions();
}

void ProductNameField::hideEvent(QHideEvent* event) {
    ++askSeq_;
    closeOptions();
    QLineEdit::hideEvent(event);
}

void ProductNameField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // The icon's colour is fixed when it is made.
    if (linked_ && isThemeChange(event)) updateLinkIcon();
}

}  // namespace sales

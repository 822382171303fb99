/*
 * Typing in the name field starts a numbered request; an answer that is still wanted becomes popup
 * rows, and a picked row leads back to its product by index. askSeq_ is shared by these steps:
 * raising it disowns answers still on their way, and picking, losing focus and hiding rely on
 * that. The popup is made at the first non-empty answer and reused, while options_ has to match
 * its rows. The expression side stands apart: one character test serves the validator, the plain
 * filter and the key handler, so they agree on what may be typed.
 */
#include "features/sales/presentation/sales_calc_fields.h"

#include "core/state/spawn.h"
#include "shared/format/display_text.h"
#include "shared/format/trade_decimal.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/suggestion_popup.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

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

}  // namespace

// Compacts the input in place: kept is the write position and never passes i, so no unread
// character is overwritten. For "12a0" with pos 3 the text becomes "120" and pos 2. The answer is
// Acceptable even after a drop, because QLineEdit would refuse an Invalid input as a whole instead
// of taking the cleaned text.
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
    // The QPointer turns null when the application deletes the filter, so a later application
    // object gets a new filter, not a dangling pointer.
    if (!shared) shared = new ExprFormatter(QCoreApplication::instance());
    return shared;
}

ExpressionField::ExpressionField(QWidget* parent) : QLineEdit(parent) { setValidator(exprFormatter()); }

void ExpressionField::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // Arrow keys carry no text, and Backspace or Ctrl shortcuts carry control characters; they
    // have to count as not printable so that they reach QLineEdit. The empty check is needed
    // because all_of is true for an empty string.
    const bool printable =
        !typed.isEmpty() && std::all_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.isPrint(); });
    // The validator alone would act too late: QLineEdit would already have replaced the selection,
    // and validate accepts what is left.
    if (printable && ExprFormatter::filtered(typed).isEmpty()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

std::optional<QString> productOptionSubtitle(const ShopProduct& product) {
    if (!product.lastExpression || product.lastExpression->trimmed().isEmpty()) return std::nullopt;
    // An expression without a stored result still gets a subtitle, ending in the text the
    // formatter gives a default TradeValue.
    const format::TradeValue result =
        product.lastResult ? format::TradeValue(*product.lastResult) : format::TradeValue();
    return *product.lastExpression + u" = "_s + format::formatTradeMoney(result);
}

std::optional<QString> productOptionTrailing(const ShopProduct& product) {
    if (!product.price) return std::nullopt;
    return format::formatTradeMoney(*product.price);
}

ProductNameField::ProductNameField(QWidget* parent) : QLineEdit(parent) {
    // QLineEdit does not send textEdited for setText, so putting in a picked name starts no new
    // request.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        emit edited(text);
        ask(text);
    });
}

// The popup is a child of the window, so it does not go with the field by itself. If the window
// deleted it first, the QPointer is null and the delete does nothing.
ProductNameField::~ProductNameField() { delete popup_.data(); }

void ProductNameField::setSuggestions(Suggestions suggestions) { suggestions_ = std::move(suggestions); }

void ProductNameField::setLinked(bool linked) {
    if (linked_ == linked) return;
    linked_ = linked;
    updateLinkIcon();
}

// Rebuilds the icon from linked_ instead of comparing states, so it serves both setLinked and a
// theme change, where only the colour differs.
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

bool ProductNameField::suggestionsOpen() const { return popup_ && popup_->isOpen(); }

// options_ keeps the last answer after the list closes, so the popup's state decides what counts
// as shown.
QList<ShopProduct> ProductNameField::shownSuggestions() const {
    return suggestionsOpen() ? options_ : QList<ShopProduct>();
}

int ProductNameField::highlighted() const { return suggestionsOpen() ? popup_->highlighted() : -1; }

QWidget* ProductNameField::suggestionList() const { return suggestionsOpen() ? popup_.data() : nullptr; }

void ProductNameField::ask(QString text) {
    // Counted before the blank check, so clearing the field also disowns requests under way. With
    // requests 1 and 2 open, a late answer to 1 fails the comparison with 2 and is dropped.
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
    if (!popup_) {
        popup_ = new SuggestionPopup(this, productOptionsMaxWidth, productOptionsMaxHeight);
        popup_->setObjectName(u"productNameOptions"_s);
        connect(popup_, &SuggestionPopup::picked, this, [this](int row) { pick(row); });
    }
    QList<SuggestionEntry> entries;
    entries.reserve(options.size());
    // One entry per product in the same order, since pick uses the popup's row as an index into
    // options_. This has to run before options is moved from.
    for (const ShopProduct& p : options) entries.append({p.name, productOptionSubtitle(p), productOptionTrailing(p)});
    options_ = std::move(options);
    popup_->setEntries(std::move(entries));
    popup_->open();
}

void ProductNameField::closeOptions() {
    if (popup_) popup_->dismiss();
}

void ProductNameField::pick(int row) {
    if (!suggestionsOpen() || row < 0 || row >= options_.size()) return;
    // A copy, because a slot of productSelected may lead to options_ being replaced while the
    // product is still in use.
    const ShopProduct product = options_.at(row);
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
            popup_->moveHighlight(event->key() == Qt::Key_Down ? 1 : -1);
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
        // The pick comes before submitted, so slots of submitted find the chosen name in the
        // field. The key is not passed on, so QLineEdit sends no returnPressed.
        if (open) pick(popup_->highlighted());
        event->accept();
        emit submitted();
        return;
    default: break;
    }
    QLineEdit::keyPressEvent(event);
}

void ProductNameField::focusOutEvent(QFocusEvent* event) {
    // The focus check in ask is not enough: the user may leave and return before the answer comes,
    // and the raised number still drops it.
    ++askSeq_;
    closeOptions();
    QLineEdit::focusOutEvent(event);
}

// Hiding the field does not hide the popup, which belongs to the window, so it is closed here.
void ProductNameField::hideEvent(QHideEvent* event) {
    ++askSeq_;
    closeOptions();
    QLineEdit::hideEvent(event);
}

void ProductNameField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // The icon's colour is fixed when it is made.
    if (linked_) linkIconLater_.onChange(event);
}

}  // namespace sales

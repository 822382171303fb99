/*
 * Builds and runs the editable lines of a goods receipt: a row's fields, its unit and currency
 * selects, the product suggestions under the name, the list that stacks the rows and the head
 * above them. A row does not own its receipt line: it writes what the user types straight into it,
 * redraws itself from it through refresh and then calls the page's onChanged. New inputs come back
 * through KirimLineRowList::setRows, which matches rows to lines by lineKey, so a field keeps its
 * focus and cursor while it is typed in.
 */
#include "features/kirim/presentation/kirim_line_row.h"

#include "core/currency/currency_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/units/shop_unit_providers.h"
#include "features/suppliers/suppliers_controller.h"
#include "shared/format/amount_input.h"
#include "shared/format/display_text.h"
#include "shared/format/exact_decimal.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/chip_painter.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/money_input.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyleOptionComboBox>
#include <QtWidgets/QStylePainter>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int rowArrowSize = 18;

// The search function is copied into the frame: the row (and the function it holds) may be
// gone by the time the answer comes.
QCoro::Task<QList<KirimProduct>> rowAskOnce(std::function<QCoro::Task<QList<KirimProduct>>(QString)> search,
                                            QString query) {
    auto asking = search(std::move(query));
    co_return co_await std::move(asking);
}

// Text that does not parse, such as an unfinished entry, becomes the default number, so the hints
// below need no error path of their own.
format::ExactDecimal rowNumber(const QString& typed) {
    return format::ExactDecimal::parse(decimalText(typed)).value_or(format::ExactDecimal());
}

QString rowSom() { return u" so\u2018m"_s; }

// A button's text shown as it is: "&" would otherwise mark a shortcut.
QString rowButtonText(const QString& text) {
    // The doubling comes last, on the text as it will be shown: "A & B" becomes "A && B", and the
    // button draws one ampersand.
    QString out = format::displayText(text);
    out.replace(u'&', u"&&"_s);
    return out;
}

// The compact chip that links a line to a warehouse product: a link glyph and the label, on two
// lines and then cut with an ellipsis where the name cell is narrow (the whole label is then its
// tooltip).
class RowLinkChip final : public QAbstractButton {
public:
    // Takes no focus, so a click leaves the cursor in the field being typed in. The
    // height-for-width policy is what makes a layout ask heightForWidth, without which a label
    // broken into two lines would be cut; WA_Hover brings the repaint that the underMouse shade
    // needs.
    explicit RowLinkChip(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        setFont(theme::uiFont(11, QFont::DemiBold));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QSize sizeHint() const override { return {naturalWidth(), heightForWidth(naturalWidth())}; }
    QSize minimumSizeHint() const override { return {textLeft + 16, lineHeight() + 2 * padV}; }
    bool hasHeightForWidth() const override { return true; }
    // Counts the lines with the same linesFor that paintEvent draws, so the height given and the
    // text drawn agree.
    int heightForWidth(int w) const override { return 2 * padV + int(linesFor(w).size()) * lineHeight(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QColor color = AppColors::primaryColor();
        p.setBrush(withAlpha(color, underMouse() ? 0.2 : 0.12));
        p.drawRoundedRect(QRectF(0, 0, std::min(width(), naturalWidth()), height()), 6, 6);
        p.setPen(color);
        p.setFont(theme::iconFont(glyph));
        p.drawText(QRect(padH, padV + (lineHeight() - glyph) / 2, glyph, glyph), Qt::AlignCenter,
                   QString(QChar(icons::link)));
        p.setFont(font());
        int y = padV;
        for (const QString& line : linesFor(width())) {
            p.drawText(QRect(textLeft, y, width() - textLeft - padH, lineHeight()), Qt::AlignLeft | Qt::AlignVCenter,
                       line);
            y += lineHeight();
        }
    }
    void resizeEvent(QResizeEvent* event) override {
        QAbstractButton::resizeEvent(event);
        setToolTip(naturalWidth() > width() ? text() : QString());
    }

private:
    static constexpr int padH = 6;
    static constexpr int padV = 3;
    static constexpr int glyph = 14;
    static constexpr int textLeft = padH + glyph + 4;
    int lineHeight() const { return fontMetrics().height(); }
    int naturalWidth() const { return textLeft + fontMetrics().horizontalAdvance(text()) + padH + 1; }
    QStringList linesFor(int w) const {
        // At least 1, for a cell narrower than the glyph and paddings would give a negative width.
        const int room = std::max(1, w - textLeft - padH);
        QStringList lines = twoLinesElided(text(), font(), room);
        // A word longer than the line is cut too.
        for (QString& line : lines) line = fontMetrics().elidedText(line.trimmed(), Qt::ElideRight, room);
        return lines;
    }
};

// The word that replaces a line's product: link-styled, in the primary colour.
class RowLinkText final : public QAbstractButton {
public:
    explicit RowLinkText(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        setFont(theme::uiFont(12, QFont::Medium));
    }
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(text()) + 2, fontMetrics().height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QFont f = font();
        f.setUnderline(underMouse());
        p.setFont(f);
        p.setPen(AppColors::primaryColor());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(f).elidedText(text(), Qt::ElideRight, width()));
    }
};

QLineEdit* rowField(const QString& name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setProperty("role", u"dense"_s);
    // The width is left to the cell: a field's own hint must not push the columns off their flex
    // shares.
    field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    field->setMinimumWidth(0);
    return field;
}

// A text set by the program: a field the user is not in shows its start.
void rowShow(QLineEdit* field, const QString& text) {
    field->setText(text);
    // setText leaves the cursor at the end, where a long name would show only its tail. A field
    // with the focus is left alone.
    if (!field->hasFocus()) field->setCursorPosition(0);
}

QLabel* rowWrapped(const QString& role, QWidget* parent, Qt::Alignment align = Qt::AlignLeft) {
    QLabel* label = wrappedTextLabel(role, parent);
    label->setAlignment(align | Qt::AlignTop);
    return label;
}

// Why a field's text is refused, under the field; hidden until there is a reason.
QLabel* rowError(const QString& name, QWidget* parent) {
    QLabel* label = rowWrapped(u"error"_s, parent);
    label->setObjectName(name);
    label->hide();
    return label;
}

// Gives a column's layout a widget of its own, which then owns it. addColumns needs widgets, since
// a size policy and a minimum width cannot be set on a bare layout.
QWidget* rowCell(QWidget* parent, QLayout* content) {
    auto* cell = new QWidget(parent);
    content->setContentsMargins(0, 0, 0, 0);
    cell->setLayout(content);
    return cell;
}

// What each cell needs at the least to show its content and its head: a currency code beside its
// arrow, an amount of seven digits, "Кол-во", a sum in two lines.
constexpr int rowColumnMinimum[] = {74, 48, 52, 60, 52, 60, 52, 49, 20};

}  // namespace

// ---- So'm hints ----

std::optional<QString> kirimSomHint(const QString& price, std::optional<double> fx) {
    // fx is so'm per unit of the price's currency: a price of 2.5 at 12000 gives 30 000.
    if (!fx) return std::nullopt;
    const format::ExactDecimal p = rowNumber(price);
    if (p.sign() <= 0) return std::nullopt;
    // Rounded to hundredths first and to whole so'm after, which is not the same as rounding once:
    // 11.496 becomes 11.50 and then 12, where a single rounding would give 11.
    const format::ExactDecimal som = (p * format::ExactDecimal::fromDouble(*fx)).rounded(2).rounded(0);
    return u"\u2248 "_s + format::formatMoney(som.text()) + rowSom();
}

std::optional<QString> kirimSomSum(const KirimLine& line, std::optional<double> fx) {
    // Written as a negation so that a subtotal that is not a number also ends here.
    if (!fx || !(line.subtotal() > 0)) return std::nullopt;
    using format::ExactDecimal;
    // The unit price is rounded before it is multiplied. Quantity 3 at cost 1.5, rate 12000 and
    // discount 10: the unit is 18000, the kept share 1 - 10 × 0.01 = 0.9, the sum 48 600.
    const ExactDecimal unit = (rowNumber(line.cost) * ExactDecimal::fromDouble(*fx)).rounded(2);
    // 0.01 is parsed from text because a double cannot hold it exactly.
    const ExactDecimal kept =
        ExactDecimal::integer(1) - rowNumber(line.discountPercent) * *ExactDecimal::parse(u"0.01");
    const ExactDecimal sum = (rowNumber(line.quantity) * unit * kept).rounded(2);
    return format::formatMoney(sum.text()) + rowSom();
}

// ---- Suggestions ----

KirimProductOptions::KirimProductOptions(QWidget* field, SelectedFn onSelected)
    : SuggestionPopup(field, maxWidth, maxHeight), onSelected_(std::move(onSelected)) {
    setObjectName(u"kirimProductOptions"_s);
    connect(this, &SuggestionPopup::picked, this, [this](int row) {
        if (row >= 0 && row < options_.size() && onSelected_) onSelected_(options_.at(row));
    });
}

void KirimProductOptions::setOptions(QList<KirimProduct> options) {
    QList<SuggestionEntry> entries;
    entries.reserve(options.size());
    for (const KirimProduct& p : options) {
        const QString subtitle = subtitleOf(p);
        entries.append({p.displayName(), subtitle.isEmpty() ? std::nullopt : std::optional<QString>(subtitle),
                        std::nullopt, true});
    }
    // Replaced before the entries are shown, so a picked row finds its product in the new list.
    // Both lists keep the same order and length.
    options_ = std::move(options);
    setEntries(std::move(entries));
}

// Parts that are missing leave no separator behind. Code 123, 12 in stock, unit dona and price
// 15000 UZS give "123 · Qoldiq: 12 dona · 15 000 UZS" in Uzbek. A stock of zero is still shown, a
// price of zero is not.
QString KirimProductOptions::subtitleOf(const KirimProduct& p) {
    QStringList parts;
    if (p.code && !p.code->isEmpty()) parts << *p.code;
    if (p.quantity) {
        const QString unit = p.unitLabel.value_or(QString()).trimmed();
        parts << (l10n::tr(u"Остаток: ", u"Qoldiq: ") + numText(*p.quantity) + u' ' + unit).trimmed();
    }
    if (p.price && *p.price > 0) parts << format::formatMoney(*p.price, p.currencyCode.value_or(QString()));
    return parts.join(u" · "_s);
}

// ---- Cell selects ----

KirimCellSelect::KirimCellSelect(QWidget* parent) : QComboBox(parent) {
    setProperty("role", u"dense"_s);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Sized by a one-character minimum and not by the longest entry, so filling the list does not
    // move the columns.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(1);
}

void KirimCellSelect::setHint(const QString& hint) {
    if (hint_ == hint) return;
    hint_ = hint;
    QWidget::update();
}

QSize KirimCellSelect::minimumSizeHint() const { return {rowArrowSize + 16, QComboBox::minimumSizeHint().height()}; }

// Draws the style's own frame and label from an option altered on the way: the hint stands in, in
// its own colour, when nothing is chosen, and long text is cut to the edit field. The arrow is
// drawn last, as a glyph over the frame.
void KirimCellSelect::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    const bool none = currentIndex() < 0;
    const QString shown = format::displayText(none ? hint_ : currentText());
    opt.currentText = fontMetrics().elidedText(shown, Qt::ElideRight, std::max(0, field.width()));
    opt.currentIcon = QIcon();
    if (none) opt.palette.setColor(QPalette::ButtonText, AppTheme::colors().hint);
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    p.drawControl(QStyle::CE_ComboBoxLabel, opt);
    p.setFont(theme::iconFont(rowArrowSize));
    p.setPen(isEnabled() ? AppTheme::colors().secondaryText : AppTheme::colors().hint);
    const QRect drop = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
    const QRect arrow(drop.center().x() - rowArrowSize / 2 + 1, (height() - rowArrowSize) / 2, rowArrowSize,
                      rowArrowSize);
    p.drawText(arrow, Qt::AlignCenter, QString(QChar(icons::expandMore)));
}

KirimUnitSelect::KirimUnitSelect(ProviderContainer& container, std::optional<qint64> unitId,
                                 std::optional<QString> label, ChangeFn onChanged, QWidget* parent)
    : KirimCellSelect(parent),
      container_(container),
      unitId_(unitId),
      label_(std::move(label)),
      onChanged_(std::move(onChanged)) {
    setObjectName(u"kirimUnitSelect"_s);
    // activated comes only from the user's choice, not from setCurrentIndex, so a rebuild cannot
    // write to the line.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= units_.size()) return;
        // A copy: the callback leads back through the row's refresh to rebuild, which may replace
        // units_.
        const ShopUnit chosen = units_.at(index);
        if (onChanged_) onChanged_(chosen);
    });
    subscriptions_ += container_.listen(currentShopUnitsProvider, [this] { rebuild(); });
    rebuild();
}

// The listener captures this, so it is dropped before the combo box beneath is torn down.
KirimUnitSelect::~KirimUnitSelect() { subscriptions_.clear(); }

void KirimUnitSelect::setValue(std::optional<qint64> unitId, std::optional<QString> label) {
    // The row calls this when it refreshes an open line, so an unchanged unit must cost no more
    // than this comparison.
    if (unitId_ == unitId && label_ == label) return;
    unitId_ = unitId;
    label_ = std::move(label);
    rebuild();
}

// The unit the list really shows: nothing when the line's id is not among the shop's units, or
// while they are still to load.
std::optional<qint64> KirimUnitSelect::shownUnitId() const {
    const int i = currentIndex();
    return i >= 0 && i < units_.size() ? std::optional<qint64>(units_.at(i).id) : std::nullopt;
}

void KirimUnitSelect::rebuild() {
    const QList<ShopUnit> units = container_.read(currentShopUnitsProvider).valueOr({});
    if (units != units_ || count() != units.size()) {
        units_ = units;
        const QSignalBlocker block(this);
        clear();
        for (const ShopUnit& u : units_) addItem(format::displayText(u.label()), u.id);
    }
    int index = -1;
    for (qsizetype i = 0; i < units_.size(); ++i)
        if (unitId_ && units_.at(i).id == *unitId_) index = int(i);
    {
        const QSignalBlocker block(this);
        setCurrentIndex(index);
    }
    // A unit known only by name, or an id the shop does not list, still shows as the label the
    // line came with, else as a dash.
    setHint(label_ && !label_->isEmpty() ? *label_ : u"\u2014"_s);
    setToolTip(index >= 0 ? units_.at(index).label() : hint());

    // A line that came with only a unit name is bound to the shop's unit of that name, once,
    // after the frame that shows it.
    if (bindDone_ || unitId_ || !label_) return;
    for (const ShopUnit& u : units_) {
        if (!u.matchesName(*label_)) continue;
        // Set before the call is queued, so further rebuilds do not queue another.
        bindDone_ = true;
        const ShopUnit match = u;
        // The first rebuild runs in the constructor, while KirimLineRow::build is still making the
        // row, and onChanged_ ends in the row's refresh, which uses widgets not yet made. Queued
        // on this, the call waits for the event loop and is dropped if the select is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, match] {
                // The user may have chosen a unit in the meantime; that choice stands.
                if (onChanged_ && !unitId_) onChanged_(match);
            },
            Qt::QueuedConnection);
        return;
    }
}

KirimCurrencySelect::KirimCurrencySelect(ProviderContainer& container, std::optional<qint64> currencyId,
                                         std::optional<QString> code, bool enabled, ChangeFn onChanged, QWidget* parent)
    : KirimCellSelect(parent),
      container_(container),
      currencyId_(currencyId),
      code_(std::move(code)),
      onChanged_(std::move(onChanged)) {
    setObjectName(u"kirimCurrencySelect"_s);
    setEnabled(enabled);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= currencies_.size()) return;
        const CurrencyInfo chosen = currencies_.at(index);
        if (onChanged_) onChanged_(chosen);
    });
    const auto again = [this] { rebuild(); };
    // Both matter: the list gives the entries, the default the entry shown for a line without a
    // currency.
    subscriptions_ += container_.listen(shopCurrenciesProvider, again);
    subscriptions_ += container_.listen(kirimDefaultCurrencyIdProvider, again);
    rebuild();
}

KirimCurrencySelect::~KirimCurrencySelect() { subscriptions_.clear(); }

void KirimCurrencySelect::setValue(std::optional<qint64> currencyId, std::optional<QString> code, bool enabled) {
    // Ahead of the early return: a receipt can be locked while its currency stays the same.
    setEnabled(enabled);
    if (currencyId_ == currencyId && code_ == code) return;
    currencyId_ = currencyId;
    code_ = std::move(code);
    rebuild();
}

// May name the default currency while the line itself carries none: showing the default does not
// write it to the line.
std::optional<qint64> KirimCurrencySelect::shownCurrencyId() const {
    const int i = currentIndex();
    return i >= 0 && i < currencies_.size() ? std::optional<qint64>(currencies_.at(i).id) : std::nullopt;
}

void KirimCurrencySelect::rebuild() {
    const QList<CurrencyInfo> currencies = container_.read(shopCurrenciesProvider).valueOr({});
    if (currencies != currencies_ || count() != currencies.size()) {
        currencies_ = currencies;
        const QSignalBlocker block(this);
        clear();
        for (const CurrencyInfo& c : currencies_)
            addItem(format::displayText(c.code ? *c.code : QString::number(c.id)), c.id);
    }
    // The line's id comes first, then its code in either letter case (usd finds USD), then the
    // default currency. An id that the shop does not list is not replaced: the index stays -1 and
    // no entry is chosen.
    std::optional<qint64> id = currencyId_;
    if (!id && code_)
        for (const CurrencyInfo& c : currencies_)
            if (c.code && c.code->compare(*code_, Qt::CaseInsensitive) == 0) {
                id = c.id;
                break;
            }
    if (!id) id = container_.read(kirimDefaultCurrencyIdProvider);
    int index = -1;
    for (qsizetype i = 0; i < currencies_.size(); ++i)
        if (currencies_.at(i).id == *id) {
            index = int(i);
            break;
        }
    const QSignalBlocker block(this);
    setCurrentIndex(index);
    setHint(QString());
}

// ---- The row ----

QList<int> KirimLineRow::columnFlex() { return {5, 2, 2, 3, 3, 3, 3, 2, 1}; }

QList<int> KirimLineRow::columnMinimumWidths() {
    return QList<int>(std::begin(rowColumnMinimum), std::end(rowColumnMinimum));
}

// The minima add up to 467 pixels, and nine columns have eight gaps between them; below this width
// the cells can no longer keep their content.
int KirimLineRow::minimumRowWidth() {
    int w = cellGap * (int(std::size(rowColumnMinimum)) - 1);
    for (int m : rowColumnMinimum) w += m;
    return w;
}

// The rows and KirimLineHeader both lay out their cells here, which is what keeps the heads over
// their columns. The flex shares add up to 24, so in a wide row the name takes about 5/24 of the
// width left after the gaps.
void KirimLineRow::addColumns(QHBoxLayout* row, const QList<QWidget*>& cells) {
    const QList<int> flex = columnFlex();
    row->setSpacing(cellGap);
    for (qsizetype i = 0; i < cells.size() && i < flex.size(); ++i) {
        QWidget* cell = cells.at(i);
        // Its flex share of the row, never less than its content needs.
        cell->setSizePolicy(QSizePolicy::Ignored, cell->sizePolicy().verticalPolicy());
        cell->setMinimumWidth(rowColumnMinimum[i]);
        row->addWidget(cell, flex.at(i));
    }
}

// The line must stay alive for as long as the row holds these inputs, since the callbacks write
// through it. The order counts: build creates the widgets that rowShow, retranslate and refresh
// then fill.
KirimLineRow::KirimLineRow(ProviderContainer& container, KirimLineRowInputs inputs, QWidget* parent)
    : QWidget(parent), container_(container), in_(std::move(inputs)) {
    Q_ASSERT(in_.line);
    setObjectName(u"kirimLineRow"_s);
    lineKey_ = in_.line->lineKey;
    build();
    // The fields start from the line: the amounts grouped in threes.
    rowShow(name_, in_.line->name);
    rowShow(qty_, in_.line->quantity);
    rowShow(cost_, format::groupAmountText(in_.line->cost));
    rowShow(sale_, format::groupAmountText(in_.line->salePrice));
    retranslate();
    refresh();
}

// The popup's callback captures this row, so the popup must not outlive it. When no list was ever
// shown the pointer is null, and deleting null does nothing.
KirimLineRow::~KirimLineRow() { delete options_.data(); }

// Creates the widgets once, with little in them that depends on the line beyond the selects' first
// values; refresh decides afterwards what is visible, enabled and shown. The order of the cells
// handed to addColumns must match columnFlex, the minimum widths and the head's texts.
void KirimLineRow::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 8);
    outer->setSpacing(6);
    auto* cells = new QHBoxLayout();
    outer->addLayout(cells);

    // Name: the number, the field or the product, and the small items under them.
    auto* nameColumn = new QVBoxLayout();
    nameColumn->setSpacing(4);
    auto* nameLine = new QHBoxLayout();
    nameLine->setSpacing(4);
    number_ = plainLabel(u"secondarySmall"_s, this);
    number_->setObjectName(u"lineNumber"_s);
    nameLine->addWidget(number_);
    nameStack_ = new QStackedWidget(this);
    nameStack_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    name_ = rowField(u"lineName"_s, nameStack_);
    // The filter gives eventFilter the arrow keys and Escape for the suggestions, and the moment
    // the field loses focus.
    name_->installEventFilter(this);
    productName_ = elidedLabel(u"strong"_s, nameStack_);
    productName_->setObjectName(u"lineProduct"_s);
    productName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nameStack_->addWidget(name_);
    nameStack_->addWidget(productName_);
    // Fixed to the field's height, so the row does not jump when a product name takes the field's
    // place.
    nameStack_->setFixedHeight(name_->sizeHint().height());
    nameLine->addWidget(nameStack_, 1);
    nameColumn->addLayout(nameLine);
    auto* chip = new RowLinkChip(this);
    chip->setObjectName(u"lineBind"_s);
    bindChip_ = chip;
    nameColumn->addWidget(chip);
    auto* items = new QHBoxLayout();
    items->setSpacing(6);
    replace_ = new RowLinkText(this);
    replace_->setObjectName(u"lineReplace"_s);
    code_ = elidedLabel(u"caption"_s, this);
    code_->setObjectName(u"lineCode"_s);
    lock_ = new IconWidget(
        icons::lock, 14, [] { return AppColors::attention(); }, this);
    lock_->setObjectName(u"lineCostLocked"_s);
    items->addWidget(replace_);
    items->addWidget(code_);
    items->addWidget(lock_);
    items->addStretch(1);
    nameColumn->addLayout(items);
    nameColumn->addStretch(1);

    // Quantity: kept as typed; a text that is no number says so under the field.
    qty_ = rowField(u"lineQuantity"_s, this);
    qtyError_ = rowError(u"lineQuantityError"_s, this);
    auto* qtyColumn = new QVBoxLayout();
    qtyColumn->setSpacing(2);
    qtyColumn->addWidget(qty_);
    qtyColumn->addWidget(qtyError_);
    qtyColumn->addStretch(1);

    // Unit: the select, or the unit's name.
    unitStack_ = new QStackedWidget(this);
    unitStack_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    unitSelect_ = new KirimUnitSelect(
        container_, in_.line->unitId, in_.line->unitLabel,
        [this](const ShopUnit& unit) {
            in_.line->unitId = unit.id;
            in_.line->unitLabel = unit.label();
            refresh();
        },
        unitStack_);
    unitText_ = plainLabel(u"secondarySmall"_s, unitStack_);
    unitText_->setObjectName(u"lineUnit"_s);
    unitText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    unitStack_->addWidget(unitSelect_);
    unitStack_->addWidget(unitText_);
    unitStack_->setFixedHeight(qty_->sizeHint().height());
    auto* unitColumn = new QVBoxLayout();
    unitColumn->addWidget(unitStack_);
    unitColumn->addStretch(1);

    // Cost and its so'm hint.
    cost_ = rowField(u"lineCost"_s, this);
    costHint_ = rowWrapped(u"tinyCaption"_s, this);
    costHint_->setObjectName(u"lineCostHint"_s);
    auto* costColumn = new QVBoxLayout();
    costColumn->setSpacing(2);
    costColumn->addWidget(cost_);
    costColumn->addWidget(costHint_);
    costError_ = rowError(u"lineCostError"_s, this);
    costColumn->addWidget(costError_);
    costColumn->addStretch(1);

    currency_ = new KirimCurrencySelect(
        container_, in_.line->currencyId, in_.line->currencyCode, !in_.locked,
        [this](const CurrencyInfo& c) {
            in_.line->currencyId = c.id;
            in_.line->currencyCode = c.code;
            changed();
        },
        this);
    currency_->setObjectName(u"lineCurrency"_s);
    auto* currencyColumn = new QVBoxLayout();
    currencyColumn->addWidget(currency_);
    currencyColumn->addStretch(1);

    sale_ = rowField(u"lineSale"_s, this);
    saleHint_ = rowWrapped(u"tinyCaption"_s, this);
    saleHint_->setObjectName(u"lineSaleHint"_s);
    auto* saleColumn = new QVBoxLayout();
    saleColumn->setSpacing(2);
    saleColumn->addWidget(sale_);
    saleColumn->addWidget(saleHint_);
    saleError_ = rowError(u"lineSaleError"_s, this);
    saleColumn->addWidget(saleError_);
    saleColumn->addStretch(1);

    // Starts disabled; refresh opens it by saleEditable and saleCurrencyAllowed. A line without a
    // sale currency of its own shows its cost currency.
    saleCurrency_ = new KirimCurrencySelect(
        container_, in_.line->saleCurrencyId ? in_.line->saleCurrencyId : in_.line->currencyId,
        in_.line->saleCurrencyCode ? in_.line->saleCurrencyCode : in_.line->currencyCode, false,
        [this](const CurrencyInfo& c) { saleCurrencyChosen(c); }, this);
    saleCurrency_->setObjectName(u"lineSaleCurrency"_s);
    auto* saleCurrencyColumn = new QVBoxLayout();
    saleCurrencyColumn->addWidget(saleCurrency_);
    saleCurrencyColumn->addStretch(1);

    sum_ = rowWrapped(u"cellAmount"_s, this, Qt::AlignRight);
    sum_->setObjectName(u"lineSum"_s);
    som_ = rowWrapped(u"tinyCaption"_s, this, Qt::AlignRight);
    som_->setObjectName(u"lineSumSom"_s);
    auto* sumColumn = new QVBoxLayout();
    sumColumn->setSpacing(2);
    sumColumn->addSpacing(4);
    sumColumn->addWidget(sum_);
    sumColumn->addWidget(som_);
    sumColumn->addStretch(1);

    remove_ = iconButton(icons::close, u"lineRemove"_s, this, IconButtonTone::destructive, 16);
    remove_->setFixedSize(20, 20);
    auto* removeColumn = new QVBoxLayout();
    removeColumn->addSpacing(4);
    removeColumn->addWidget(remove_, 0, Qt::AlignRight);
    removeColumn->addStretch(1);

    addColumns(cells, {rowCell(this, nameColumn), rowCell(this, qtyColumn), rowCell(this, unitColumn),
                       rowCell(this, costColumn), rowCell(this, currencyColumn), rowCell(this, saleColumn),
                       rowCell(this, saleCurrencyColumn), rowCell(this, sumColumn), rowCell(this, removeColumn)});

    // Pieces or packs of a scanned line.
    packaging_ = new QWidget(this);
    packaging_->setObjectName(u"linePackaging"_s);
    auto* packs = new QHBoxLayout(packaging_);
    packs->setContentsMargins(0, 0, 0, 0);
    packs->setSpacing(6);
    ambiguous_ = new IconWidget(
        icons::help, 16, [] { return AppColors::attention(); }, packaging_);
    ambiguous_->setObjectName(u"linePackagingAmbiguous"_s);
    pieces_ = new AppButton(AppButton::Variant::Chip, packaging_);
    pieces_->setObjectName(u"linePieces"_s);
    packs_ = new AppButton(AppButton::Variant::Chip, packaging_);
    packs_->setObjectName(u"linePacks"_s);
    auto* segments = new QButtonGroup(packaging_);
    for (QPushButton* b : {pieces_, packs_}) {
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        segments->addButton(b);
    }
    packs->addWidget(ambiguous_);
    packs->addWidget(pieces_);
    packs->addWidget(packs_);
    packs->addStretch(1);
    outer->addWidget(packaging_);

    // textEdited reports typing only, not setText, so the texts the row puts in with rowShow or
    // priceEdited do not come back as edits.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { nameEdited(text); });
    connect(qty_, &QLineEdit::textEdited, this, [this](const QString& text) {
        in_.line->quantity = text;
        changed();
    });
    // The decimals are read when the key arrives, so new inputs given through update take effect
    // at once. The member pointer says which field of the line gets the text.
    connect(cost_, &QLineEdit::textEdited, this,
            [this] { priceEdited(cost_, in_.costDecimals, &KirimLineFields::cost); });
    connect(sale_, &QLineEdit::textEdited, this,
            [this] { priceEdited(sale_, in_.saleDecimals, &KirimLineFields::salePrice); });
    // The chip shows on a line without a product, the link on one that has it; both ask for a
    // product through the same callback.
    connect(bindChip_, &QAbstractButton::clicked, this, [this] {
        if (in_.onBind) in_.onBind();
    });
    connect(replace_, &QAbstractButton::clicked, this, [this] {
        if (in_.onBind) in_.onBind();
    });
    connect(remove_, &QAbstractButton::clicked, this, [this] {
        if (in_.onRemove) in_.onRemove();
    });
    connect(pieces_, &QAbstractButton::clicked, this, [this] { applyPacks(false); });
    connect(packs_, &QAbstractButton::clicked, this, [this] { applyPacks(true); });
}

// The inputs are replaced whole, callbacks included. lineKey_ is left as it was, so the new inputs
// must be for a line of the same key, as setRows sees to.
void KirimLineRow::update(KirimLineRowInputs inputs) {
    Q_ASSERT(inputs.line);
    in_ = std::move(inputs);
    refresh();
}

// Redraws the row from its line and inputs. It calls none of the page's callbacks and can run as
// often as needed; changed, update and a change of language go through it.
void KirimLineRow::refresh() {
    const KirimLine& line = *in_.line;
    number_->setText(QString::number(in_.index + 1) + u'.');
    const bool hasProduct = line.product.has_value();
    if (hasProduct) {
        closeSuggestions();
        productName_->setText(format::displayText(line.product->displayName()));
        nameStack_->setCurrentWidget(productName_);
    } else {
        nameStack_->setCurrentWidget(name_);
    }
    name_->setEnabled(!in_.locked);
    bindChip_->setVisible(!hasProduct);
    bindChip_->setEnabled(!in_.locked);
    replace_->setVisible(hasProduct && !in_.locked);
    code_->setText(format::displayText(line.code));
    code_->setVisible(!line.code.isEmpty());
    lock_->setVisible(line.costLocked);
    const QString sold = line.soldQuantity.value_or(QString());
    lock_->setToolTip(l10n::tr(u"Из этой строки продано ", u"Bu qatordan ") + sold +
                      l10n::tr(u" — себестоимость заблокирована", u" sotilgan — tan narxi qulflangan"));

    qty_->setEnabled(!in_.locked);
    // A unit can be chosen only for an unlocked line without a product. Otherwise the name of the
    // unit is shown: the line's, else the product's, else a dash.
    if (!hasProduct && !in_.locked) {
        unitSelect_->setValue(line.unitId, line.unitLabel);
        unitStack_->setCurrentWidget(unitSelect_);
    } else {
        QString unit = line.unitLabel.value_or(QString());
        if (unit.isEmpty() && hasProduct) unit = line.product->unitLabel.value_or(QString());
        unitText_->setText(unit.isEmpty() ? u"\u2014"_s : format::displayText(unit));
        unitStack_->setCurrentWidget(unitText_);
    }
    cost_->setEnabled(!in_.locked && in_.costEditable);
    currency_->setValue(line.currencyId, line.currencyCode, !in_.locked);
    sale_->setEnabled(in_.saleEditable);
    sale_->setPlaceholderText(in_.saleEditable ? QString() : u"\u2014"_s);
    saleCurrency_->setValue(line.saleCurrencyId ? line.saleCurrencyId : line.currencyId,
                            line.saleCurrencyCode ? line.saleCurrencyCode : line.currencyCode,
                            in_.saleEditable && in_.saleCurrencyAllowed);
    remove_->setVisible(bool(in_.onRemove));

    packaging_->setVisible(line.packaging && !in_.locked);
    if (line.packaging) {
        const ScanPackaging& pack = *line.packaging;
        ambiguous_->setVisible(pack.isAmbiguous);
        const QString times = u" \u00d7 "_s;
        pieces_->setText(rowButtonText(format::formatMoney(pack.piecesQuantity) + u' ' + l10n::tr(u"шт", u"dona") +
                                       times + format::formatMoney(pack.piecesUnitPrice)));
        const QString packLabel = pack.packLabel.value_or(l10n::tr(u"уп.", u"o'ram"));
        packs_->setText(rowButtonText(format::formatMoney(pack.packsQuantity) + u' ' + packLabel + times +
                                      format::formatMoney(pack.packsUnitPrice)));
        // setChecked does not emit clicked, so applyPacks is not run again from here.
        pieces_->setChecked(!line.asPacks);
        packs_->setChecked(line.asPacks);
    }
    syncFields();
    refreshAmounts();
}

void KirimLineRow::syncFields() {
    const KirimLine& line = *in_.line;
    // Only where the line says something else than the field: what the user typed is already
    // the line's, and stays as typed.
    if (qty_->text() != line.quantity) rowShow(qty_, line.quantity);
    // Compared without the grouping: "12 500" in the field and "12500" in the line are the same
    // amount, so the field is not rewritten and its cursor stays.
    if (decimalText(sale_->text()) != decimalText(line.salePrice))
        rowShow(sale_, format::groupAmountText(line.salePrice));
    if (decimalText(cost_->text()) != decimalText(line.cost)) rowShow(cost_, format::groupAmountText(line.cost));
    if (name_->text() != line.name) rowShow(name_, line.name);
}

void KirimLineRow::refreshAmounts() {
    const KirimLine& line = *in_.line;
    const std::optional<QString> costHint = kirimSomHint(line.cost, in_.fx);
    costHint_->setText(costHint.value_or(QString()));
    costHint_->setVisible(costHint.has_value());
    // The sale price has a rate of its own, since it may be in another currency than the cost; a
    // closed sale field gives no hint.
    const std::optional<QString> saleHint =
        in_.saleEditable ? kirimSomHint(line.salePrice, in_.saleFx) : std::optional<QString>();
    saleHint_->setText(saleHint.value_or(QString()));
    saleHint_->setVisible(saleHint.has_value());
    const auto showRefusal = [](QLabel* label, const QString& why) {
        label->setText(why);
        label->setVisible(!why.isEmpty());
    };
    showRefusal(qtyError_, kirimFieldRefusal(line.quantity, kirimQuantityShape));
    showRefusal(costError_, kirimFieldRefusal(line.cost, kirimPriceShape(in_.costDecimals)));
    showRefusal(saleError_,
                in_.saleEditable ? kirimFieldRefusal(line.salePrice, kirimPriceShape(in_.saleDecimals)) : QString());
    // The presence of a rate is taken as the sign of a dollar cost: with it the sum is written in
    // USD.
    sum_->setText(format::formatMoney(line.subtotal(), in_.fx ? u"USD" : u""));
    const std::optional<QString> som = kirimSomSum(line, in_.fx);
    som_->setText(som.value_or(QString()));
    som_->setVisible(som.has_value());
}

// Holds only the texts that do not depend on the line; those that do, such as the lock's tooltip
// and the chips, are made in refresh. A change of language therefore needs both.
void KirimLineRow::retranslate() {
    name_->setPlaceholderText(l10n::tr(u"Название товара", u"Mahsulot nomi"));
    const QString bind = l10n::tr(u"Связать с товаром склада", u"Ombordagi mahsulotga bog\u2018lash");
    bindChip_->setText(bind);
    replace_->setText(l10n::tr(u"заменить", u"almashtirish"));
    remove_->setToolTip(l10n::tr(u"Удалить", u"O'chirish"));
}

void KirimLineRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        refresh();
    }
}

void KirimLineRow::changed() {
    refresh();
    // Last: the page redraws, and may give this row new inputs.
    if (in_.onChanged) in_.onChanged();
}

// Passes the typed text through the money formatter and keeps the result both in the field and in
// the line, the formatter's spacing included; syncFields and rowNumber therefore read it through
// decimalText. When the formatter alters the text, the cursor goes to its end.
void KirimLineRow::priceEdited(QLineEdit* field, int decimals, QString KirimLineFields::*target) {
    const QString typed = field->text();
    const QString shown = MoneyInputFormatter{decimals}.formatEditUpdate(QString(), typed);
    // Left alone when nothing changes, so the cursor stays where the user typed.
    if (shown != typed) {
        field->setText(shown);
        field->setCursorPosition(int(shown.size()));
    }
    (*in_.line).*target = shown;
    changed();
}

void KirimLineRow::saleCurrencyChosen(const CurrencyInfo& chosen) {
    KirimLine& line = *in_.line;
    const QString chosenCode = chosen.code.value_or(QString());
    const QString lineCode = line.currencyCode.value_or(QString());
    const bool costCurrency =
        (line.currencyId && chosen.id == *line.currencyId) || chosenCode.compare(lineCode, Qt::CaseInsensitive) == 0;
    // A sale currency equal to the cost currency is stored as none, so it follows the cost
    // currency if that changes later. With a cost currency of id 3, choosing 3 clears both fields
    // and choosing 1 stores 1.
    if (costCurrency) {
        // Sold in its cost currency.
        line.saleCurrencyId.reset();
        line.saleCurrencyCode.reset();
    } else {
        line.saleCurrencyId = chosen.id;
        line.saleCurrencyCode = chosen.code;
    }
    changed();
}

void KirimLineRow::applyPacks(bool packs) {
    KirimLine& line = *in_.line;
    if (!line.packaging) return;
    const ScanPackaging& pack = *line.packaging;
    line.asPacks = packs;
    // Quantity and cost change as a pair. With 24 pieces at 500 or 2 packs at 6000 the line comes
    // to 12000 either way; mixing the two would not.
    line.quantity = numText(packs ? pack.packsQuantity : pack.piecesQuantity);
    line.cost = numText(packs ? pack.packsUnitPrice : pack.piecesUnitPrice);
    // changed puts the new numbers into the fields through syncFields, and tells the page.
    changed();
}

// ---- Name suggestions ----

void KirimLineRow::nameEdited(const QString& text) {
    in_.line->name = text;
    askSuggestions(text);
    changed();
}

void KirimLineRow::askSuggestions(const QString& typed) {
    // Numbers the question. A later key, a lost focus or a hidden field raises the number, and an
    // answer that carries an older one is dropped.
    const quint64 seq = ++askSeq_;
    askTimer_.cancel();
    const QString query = typed.trimmed();
    // Fewer than two letters, a line already linked or inputs without a search function: nothing
    // is asked, and a list still open is closed.
    if (query.size() < 2 || in_.line->product || !in_.search) {
        closeSuggestions();
        return;
    }
    // Typing fast asks once, for the last text; an answer for an older text is never shown.
    askTimer_ = container_.clock().after(suggestionDelayMs, this, [this, seq, query] {
        if (seq != askSeq_ || name_->text().trimmed() != query) return;
        spawn(rowAskOnce(in_.search, query), this, [this, seq, query](QList<KirimProduct> products) {
            // Checked again, as the search took its own time: the user may have typed on or linked
            // the line meanwhile.
            if (seq != askSeq_ || name_->text().trimmed() != query || in_.line->product) return;
            showSuggestions(std::move(products));
        });
    });
}

void KirimLineRow::showSuggestions(QList<KirimProduct> products) {
    // With the focus gone elsewhere the list would open over a field nobody is typing in.
    if (products.isEmpty() || !name_->hasFocus()) {
        closeSuggestions();
        return;
    }
    if (!options_)
        options_ = new KirimProductOptions(name_, [this](const KirimProduct& product) {
            // Closed first, for onProduct can change the line and bring new inputs to this row.
            closeSuggestions();
            if (in_.onProduct) in_.onProduct(product);
        });
    options_->setOptions(std::move(products));
    options_->open();
}

void KirimLineRow::closeSuggestions() {
    if (options_) options_->dismiss();
}

// Null also when the popup exists but is closed, so eventFilter takes the arrow keys only while a
// list is in view.
KirimProductOptions* KirimLineRow::suggestions() const {
    return options_ && options_->isOpen() ? options_.data() : nullptr;
}

bool KirimLineRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == name_) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            KirimProductOptions* open = suggestions();
            if (open && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
                open->moveHighlight(key->key() == Qt::Key_Down ? 1 : -1);
                // True keeps the key from the line edit; the cursor stays where it is.
                return true;
            }
            if (open && key->key() == Qt::Key_Escape) {
                closeSuggestions();
                // Swallowed too, so the same Escape does not go on to whatever encloses the row;
                // with no list open it does pass on.
                return true;
            }
            break;
        }
        case QEvent::FocusOut:
        case QEvent::Hide:
            // An answer under way would otherwise open a list after the field was left. Hide also
            // comes when refresh swaps the field for the product name.
            ++askSeq_;
            askTimer_.cancel();
            closeSuggestions();
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- The rows of a card ----

namespace {

// The rows stacked at their own heights for the width, top to bottom. A box layout keeps its
// heights for one width only, and the scroll area around the rows asks for two (with and without
// its scroll bar) after every change in a row: each key typed into a long receipt measured every
// row twice. This keeps the heights of the last few widths until a row changes.
class KirimRowStack final : public QLayout {
public:
    explicit KirimRowStack(QWidget* parent) : QLayout(parent) {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(0);
    }
    // The layout owns its items but not the widgets in them, which belong to the parent widget.
    // The qualified call avoids virtual dispatch in a destructor.
    ~KirimRowStack() override {
        while (QLayoutItem* item = KirimRowStack::takeAt(0)) delete item;
    }

    void addItem(QLayoutItem* item) override {
        items_.append(item);
        invalidate();
    }
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override {
        if (index < 0 || index >= items_.size()) return nullptr;
        QLayoutItem* item = items_.takeAt(index);
        invalidate();
        return item;
    }
    Qt::Orientations expandingDirections() const override {
        Qt::Orientations out;
        for (QLayoutItem* item : items_)
            if (!item->isEmpty()) out |= item->expandingDirections();
        return out;
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Widths 800 and 785 asked in turn are each measured once and then found here.
        for (const auto& [w, h] : heights_)
            if (w == width) return h;
        int total = 0;
        for (QLayoutItem* item : items_) total += heightOf(item, width);
        if (heights_.size() >= 4) heights_.removeFirst();
        heights_.append({width, total});
        return total;
    }
    int minimumHeightForWidth(int width) const override { return heightForWidth(width); }
    QSize sizeHint() const override { return stacked(&QLayoutItem::sizeHint); }
    QSize minimumSize() const override { return stacked(&QLayoutItem::minimumSize); }
    // Uses heightOf just as heightForWidth does, so the rows fill exactly the height that was
    // promised for this width.
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        int y = rect.top();
        for (QLayoutItem* item : items_) {
            const int h = heightOf(item, rect.width());
            // A hidden row has no height and is passed over, leaving no gap.
            if (h == 0) continue;
            item->setGeometry(QRect(rect.left(), y, rect.width(), h));
            y += h;
        }
    }
    void invalidate() override {
        // Qt calls this when an item's size may have changed, which is the moment the kept heights
        // stop being true; adding and taking an item call it as well.
        heights_.clear();
        QLayout::invalidate();
    }

private:
    // The widest of the items' sizes, and their heights one under the other.
    QSize stacked(QSize (QLayoutItem::*size)() const) const {
        QSize out(0, 0);
        for (QLayoutItem* item : items_)
            if (!item->isEmpty()) {
                const QSize one = (item->*size)();
                out = {std::max(out.width(), one.width()), out.height() + one.height()};
            }
        return out;
    }
    static int heightOf(QLayoutItem* item, int width) {
        if (item->isEmpty()) return 0;
        const int h = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
        // Held to the item's own limits; the minimum must not exceed the maximum, which std::clamp
        // requires.
        return std::clamp(h, item->minimumSize().height(), item->maximumSize().height());
    }

    QList<QLayoutItem*> items_;
    mutable QList<std::pair<int, int>> heights_;  // width, height; the newest last
};

}  // namespace

KirimLineRowList::KirimLineRowList(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"kirimLineRows"_s);
    column_ = new KirimRowStack(this);
}

// Line keys must be unique, as rows are found by them. A row whose key stays is updated in place,
// keeping its focus, its cursor and a search under way; only new keys create rows.
void KirimLineRowList::setRows(QList<KirimLineRowInputs> rows) {
    QHash<QString, KirimLineRow*> kept;
    QList<KirimLineRow*> order;
    for (KirimLineRowInputs& inputs : rows) {
        const QString key = inputs.line->lineKey;
        // take removes the row from byKey_, so what is left after the loop are the rows to drop:
        // going from a, b, c to a, c, that is b.
        KirimLineRow* row = byKey_.take(key);
        if (row)
            row->update(std::move(inputs));
        else
            row = new KirimLineRow(container_, std::move(inputs), this);
        kept.insert(key, row);
        order << row;
    }
    // A row may be going from inside its own remove button's click: it goes once that is over.
    for (KirimLineRow* gone : std::as_const(byKey_)) {
        // Hidden at once, since deleteLater waits for the event loop and the row would be seen
        // until then.
        gone->hide();
        gone->deleteLater();
    }
    byKey_ = kept;
    // Laid out again only when the rows or their order changed: a new layout of a long receipt
    // measures every row again, and a key typed into one line changes neither.
    if (order == order_) return;
    order_ = order;
    // In the lines' order, a thin rule between two rows.
    while (column_->count() > 0) delete column_->takeAt(0);
    while (dividers_.size() > std::max<qsizetype>(0, order.size() - 1)) delete dividers_.takeLast();
    // One rule fewer than rows: three rows need two.
    while (dividers_.size() < order.size() - 1) {
        auto* divider = new QFrame(this);
        divider->setProperty("role", u"divider"_s);
        dividers_ << divider;
    }
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (i > 0) column_->addWidget(dividers_.at(i - 1));
        column_->addWidget(order.at(i));
        order.at(i)->show();
    }
}

// Read from the layout, so they come in the order shown; the rules between them fail the cast and
// are left out.
QList<KirimLineRow*> KirimLineRowList::rows() const {
    QList<KirimLineRow*> out;
    for (int i = 0; i < column_->count(); ++i)
        if (auto* row = qobject_cast<KirimLineRow*>(column_->itemAt(i)->widget())) out << row;
    return out;
}

KirimLineRow* KirimLineRowList::rowFor(const QString& lineKey) const { return byKey_.value(lineKey); }

// ---- The head over the rows ----

KirimLineHeader::KirimLineHeader(QWidget* parent) : QWidget(parent) {
    setObjectName(u"kirimLineHeader"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    QList<QWidget*> cells;
    for (int i = 0; i < KirimLineRow::columnFlex().size(); ++i) {
        QLabel* label = wrappedTextLabel(u"columnHead"_s, this);
        // Column 7 is the sum, right-aligned like the amounts below it.
        label->setAlignment(i == 7 ? Qt::AlignRight | Qt::AlignBottom : Qt::AlignLeft | Qt::AlignBottom);
        labels_ << label;
        cells << label;
    }
    KirimLineRow::addColumns(row, cells);
    retranslate();
}

void KirimLineHeader::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void KirimLineHeader::retranslate() {
    // In the order of the columns and as many as they are, since at(i) is asked for each label.
    // The last stands over the remove button.
    const QStringList texts{
        l10n::tr(u"Товар", u"Mahsulot"),   l10n::tr(u"Кол-во", u"Miqdor"),  l10n::tr(u"Ед.", u"Birlik"),
        l10n::tr(u"Себест.", u"Tan narx"), l10n::tr(u"Валюта", u"Valyuta"), l10n::tr(u"Цена продажи", u"Sotuv narxi"),
        l10n::tr(u"Валюта", u"Valyuta"),   l10n::tr(u"Сумма", u"Summa"),    QString()};
    for (qsizetype i = 0; i < labels_.size(); ++i) labels_[i]->setText(texts.at(i));
}

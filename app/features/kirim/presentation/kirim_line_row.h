#pragma once
// One line of the goods-receipt form's lines card, and its companions: the name suggestions, the
// unit select and the currency select. The row edits its KirimLine in place and calls back; the
// page owns the receipt as a whole (totals, currencies, the rate) and hands the row its inputs
// again on every redraw. The cells follow the card's column head: name 5, quantity 2, unit 2,
// cost 3, cost currency 3, sale price 3, sale currency 3, sum 2, remove 1 (flex weights).
#include "core/currency/currency_models.h"
#include "core/state/subscription.h"
#include "core/time/clock.h"
#include "core/units/shop_unit.h"
#include "features/kirim/data/kirim_line.h"
#include "shared/widgets/suggestion_popup.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ElidedLabel;
class IconWidget;
class ProviderContainer;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QLayout;
class QVBoxLayout;

// What the page gives a row, anew on every redraw.
struct KirimLineRowInputs {
    // The line's place from 0; shown from 1.
    int index = 0;
    // Edited in place; shared, so that a row never outlives the line it writes to.
    std::shared_ptr<KirimLine> line;
    // A waybill of a shop of the same service: products, quantities and costs stay as sent.
    bool locked = false;
    bool costEditable = true;
    bool saleEditable = true;
    // The dollar rates of the cost and of the sale price; none where no conversion applies.
    std::optional<double> fx;
    std::optional<double> saleFx;
    bool saleCurrencyAllowed = false;
    // Fraction digits the price fields take: 0 for so'm, else 2.
    int costDecimals = 2;
    int saleDecimals = 2;
    // The products suggested for a typed name (the page asks for 8; an empty list on failure).
    std::function<QCoro::Task<QList<KirimProduct>>(QString)> search;
    // After every edit that changes amounts.
    std::function<void()> onChanged;
    // Opens the product search for this line.
    std::function<void()> onBind;
    // A product picked from the suggestions.
    std::function<void(const KirimProduct&)> onProduct;
    // None: the row has no remove button.
    std::function<void()> onRemove;
};

// "≈ 31 625 so‘m" for a dollar price of 2.5 at 12 650: the price at the rate to the cent, then
// to the sum; none unless the rate is given and the price is above 0. Exact decimals throughout.
std::optional<QString> kirimSomHint(const QString& price, std::optional<double> fx);
// "94 875 so‘m" under a dollar line's sum: quantity × (price at the rate to the cent) × (1 −
// discount / 100); none unless the rate is given and the line's sum is above 0.
std::optional<QString> kirimSomSum(const KirimLine& line, std::optional<double> fx);

// The products suggested under a line's name field, each as its display name over its code,
// stock and price.
class KirimProductOptions : public SuggestionPopup {
    Q_OBJECT
public:
    static constexpr int maxWidth = 420;
    static constexpr int maxHeight = 320;
    using SelectedFn = std::function<void(const KirimProduct&)>;

    KirimProductOptions(QWidget* field, SelectedFn onSelected);

    void setOptions(QList<KirimProduct> options);
    const QList<KirimProduct>& options() const { return options_; }

    // Its code, "Qoldiq: <stock> <unit>" and its price in its currency, each where it has one,
    // joined by " · ".
    static QString subtitleOf(const KirimProduct& product);

private:
    SelectedFn onSelected_;
    QList<KirimProduct> options_;
};

// A small select for a table cell: the shown entry cut with an ellipsis where the cell is narrow,
// a hint in its place when it shows none, and an 18 px arrow.
class KirimCellSelect : public QComboBox {
    Q_OBJECT
public:
    explicit KirimCellSelect(QWidget* parent = nullptr);

    // Shown while no entry is.
    void setHint(const QString& hint);
    const QString& hint() const { return hint_; }

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString hint_;
};

// The shop's units; a line that came with only a unit name is bound once to the unit of that
// name, right after the frame that first shows it.
class KirimUnitSelect : public KirimCellSelect {
    Q_OBJECT
public:
    using ChangeFn = std::function<void(const ShopUnit&)>;

    KirimUnitSelect(ProviderContainer& container, std::optional<qint64> unitId, std::optional<QString> label,
                    ChangeFn onChanged, QWidget* parent = nullptr);
    ~KirimUnitSelect() override;

    void setValue(std::optional<qint64> unitId, std::optional<QString> label);
    const QList<ShopUnit>& units() const { return units_; }
    // The unit shown; none when no loaded unit has the id.
    std::optional<qint64> shownUnitId() const;

private:
    void rebuild();

    ProviderContainer& container_;
    std::optional<qint64> unitId_;
    std::optional<QString> label_;
    ChangeFn onChanged_;
    QList<ShopUnit> units_;
    bool bindDone_ = false;
    Subscriptions subscriptions_;
};

// The shop's currencies, each by its code. It shows the id given, else the currency of the code
// given, else the goods receipt's default currency; when not enabled it shows its value and does
// not open.
class KirimCurrencySelect : public KirimCellSelect {
    Q_OBJECT
public:
    using ChangeFn = std::function<void(const CurrencyInfo&)>;

    KirimCurrencySelect(ProviderContainer& container, std::optional<qint64> currencyId, std::optional<QString> code,
                        bool enabled, ChangeFn onChanged, QWidget* parent = nullptr);
    ~KirimCurrencySelect() override;

    void setValue(std::optional<qint64> currencyId, std::optional<QString> code, bool enabled);
    const QList<CurrencyInfo>& currencies() const { return currencies_; }
    // The currency shown; none when no loaded currency has the id chosen.
    std::optional<qint64> shownCurrencyId() const;

private:
    void rebuild();

    ProviderContainer& container_;
    std::optional<qint64> currencyId_;
    std::optional<QString> code_;
    ChangeFn onChanged_;
    QList<CurrencyInfo> currencies_;
    Subscriptions subscriptions_;
};

class KirimLineRow : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 suggestionDelayMs = 250;
    static constexpr int cellGap = 6;
    // The flex weights of the cells, left to right, and the least width of each: a cell takes its
    // share of the row, but never less than its content needs. A head over the rows lays its
    // labels out with addColumns, so that they stand over their cells at every width.
    static QList<int> columnFlex();
    static QList<int> columnMinimumWidths();
    static int minimumRowWidth();
    static void addColumns(QHBoxLayout* row, const QList<QWidget*>& cells);

    KirimLineRow(ProviderContainer& container, KirimLineRowInputs inputs, QWidget* parent = nullptr);
    ~KirimLineRow() override;

    // The page's inputs of this redraw. The fields take the line's texts where the line changed
    // under them (a scan's increment, a bound product, a pack choice) and keep what the user
    // typed, which the line already holds.
    void update(KirimLineRowInputs inputs);
    using QWidget::update;

    const KirimLineRowInputs& inputs() const { return in_; }
    // The key the page keeps this row under.
    const QString& lineKey() const { return lineKey_; }

    // Pieces (false) or packs (true) of a scanned line's packaging, written into the line and
    // both fields.
    void applyPacks(bool packs);

    QLabel* numberLabel() const { return number_; }
    QLineEdit* nameField() const { return name_; }
    ElidedLabel* productLabel() const { return productName_; }
    QAbstractButton* bindChip() const { return bindChip_; }
    QAbstractButton* replaceLink() const { return replace_; }
    ElidedLabel* codeLabel() const { return code_; }
    IconWidget* lockIcon() const { return lock_; }
    QLineEdit* quantityField() const { return qty_; }
    // Why the field's text is refused, under it; hidden while it holds a number or nothing.
    QLabel* quantityError() const { return qtyError_; }
    QLabel* costError() const { return costError_; }
    QLabel* saleError() const { return saleError_; }
    KirimUnitSelect* unitSelect() const { return unitSelect_; }
    QLabel* unitLabel() const { return unitText_; }
    QLineEdit* costField() const { return cost_; }
    QLabel* costHint() const { return costHint_; }
    KirimCurrencySelect* currencySelect() const { return currency_; }
    QLineEdit* saleField() const { return sale_; }
    QLabel* saleHint() const { return saleHint_; }
    KirimCurrencySelect* saleCurrencySelect() const { return saleCurrency_; }
    QLabel* sumLabel() const { return sum_; }
    QLabel* somLabel() const { return som_; }
    QToolButton* removeButton() const { return remove_; }
    QWidget* packagingRow() const { return packaging_; }
    IconWidget* ambiguousIcon() const { return ambiguous_; }
    QPushButton* piecesButton() const { return pieces_; }
    QPushButton* packsButton() const { return packs_; }
    // The suggestions under the name field; none while they are closed.
    KirimProductOptions* suggestions() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void refresh();
    void refreshAmounts();
    void syncFields();
    void retranslate();
    void nameEdited(const QString& text);
    void askSuggestions(const QString& typed);
    void showSuggestions(QList<KirimProduct> products);
    void closeSuggestions();
    void priceEdited(QLineEdit* field, int decimals, QString KirimLineFields::*target);
    void saleCurrencyChosen(const CurrencyInfo& currency);
    void changed();

    ProviderContainer& container_;
    KirimLineRowInputs in_;
    QString lineKey_;
    quint64 askSeq_ = 0;
    Timer askTimer_;

    QLabel* number_ = nullptr;
    QStackedWidget* nameStack_ = nullptr;
    QLineEdit* name_ = nullptr;
    ElidedLabel* productName_ = nullptr;
    QAbstractButton* bindChip_ = nullptr;
    QAbstractButton* replace_ = nullptr;
    ElidedLabel* code_ = nullptr;
    IconWidget* lock_ = nullptr;
    QLineEdit* qty_ = nullptr;
    QLabel* qtyError_ = nullptr;
    QLabel* costError_ = nullptr;
    QLabel* saleError_ = nullptr;
    QStackedWidget* unitStack_ = nullptr;
    KirimUnitSelect* unitSelect_ = nullptr;
    QLabel* unitText_ = nullptr;
    QLineEdit* cost_ = nullptr;
    QLabel* costHint_ = nullptr;
    KirimCurrencySelect* currency_ = nullptr;
    QLineEdit* sale_ = nullptr;
    QLabel* saleHint_ = nullptr;
    KirimCurrencySelect* saleCurrency_ = nullptr;
    QLabel* sum_ = nullptr;
    QLabel* som_ = nullptr;
    QToolButton* remove_ = nullptr;
    QWidget* packaging_ = nullptr;
    IconWidget* ambiguous_ = nullptr;
    QPushButton* pieces_ = nullptr;
    QPushButton* packs_ = nullptr;
    QPointer<KirimProductOptions> options_;
};

// The head of the lines card: a label over each cell of the rows, laid out as they are.
class KirimLineHeader : public QWidget {
    Q_OBJECT
public:
    explicit KirimLineHeader(QWidget* parent = nullptr);
    QLabel* label(int column) const { return labels_.at(column); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QList<QLabel*> labels_;
};

// The rows of a lines card, one per line key, divided by thin rules: rows of lines still there
// keep their fields (and what is typed in them) when lines above them go or come.
class KirimLineRowList : public QWidget {
    Q_OBJECT
public:
    explicit KirimLineRowList(ProviderContainer& container, QWidget* parent = nullptr);

    // A row per entry, in this order: kept for a line key seen before, made for a new one; rows
    // of keys no longer given go.
    void setRows(QList<KirimLineRowInputs> rows);
    QList<KirimLineRow*> rows() const;
    KirimLineRow* rowFor(const QString& lineKey) const;

private:
    ProviderContainer& container_;
    QLayout* column_ = nullptr;
    QHash<QString, KirimLineRow*> byKey_;
    QList<KirimLineRow*> order_;  // as laid out
    QList<QWidget*> dividers_;
};

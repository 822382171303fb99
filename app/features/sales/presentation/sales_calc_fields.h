#pragma once
// The sales calculator's input pieces: the filter of every expression field, and the product
// name field with its suggestion list, used by each sheet line and by the new line.
#include "features/sales/data/sales_calc_models.h"
#include "shared/widgets/restyle_later.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QValidator>
#include <QtWidgets/QLineEdit>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class SuggestionPopup;

namespace sales {

// Keeps only [0-9+\-*/.,×÷ ]: any other character typed or pasted is dropped, the rest stays.
class ExprFormatter : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
    static QString filtered(QStringView text);
};
// The one filter every expression field shares.
ExprFormatter* exprFormatter();

// A line edit with the expression filter. A key that types nothing the filter keeps is
// ignored outright, so a letter typed over a selection leaves the selected text in place.
class ExpressionField : public QLineEdit {
    Q_OBJECT
public:
    explicit ExpressionField(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// What an offered product shows besides its name: "<last expression> = <last result>" only
// with a last expression, and its price only when it has one (both without a currency).
std::optional<QString> productOptionSubtitle(const ShopProduct& product);
std::optional<QString> productOptionTrailing(const ShopProduct& product);

// A name field offering products as it is typed. Picking one (a click, or Enter on the one
// highlighted with the arrow keys) puts its name into the field and emits productSelected;
// Enter then emits submitted. Only the answer to the latest text is shown; a blank text asks
// nothing and shows nothing.
class ProductNameField : public QLineEdit {
    Q_OBJECT
public:
    using Suggestions = std::function<QCoro::Task<QList<ShopProduct>>(QString)>;

    explicit ProductNameField(QWidget* parent = nullptr);
    ~ProductNameField() override;

    void setSuggestions(Suggestions suggestions);
    // A link icon at the end while the line is tied to a product.
    void setLinked(bool linked);
    bool isLinked() const { return linked_; }

    // For tests and the page: the list shown under the field, none while closed.
    bool suggestionsOpen() const;
    QList<ShopProduct> shownSuggestions() const;
    int highlighted() const;
    // The list itself (a child of the window, raised over it), none while closed.
    QWidget* suggestionList() const;

signals:
    void productSelected(const sales::ShopProduct& product);
    // Every edit made by the user (not a text set by the program).
    void edited(const QString& text);
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ask(QString text);
    void showOptions(QList<ShopProduct> options);
    void closeOptions();
    void pick(int row);
    void updateLinkIcon();

    Suggestions suggestions_;
    bool linked_ = false;
    quint64 askSeq_ = 0;
    QList<ShopProduct> options_;
    QPointer<SuggestionPopup> popup_;
    QAction* linkAction_ = nullptr;
    // A new icon replaces the line edit's button for the old one: not while a theme switch runs.
    RestyleLater linkIconLater_{this, [this] { updateLinkIcon(); }};
};

}  // namespace sales

#pragma once
// The active sheet's lines as a table: number, name (when shown), expression, result and a
// delete button. Rows are keyed by the line id: new lines from the state update the rows in
// place, and the field being typed in keeps its text. Editing changes nothing here; every edit
// goes out as a signal for the page to hand to the state machine.
#include "features/sales/data/sales_calc_models.h"
#include "features/sales/presentation/sales_calc_fields.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtWidgets/QTableView>

#include <array>
#include <optional>

namespace sales {

class SalesCalcLineModel;
class SalesCalcRowDelegate;

class SalesCalcLineTable : public QTableView {
    Q_OBJECT
public:
    explicit SalesCalcLineTable(QWidget* parent = nullptr);
    ~SalesCalcLineTable() override;

    // The widths of the number, name, expression, result and delete columns for a width; the
    // name and expression columns end in their gap of 8, and the name has none without labels.
    // The page lays its header row out by the same numbers.
    static std::array<int, 5> columnWidths(int width, bool showLabels);

    void setSuggestions(ProductNameField::Suggestions suggestions);
    // codes: currency id to code; defaultCode stands in for a line whose currency has none.
    void setLines(const QList<SalesCalcItem>& items, bool showLabels, const QHash<qint64, QString>& codes,
                  const std::optional<QString>& defaultCode);
    bool showsLabels() const { return showLabels_; }

    SalesCalcLineModel* lineModel() const { return model_; }
    SalesCalcRowDelegate* rowDelegate() const { return delegate_; }
    // Opens the row's expression (or name) field and focuses it; false for an unknown or
    // read-only line, and for the name while the name column is off.
    bool focusExpression(qint64 itemId);
    bool focusName(qint64 itemId);
    // The open field of a line (SalesCalcLineModel::NameColumn or ExpressionColumn), none while
    // closed.
    QWidget* openField(qint64 itemId, int column) const;
    // The height of every row, so that the page can size the table to its lines.
    int contentHeight() const;

signals:
    void labelEdited(qint64 itemId, const QString& label);
    void productPicked(qint64 itemId, const sales::ShopProduct& product);
    void expressionEdited(qint64 itemId, const QString& expression);
    void deleteRequested(qint64 itemId);
    void contentHeightChanged();

protected:
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Tab and Backtab go from field to field; past the last one they leave the table.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    bool focusField(qint64 itemId, int column);
    void layoutColumns();
    void noteContentHeight();

    SalesCalcLineModel* model_ = nullptr;
    SalesCalcRowDelegate* delegate_ = nullptr;
    bool showLabels_ = true;
    int lastContentHeight_ = 0;
};

}  // namespace sales

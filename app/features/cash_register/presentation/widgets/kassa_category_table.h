#pragma once
// The statistics' table of categories: the kind's title, amount and share columns, a row per
// category (model/view) or "no data". It keeps no state beyond what it shows.
#include "features/cash_register/data/kassa_models.h"
#include "shared/widgets/card_frame.h"

class KassaCategoryListModel;
class KassaCategoryRowDelegate;
class QLabel;
class QListView;
class QStackedWidget;
class TableHeaderRow;

class KassaCategoryTable : public CardFrame {
    Q_OBJECT
public:
    explicit KassaCategoryTable(QWidget* parent = nullptr);

    // editable: the user may edit the kind's categories.
    void setRows(const QList<KassaCategoryShare>& rows, const QString& currency, bool incomes, bool editable);

    bool showsRows() const;
    QListView* list() const { return list_; }
    KassaCategoryListModel* model() const { return model_; }
    KassaCategoryRowDelegate* delegate() const { return delegate_; }
    TableHeaderRow* header() const { return header_; }
    QLabel* emptyLabel() const { return empty_; }

signals:
    void opened(const KassaCategoryShare& share);
    void editRequested(const KassaCategoryShare& share);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    bool incomes_ = false;
    TableHeaderRow* header_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QLabel* empty_ = nullptr;
    QListView* list_ = nullptr;
    KassaCategoryListModel* model_ = nullptr;
    KassaCategoryRowDelegate* delegate_ = nullptr;
};

#pragma once
// The sales calculator: a seller works out a sale line by line on a sheet, as on a desk
// calculator, and sells the sheet through the point of sale's checkout. The page gates access
// and keeps one state machine per shop; the view under it shows the machine's state, hands every
// edit to it and runs the sale.
#include "core/network/api_result.h"
#include "core/state/subscription.h"
#include "features/sales/data/sales_calc_models.h"
#include "features/sales/sales_calc_cubit.h"
#include "features/sales/sales_calc_prefs.h"
#include "features/sales/sales_routes.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppButton;
class NoAccessView;
class ProgressLine;
class ProviderContainer;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace sales {

class ProductNameField;
class SalesCalcLineTable;

// The message for a failed save of the sheet.
QString salesCalcFailureText(const std::optional<ApiFailure>& failure);
// Which sale the active sheet is known for: the local mark or the service's, the larger debt id
// winning and the local one on a tie.
std::optional<SalesCalcSoldMark> salesCalcActiveSoldMark(const SalesCalcState& state, const SalesCalcSoldMarks& local);
// What a picked product puts into the new line: its last expression (price first when its price
// tells the factors apart), else its price and "*".
QString salesCalcProductExpression(const ShopProduct& product);
// The lines a sale takes: those whose expression is not blank.
QList<SalesCalcItem> salesCalcSellableLines(const QList<SalesCalcItem>& items);

// The calculator over one state machine.
class SalesCalcView : public QWidget {
    Q_OBJECT
public:
    SalesCalcView(ProviderContainer& container, std::shared_ptr<SalesCalcCubit> cubit, const SalesCalcRouteArgs& args,
                  QWidget* parent = nullptr);
    ~SalesCalcView() override;

    SalesCalcCubit* cubit() const { return cubit_.get(); }
    const SalesCalcSoldMarks& soldMarks() const { return soldMarks_; }
    bool isSaving() const { return saving_; }
    std::optional<qint64> clientId() const { return clientId_; }

    // The sale of the active sheet; nothing while one runs or without a line to sell.
    void saveAsDebt();
    void focusNewLine();
    void submitNewLine();
    void pickNewProduct(const ShopProduct& product);

    // The parts, for tests and the benchmark.
    QToolButton* backButton() const { return back_; }
    AppButton* clientChip() const { return clientChip_; }
    QToolButton* clientClear() const { return clientClear_; }
    QToolButton* syncButton() const { return sync_; }
    QToolButton* settingsButton() const { return settings_; }
    // The settings menu while it is open (built on each opening).
    QMenu* settingsMenu() const { return settingsMenu_; }
    AppButton* newSheetButton() const { return newSheet_; }
    QList<AppButton*> sheetChips() const { return chips_; }
    QToolButton* sheetMenuButton() const { return more_; }
    QMenu* sheetMenu() const { return sheetMenu_; }
    QWidget* tableHeader() const { return header_; }
    QLabel* nameHeader() const { return headName_; }
    ProgressLine* progress() const { return progress_; }
    SalesCalcLineTable* lineTable() const { return table_; }
    QScrollArea* lineScroll() const { return scroll_; }
    QWidget* newLineRow() const { return newRow_; }
    ProductNameField* newName() const { return newName_; }
    QLineEdit* newExpression() const { return newExpr_; }
    QLabel* newResult() const { return newResult_; }
    QToolButton* enterButton() const { return enter_; }
    AppButton* soldChip() const { return soldChip_; }
    QStringList totalLines() const;
    AppButton* sellButton() const { return sell_; }
    QLabel* shortcutHint() const { return hint_; }
    void openSheetMenu(qint64 listId, const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildSheetBar();
    QWidget* buildTable();
    QWidget* buildFooter();
    void retranslate();
    void onState(const SalesCalcState& previous);
    void render();
    void renderChips(const SalesCalcState& state);
    void renderTotals(const SalesCalcState& state);
    void renderLines(const SalesCalcState& state);
    void renderClient();
    void placeColumns();
    void revealNewLine();
    void updateNewResult();
    void openSettings();
    void chooseSetting(const QString& value);
    void pickClient();
    QCoro::Task<> pickClientFlow();
    QCoro::Task<> sellFlow();
    QCoro::Task<> renameFlow(qint64 listId);
    QCoro::Task<> deleteFlow(qint64 listId);
    QCoro::Task<> createAndFocus();
    void setSaving(bool saving);

    ProviderContainer& container_;
    std::shared_ptr<SalesCalcCubit> cubit_;
    Subscriptions subs_;
    std::optional<qint64> clientId_;
    std::optional<QString> clientName_;
    std::optional<QString> clientPhone_;
    bool saving_ = false;
    SalesCalcSoldMarks soldMarks_;
    std::optional<qint64> newProductId_;
    QMap<qint64, QString> codes_;  // currency id to code
    qint64 defaultCurrencyId_ = 0;
    bool focusedOnce_ = false;
    // What the chips and the table were last built from: a keystroke in a line rebuilds neither.
    QList<SalesCalcList> chipLists_;
    std::optional<qint64> chipActive_;
    SalesCalcSoldMarks chipMarks_;
    bool chipsBuilt_ = false;

    QToolButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    AppButton* clientChip_ = nullptr;
    QToolButton* clientClear_ = nullptr;
    QToolButton* sync_ = nullptr;
    QToolButton* settings_ = nullptr;
    QPointer<QMenu> settingsMenu_;
    AppButton* newSheet_ = nullptr;
    QScrollArea* chipScroll_ = nullptr;
    QHBoxLayout* chipRow_ = nullptr;
    QList<AppButton*> chips_;
    QToolButton* more_ = nullptr;
    QPointer<QMenu> sheetMenu_;
    QWidget* header_ = nullptr;
    QLabel* headNumber_ = nullptr;
    QLabel* headName_ = nullptr;
    QLabel* headExpr_ = nullptr;
    QLabel* headResult_ = nullptr;
    ProgressLine* progress_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    SalesCalcLineTable* table_ = nullptr;
    QWidget* newRow_ = nullptr;
    ProductNameField* newName_ = nullptr;
    QWidget* plus_ = nullptr;
    QLineEdit* newExpr_ = nullptr;
    QLabel* newResult_ = nullptr;
    QToolButton* enter_ = nullptr;
    AppButton* soldChip_ = nullptr;
    QLabel* totalLabel_ = nullptr;
    QVBoxLayout* totalsColumn_ = nullptr;
    QList<QLabel*> totals_;
    AppButton* sell_ = nullptr;
    QLabel* hint_ = nullptr;
};

// The page of "/sales/calculator": the lock for a user without the right, nothing without a
// shop, else the calculator of the selected shop.
class SalesCalcPage : public QWidget {
    Q_OBJECT
public:
    SalesCalcPage(ProviderContainer& container, SalesCalcRouteArgs args, QWidget* parent = nullptr);
    ~SalesCalcPage() override;

    const SalesCalcRouteArgs& args() const { return args_; }
    // Null while the lock or the empty page shows.
    SalesCalcView* view() const { return view_; }
    SalesCalcCubit* cubit() const { return cubit_.get(); }
    // Null until access is first refused.
    NoAccessView* lockView() const { return lock_; }
    QStackedWidget* content() const { return stack_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void dropCubit();

    ProviderContainer& container_;
    SalesCalcRouteArgs args_;
    Subscriptions subs_;
    std::shared_ptr<SalesCalcCubit> cubit_;
    QStackedWidget* stack_ = nullptr;
    QWidget* empty_ = nullptr;
    NoAccessView* lock_ = nullptr;
    SalesCalcView* view_ = nullptr;
};

}  // namespace sales

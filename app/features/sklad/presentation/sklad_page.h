#pragma once
// The shop's warehouse: one page of products as a table with stock and prices, search, stock
// and folder filters, sort, paging, selection with folder assignment, product creation, the
// keyboard (arrows, Enter, F2, Esc), the USB scanner and the goods-receipt cart mode.
#include "core/state/subscription.h"
#include "core/time/clock.h"
#include "features/sklad/data/sklad_models.h"
#include "features/sklad/presentation/product_table_model.h"
#include "features/sklad/sklad_controller.h"
#include "shared/widgets/no_access_view.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <array>

class AppButton;
class BarcodeScannerListener;
class ErrorView;
class IconWidget;
class KirimCartPanel;
class LongPress;
class ProductFolderBar;
class ProductRowDelegate;
class ProductsExportButton;
class ProductTableModel;
class ProviderContainer;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QStackedWidget;
class QTableView;
class QToolButton;
class Spinner;

class SkladPage : public QWidget {
    Q_OBJECT
public:
    explicit SkladPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~SkladPage() override;

    // What tests and the demo look at.
    QLineEdit* searchField() const { return search_; }
    QTableView* table() const { return view_; }
    ProductTableModel* model() const { return model_; }
    KirimCartPanel* cartPanel() const { return cartPanel_; }
    ProductFolderBar* folderBar() const { return folderBar_; }
    AppButton* createButton() const { return create_; }
    AppButton* kirimButton() const { return kirimToggle_; }
    ProductsExportButton* exportButton() const { return export_; }
    QLabel* countLabel() const { return count_; }
    QLabel* hintLine() const { return hint_; }
    QLabel* sellerNote() const { return sellerNote_; }
    QWidget* selectionBar() const { return selectionBar_; }
    QLabel* pageText() const { return pageOf_; }
    bool inCartMode() const { return cartMode_; }
    const QList<SkladKirimItem>& cart() const { return cart_; }
    QList<qint64> selectedIds() const;
    int highlight() const { return highlight_; }
    // The shown rows, in the shown order.
    QList<SkladProduct> visibleItems() const;
    // Below this height the page folds what sits above the table, so that it keeps eight rows:
    // lower bars and rows, the stock, sort and price filters behind one button, the pager
    // beside the folders and no shortcut line.
    static constexpr int compactBelowHeight = 740;
    bool isCompact() const { return compact_; }
    // Below this height (the smallest window) it folds further: the phone-drafts banner becomes
    // a pill at the end of the filters' line, and the rows and head are lower still.
    static constexpr int tightBelowHeight = 600;
    bool isTight() const { return tight_; }
    AppButton* filtersButton() const { return moreFilters_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildHeader(QWidget* into);
    QWidget* buildBody();
    void retranslate();
    void refresh();
    void showProducts();
    void applyColumns();
    void layoutColumns();
    bool onKey(QKeyEvent* key);
    void moveHighlight(int delta);
    void setHighlight(int row);
    void setKirimQty(const SkladProduct& product, double quantity);
    double cartQuantity(qint64 productId) const;
    void cartChanged();
    void toggle(const SkladProduct& product);
    void selectionChanged();
    void openProduct(const SkladProduct& product);
    void rowClicked(const QModelIndex& index);
    void searchEdited(const QString& text);
    void clearSearch();
    QCoro::Task<> toggleKirimMode();
    QCoro::Task<> submitKirim();
    QCoro::Task<> onScan(QString code);
    QCoro::Task<> assignSelected();
    QCoro::Task<> openCreate(std::optional<QString> code);
    bool canKirim() const;
    void focusSearchOnce();
    Clock& clock() const;
    void setCompact(bool compact);
    void setTight(bool tight);
    void fillFiltersMenu();

    ProviderContainer& container_;
    Subscriptions subs_;
    Capabilities caps_;
    bool capsLoading_ = true;
    bool wholesaleOn_ = true;
    QList<SkladProduct> selection_;
    bool assigning_ = false;
    bool cartMode_ = false;
    QList<SkladKirimItem> cart_;
    int highlight_ = 0;
    Timer searchTimer_;
    bool focusedOnce_ = false;
    bool compact_ = false;
    bool tight_ = false;
    QWidget* filterSet_ = nullptr;  // the stock chips, the sort and the price chips
    AppButton* moreFilters_ = nullptr;
    QMenu* filtersMenu_ = nullptr;
    QWidget* folderRow_ = nullptr;
    QWidget* pagerDivider_ = nullptr;
    QWidget* bannerBuilt_ = nullptr;

    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
    IconWidget* scannerIcon_ = nullptr;
    AppButton* catalogImport_ = nullptr;
    AppButton* kirimToggle_ = nullptr;
    AppButton* create_ = nullptr;
    QWidget* banner_ = nullptr;
    QStackedWidget* content_ = nullptr;
    NoAccessView* noPermission_ = nullptr;
    QLineEdit* search_ = nullptr;
    AppButton* inStock_ = nullptr;
    AppButton* outOfStock_ = nullptr;
    QComboBox* sort_ = nullptr;
    AppButton* retailChip_ = nullptr;
    AppButton* wholesaleChip_ = nullptr;
    QWidget* tierChips_ = nullptr;  // the two chips above, kept on one line
    QToolButton* refresh_ = nullptr;
    ProductsExportButton* export_ = nullptr;
    AppButton* clearFilters_ = nullptr;
    ProductFolderBar* folderBar_ = nullptr;
    QWidget* selectionBar_ = nullptr;
    QLabel* selectionCount_ = nullptr;
    AppButton* assign_ = nullptr;
    Spinner* assignSpinner_ = nullptr;
    QProgressBar* reloadBar_ = nullptr;
    QStackedWidget* tableBody_ = nullptr;
    QTableView* view_ = nullptr;
    // The columns the mode and the chips ask for; layoutColumns() may hide some where narrow.
    std::array<bool, ProductTableModel::ColumnCount> wantedColumns_{};
    ProductTableModel* model_ = nullptr;
    ProductRowDelegate* delegate_ = nullptr;
    LongPress* rowHold_ = nullptr;
    ErrorView* error_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyHint_ = nullptr;
    QWidget* pager_ = nullptr;
    QToolButton* first_ = nullptr;
    QToolButton* previous_ = nullptr;
    QLabel* pageOf_ = nullptr;
    QToolButton* next_ = nullptr;
    QToolButton* last_ = nullptr;
    QLabel* sellerNote_ = nullptr;
    KirimCartPanel* cartPanel_ = nullptr;
    QLabel* hint_ = nullptr;
    BarcodeScannerListener* scanner_ = nullptr;
};

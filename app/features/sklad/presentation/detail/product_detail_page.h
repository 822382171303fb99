#pragma once
// The card of one warehouse product: picture and barcode, name, description, stock and prices
// with the markup over cost, and every per-product action (edit, stock movements, write-off,
// folders, price history, units, visibility, delete). Read-only mode leaves out whatever
// changes the product or shows cost data.
#include "core/network/api_result.h"
#include "core/state/subscription.h"
#include "features/sklad/data/sklad_models.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class ErrorView;
class ProductImagePanel;
class ProductVisibilityCard;
class ProviderContainer;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SkladLinkCard;
class Spinner;

class ProductDetailPage : public QWidget {
    Q_OBJECT
public:
    ProductDetailPage(ProviderContainer& container, qint64 productId, std::optional<SkladProduct> initial,
                      bool readOnly, QWidget* parent = nullptr);
    ~ProductDetailPage() override;

    const std::optional<SkladProduct>& product() const { return product_; }
    bool isTwoColumn() const { return twoColumn_; }
    // The scroll area column 0 (left) or 1 (right) sits in: one for both below 820 px.
    QScrollArea* columnScroll(int column) const;
    // Takes a product a dialog or section handed back.
    void update(const SkladProduct& product);
    void refresh();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> load();
    QCoro::Task<> editInfo();
    QCoro::Task<> editPrice();
    QCoro::Task<> deleteProduct();
    QCoro::Task<> writeOff();
    QCoro::Task<> printLabels();
    QCoro::Task<> openPriceHistory();
    void back();
    void afterUnitsChanged();
    void retranslate();
    void rebuild();
    void buildInfo(QVBoxLayout* into);
    void buildLinks(QVBoxLayout* into);
    void placeColumns();

    ProviderContainer& container_;
    qint64 id_;
    bool readOnly_;
    std::optional<SkladProduct> product_;
    std::optional<ApiFailure> failure_;
    bool deleting_ = false;
    bool twoColumn_ = false;
    int loadSeq_ = 0;

    QToolButton* backButton_;
    QLabel* title_;
    QToolButton* refreshButton_;
    AppButton* labelButton_;
    AppButton* editButton_;
    QToolButton* deleteButton_;
    Spinner* deleteSpinner_;
    QStackedWidget* stack_;
    Spinner* loading_;
    ErrorView* error_;
    QStackedWidget* columns_;
    QScrollArea* narrowScroll_;
    QVBoxLayout* narrowLayout_;
    QWidget* wide_;
    QScrollArea* leftScroll_;
    QScrollArea* rightScroll_;
    bool placed_ = false;
    QWidget* left_;
    QWidget* right_;
    QVBoxLayout* leftLayout_;
    QWidget* barcode_ = nullptr;
    QWidget* rightDynamic_ = nullptr;
    QVBoxLayout* rightLayout_;
    ProductImagePanel* image_ = nullptr;
    ProductVisibilityCard* visibility_ = nullptr;
    Subscriptions subs_;
};

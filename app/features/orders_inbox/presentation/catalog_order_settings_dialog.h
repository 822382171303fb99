#pragma once
// The catalogue-order settings of the selected shop: whether the public catalogue takes orders
// only for goods in stock, and how it shows goods that are out of stock. It loads when opened;
// each change is shown at once and saved alone (one save at a time), and a refused save puts
// the old value back with the service's message under the form.
#include "features/orders_inbox/orders_inbox_controller.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

class ErrorView;
class OverlayDialog;
class ProviderContainer;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class Spinner;
class SwitchRow;

class CatalogOrderSettingsDialog : public DialogContent {
    Q_OBJECT
public:
    explicit CatalogOrderSettingsDialog(ProviderContainer& container, QWidget* parent = nullptr);

    const std::optional<CatalogOrderSettings>& settings() const { return settings_; }
    const std::optional<QString>& savingField() const { return savingField_; }
    SwitchRow* requireStockRow() const { return requireStock_; }
    QRadioButton* hideOption() const { return hide_; }
    QRadioButton* unavailableOption() const { return unavailable_; }
    QLabel* sectionTitle() const { return sectionTitle_; }
    QLabel* checksOffNote() const { return checksOff_; }
    QLabel* saveErrorLabel() const { return saveErrorLabel_; }
    ErrorView* errorView() const { return errorView_; }

    void load();
    // One of the two; nothing while loading or while a save runs.
    void save(std::optional<bool> requireStock, std::optional<QString> outOfStockDisplay);

protected:
    void retranslate() override;

private:
    static QCoro::Task<void> runLoad(QPointer<CatalogOrderSettingsDialog> self);
    static QCoro::Task<void> runSave(QPointer<CatalogOrderSettingsDialog> self, std::optional<bool> requireStock,
                                     std::optional<QString> outOfStockDisplay);
    void render();

    ProviderContainer& container_;
    std::optional<CatalogOrderSettings> settings_;
    std::optional<QString> loadError_;
    std::optional<QString> savingField_;
    std::optional<QString> saveError_;

    QLabel* title_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    ErrorView* errorView_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* form_ = nullptr;
    SwitchRow* requireStock_ = nullptr;
    QLabel* sectionTitle_ = nullptr;
    Spinner* sectionSpinner_ = nullptr;
    QRadioButton* hide_ = nullptr;
    QLabel* hideHint_ = nullptr;
    QRadioButton* unavailable_ = nullptr;
    QLabel* unavailableHint_ = nullptr;
    QLabel* checksOff_ = nullptr;
    QLabel* saveErrorLabel_ = nullptr;
    QPushButton* close_ = nullptr;
};

// Opens the dialog (null without an in-window layer).
OverlayDialog* openCatalogOrderSettingsDialog(QWidget* context, ProviderContainer& container);
// Completes when it closes.
QCoro::Task<void> showCatalogOrderSettingsDialog(QWidget* context, ProviderContainer& container);

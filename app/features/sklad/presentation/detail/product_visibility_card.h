#pragma once
// Whether the product is shown to the shop's clients (a switch that moves at once and back on
// failure), and the dialog of what clients see: stock and wholesale from a minimum quantity.
#include "features/sklad/data/sklad_models.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class ProviderContainer;
class QCheckBox;
class SkladLinkCard;
class Spinner;

class ProductVisibilityCard : public QWidget {
    Q_OBJECT
public:
    using Update = std::function<void(const SkladProduct&)>;
    ProductVisibilityCard(ProviderContainer& container, SkladProduct product, Update onUpdate,
                          QWidget* parent = nullptr);
    // The card shows this product (the page hands every change back).
    void setProduct(const SkladProduct& product);
    QCheckBox* toggle() const { return switch_; }
    bool isBusy() const { return busy_; }
    SkladLinkCard* card() const { return card_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QCoro::Task<> sendVisibility(bool visible);
    QCoro::Task<> openSettings();

    ProviderContainer& container_;
    SkladProduct product_;
    Update onUpdate_;
    SkladLinkCard* card_;
    QCheckBox* switch_;
    Spinner* spinner_;
    QWidget* trailing_;
    bool busy_ = false;
};

// Opens what-clients-see; the product the service returned, or none.
QCoro::Task<std::optional<SkladProduct>> showClientDisplayDialog(ProviderContainer& container, QWidget* context,
                                                                 SkladProduct product);

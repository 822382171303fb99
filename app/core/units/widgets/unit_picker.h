#pragma once
// The unit dropdown of the product form: the selected shop's units, and "+ Новая единица",
// which creates a unit on the spot (or picks the existing one of the typed name).
#include "core/state/subscription.h"
#include "core/units/shop_unit.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class ProviderContainer;
class QComboBox;
class QLabel;
class Spinner;

class UnitPicker : public QWidget {
    Q_OBJECT
public:
    using ChangeFn = std::function<void(const ShopUnit&)>;
    static constexpr int fieldWidth = 150;
    static constexpr qint64 newUnitValue = -1;

    UnitPicker(ProviderContainer& container, std::optional<qint64> unitId, ChangeFn onChanged, QString label = {},
               QWidget* parent = nullptr);
    ~UnitPicker() override;

    void setUnitId(std::optional<qint64> id);
    QComboBox* combo() const { return combo_; }
    const QList<ShopUnit>& units() const { return units_; }
    bool isLoading() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void choose(int index);

    ProviderContainer& container_;
    std::optional<qint64> unitId_;
    ChangeFn onChanged_;
    QList<ShopUnit> units_;
    std::optional<qint64> shopId_;
    QLabel* label_ = nullptr;
    QComboBox* combo_;
    Spinner* progress_;
    QWidget* arrow_;
    Subscriptions subscriptions_;
};

#pragma once
// The currency picker of every form that records money: the shop's currencies, or a
// counterparty's own ones, plus the currency an old record already has.
#include "core/currency/currency_models.h"
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class ProviderContainer;
class QComboBox;
class QLabel;
class QStackedWidget;

class CurrencyDropdown : public QWidget {
    Q_OBJECT
public:
    using ChangeFn = std::function<void(const CurrencyInfo&)>;

    CurrencyDropdown(ProviderContainer& container, std::optional<qint64> selectedId, ChangeFn onChanged,
                     std::optional<QList<qint64>> partyIds = std::nullopt, QString label = {}, bool enabled = true,
                     int width = 220, QWidget* parent = nullptr);
    ~CurrencyDropdown() override;

    void setSelectedId(std::optional<qint64> id);
    void setPartyIds(std::optional<QList<qint64>> ids);
    void setEditable(bool enabled);

    const QList<CurrencyInfo>& items() const { return items_; }
    std::optional<qint64> selectedId() const { return selectedId_; }
    QComboBox* combo() const { return combo_; }
    // Shown instead of the list while there are no items: "—", or a thin bar while loading.
    QWidget* placeholder() const;
    bool isShowingProgress() const;

private:
    void rebuild();

    ProviderContainer& container_;
    std::optional<qint64> selectedId_;
    ChangeFn onChanged_;
    std::optional<QList<qint64>> partyIds_;
    bool editable_;
    QList<CurrencyInfo> items_;
    QLabel* label_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* dash_ = nullptr;
    QWidget* bar_ = nullptr;
    QComboBox* combo_ = nullptr;
    Subscriptions subscriptions_;
};

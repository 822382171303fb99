#pragma once
// The choices of a draft's target before it is confirmed: debts for clients, balances for
// suppliers, and for products how their stock is booked, with the supplier of a goods receipt.
// Every change goes to the setter at once; the section shows the draft it is given.
#include "features/ai_import/data/ai_import_models.h"

#include <QtWidgets/QWidget>

#include <functional>

class AppButton;
class QLabel;
class SwitchRow;
class TextField;

namespace ai_import {

QString aiStockModeLabel(const QString& mode);
// The modes a products draft offers: its own list, or the three known ones.
QStringList aiOfferedStockModes(const AiImportDraft& draft);

class AiImportOptionsSection : public QWidget {
    Q_OBJECT
public:
    using Setter = std::function<void(const QString& key, const Json& value)>;

    // The target is fixed for the section's life; the supplier field starts from the draft.
    AiImportOptionsSection(const AiImportDraft& draft, Setter setter, QWidget* parent = nullptr);

    const QString& target() const { return target_; }
    void setDraft(const AiImportDraft& draft, bool editable, const QString& currency);

    SwitchRow* debtsSwitch() const { return debts_; }
    SwitchRow* balancesSwitch() const { return balances_; }
    QList<AppButton*> stockChips() const { return chips_; }
    TextField* supplierField() const { return supplier_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void retranslate();

    QString target_;
    Setter setter_;
    std::optional<AiImportDraft> draft_;
    bool editable_ = false;
    QString currency_;
    SwitchRow* debts_ = nullptr;
    SwitchRow* balances_ = nullptr;
    QLabel* stockHeading_ = nullptr;
    QWidget* chipRow_ = nullptr;
    QList<AppButton*> chips_;
    QStringList modes_;
    QLabel* suggestion_ = nullptr;
    TextField* supplier_ = nullptr;
};

}  // namespace ai_import

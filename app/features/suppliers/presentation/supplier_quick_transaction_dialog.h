#pragma once
// One income or expense of a supplier without opening its profile: find the supplier (or
// create one on the spot), then direction, amount, currency and a note.
#include "core/state/subscription.h"
#include "features/suppliers/data/supplier_models.h"
#include "shared/widgets/debouncer.h"
#include "shared/widgets/dialog_plumbing.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class CurrencyDropdown;
class EmptyState;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;
class RemoteImages;
class SupplierPickListModel;
class TextField;
template <class T>
class AsyncValue;
template <class T>
class ApiResult;

class SupplierQuickTransactionDialog : public DialogContent {
    Q_OBJECT
public:
    enum class Step { pick, create, form };
    static constexpr qint64 searchDebounceMs = 350;
    static constexpr int contentWidth = 520;
    static constexpr int resultHeight = 300;

    explicit SupplierQuickTransactionDialog(ProviderContainer& container, QWidget* parent = nullptr);
    ~SupplierQuickTransactionDialog() override;

    Step step() const { return step_; }
    const std::optional<SupplierListItem>& chosen() const { return chosen_; }
    const std::optional<QString>& error() const { return errorText_; }
    bool isIncome() const { return income_; }
    bool isBusy() const { return busy_; }
    // The search text in force (trimmed, after the pause).
    const QString& searchText() const { return searchText_; }
    bool isSearchPending() const { return debouncer_.isActive(); }
    std::optional<qint64> currencyId() const { return currencyId_; }
    // Whether the user may record the chosen direction, by the capabilities now.
    bool mayRecord() const;

    QToolButton* backButton() const { return back_; }
    QLabel* titleLabel() const { return title_; }
    QLineEdit* searchEdit() const { return search_; }
    QStackedWidget* resultArea() const { return area_; }
    QLabel* searchErrorLabel() const { return searchError_; }
    EmptyState* emptyState() const { return empty_; }
    QListView* listView() const { return list_; }
    SupplierPickListModel* model() const { return model_; }
    AppButton* newSupplierButton() const { return newSupplier_; }
    TextField* createNameField() const { return createName_; }
    TextField* createPhoneField() const { return createPhone_; }
    QLabel* chosenNameLabel() const { return chosenName_; }
    AppButton* expenseButton() const { return expense_; }
    AppButton* incomeButton() const { return incomeButton_; }
    TextField* amountField() const { return amount_; }
    CurrencyDropdown* currencyDropdown() const { return currency_; }
    QPlainTextEdit* descriptionEdit() const { return description_; }
    QLabel* noRightsLabel() const { return noRights_; }
    QLabel* errorLabel() const { return error_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* createButton() const { return create_; }
    AppButton* submitButton() const { return submit_; }

    // A row of the list becomes the chosen supplier; the form follows.
    void choose(int row);
    void setIncome(bool income);
    // Back to the list; what was typed in the form stays.
    void back();
    void startCreate();
    void createSupplier();
    void submit();

protected:
    void retranslate() override;
    void showEvent(QShowEvent* event) override;
    void dialogClosed() override;

private:
    void watchSearch(const QString& text);
    void showSearch(const AsyncValue<QList<SupplierListItem>>& value);
    void setStep(Step step);
    void showChosen();
    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    void setRequiredError();
    void setOwnError(std::function<QString()> words);
    void refresh();
    QCoro::Task<void> runCreate(QString name, QString phone);
    QCoro::Task<void> runSubmit(qint64 supplierId, bool income, double amount, std::optional<qint64> currencyId,
                                QString description);
    bool isOpen() const;
    QString currencyCode() const;

    ProviderContainer& container_;
    Debouncer debouncer_;
    Step step_ = Step::pick;
    std::optional<SupplierListItem> chosen_;
    QString searchText_;
    bool income_ = false;
    std::optional<qint64> currencyId_;
    bool busy_ = false;
    bool started_ = false;
    bool closed_ = false;
    std::optional<QString> errorText_;
    // The error this dialog words itself (a required field, a lost answer), worded anew on a
    // change of language; none for the service's messages.
    std::function<QString()> ownError_;
    Subscription searchSub_;
    Subscriptions subscriptions_;

    QToolButton* back_;
    QLabel* title_;
    QWidget* steps_;
    QLineEdit* search_;
    QStackedWidget* area_;
    QLabel* searchError_;
    EmptyState* empty_;
    QListView* list_;
    SupplierPickListModel* model_;
    RemoteImages* images_;
    AppButton* newSupplier_;
    TextField* createName_;
    TextField* createPhone_;
    QHBoxLayout* chosenRow_;
    QWidget* avatar_ = nullptr;
    QLabel* chosenName_;
    QLabel* chosenPhone_;
    AppButton* expense_;
    AppButton* incomeButton_;
    TextField* amount_;
    QWidget* currencySlot_;
    CurrencyDropdown* currency_ = nullptr;
    QLabel* descriptionLabel_;
    QPlainTextEdit* description_;
    QLabel* noRights_;
    QLabel* error_;
    AppButton* cancel_;
    AppButton* create_;
    AppButton* submit_;
};

// Opens the dialog over context; null without an in-window layer.
SupplierQuickTransactionDialog* openSupplierQuickTransactionDialog(QWidget* context, ProviderContainer& container);
// True when a record was saved.
QCoro::Task<bool> showSupplierQuickTransactionDialog(QWidget* context, ProviderContainer& container);

#pragma once
// Choosing one client of the selected shop by keyboard or mouse: the shop's recent clients with
// their balances, a search over all its clients as the user types, and a client made in place.
// Embedded by the quick transaction dialog, the checkout and the sales calculator; the host
// decides what a pick leads to.
#include "core/state/subscription.h"
#include "core/time/clock.h"
#include "features/quick_transaction/data/recent_client.h"
#include "features/quick_transaction/presentation/client_picker_list_model.h"
#include "features/quick_transaction/presentation/client_tile_row_delegate.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class AppButton;
class ProviderContainer;
class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class Spinner;
class TextField;
template <class T>
class ApiResult;

// A client made with a name and a nine-digit phone, picked at once.
class InlineCreateClientForm : public QWidget {
    Q_OBJECT
public:
    using CreatedFn = std::function<void(const RecentClient&)>;

    InlineCreateClientForm(ProviderContainer& container, QString initialQuery, CreatedFn onCreated,
                           std::function<void()> onCancel, QWidget* parent = nullptr);

    // What a typed query prefills: a phone-like query (7 or more digits, nothing but digits,
    // blanks, "+", "-", "(" and ")") the phone without one leading 998, else the name.
    struct Prefill {
        QString name;
        QString phone;
        bool operator==(const Prefill&) const = default;
    };
    static Prefill prefillFor(const QString& query);

    // A name that is not blank and exactly nine phone digits.
    bool isValid() const;
    bool isSaving() const { return saving_; }
    QString error() const;
    void submit();

    QLineEdit* nameEdit() const;
    QLineEdit* phoneEdit() const;
    AppButton* saveButton() const { return save_; }
    AppButton* backButton() const { return back_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    void refresh();
    void finished(ApiResult<qint64> result, const QString& name, const QString& phone);

    ProviderContainer& container_;
    CreatedFn onCreated_;
    std::function<void()> onCancel_;
    AppButton* back_;
    QLabel* title_;
    TextField* name_;
    TextField* phone_;
    QLabel* error_;
    AppButton* save_;
    bool saving_ = false;
    bool focused_ = false;
};

class ClientPickerView : public QWidget {
    Q_OBJECT
public:
    using PickedFn = std::function<void(const RecentClient&)>;
    static constexpr qint64 debounceMs = 250;

    ClientPickerView(ProviderContainer& container, PickedFn onPicked, bool autofocus = true, int height = 360,
                     QWidget* parent = nullptr);
    ~ClientPickerView() override;

    // The rows shown: search results while there is a query, else the recent clients.
    const QList<RecentClient>& shownRows() const;
    QString query() const { return query_; }
    bool isLoading() const { return loading_; }
    bool isCreating() const { return form_ != nullptr; }

    QLineEdit* searchEdit() const { return search_; }
    QAction* clearAction() const { return clear_; }
    QListView* listView() const { return list_; }
    ClientPickerModel* model() const { return model_; }
    QLabel* headingLabel() const { return heading_; }
    QLabel* emptyLabel() const { return empty_; }
    AppButton* addButton() const { return add_; }
    InlineCreateClientForm* createForm() const { return form_; }

    // Enter in the search field: the highlighted row, clamped into the list.
    void pickHighlighted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    void loadRecent();
    void recentArrived(ApiResult<QList<RecentClient>> result);
    void pageArrived(ApiResult<QList<RecentClient>> result);
    void typed(const QString& text);
    void search(const QString& text);
    void showRows();
    void openForm();
    void closeForm();

    ProviderContainer& container_;
    PickedFn onPicked_;
    bool autofocus_;
    int listCap_;
    QString query_;
    QList<RecentClient> recent_;
    QList<RecentClient> results_;
    std::optional<QList<RecentClient>> pendingPage_;  // the page's rows, until the recent rows are in
    bool recentIn_ = false;
    bool loading_ = false;
    bool started_ = false;
    Timer debounce_;
    QStackedWidget* stack_;
    QLineEdit* search_;
    QAction* clear_;
    QLabel* heading_;
    Spinner* spinner_;
    QListView* list_;
    ClientPickerModel* model_;
    QLabel* empty_;
    AppButton* add_;
    InlineCreateClientForm* form_ = nullptr;
};

#pragma once
// Picking one warehouse product for a goods-receipt line: the selected shop's products searched
// by name or code as the user types (350 ms after the last key), and Enter resolving an exact
// code or barcode, as a USB scanner's final Enter does.
#include "features/kirim/data/kirim_models.h"
#include "shared/widgets/debouncer.h"
#include "shared/widgets/dialog_plumbing.h"

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class EmptyState;
class KirimProductSearchModel;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QKeyEvent;
class QListView;
class QStackedWidget;
class Spinner;

class KirimProductSearchDialog : public DialogContent {
    Q_OBJECT
public:
    static constexpr qint64 debounceMs = 350;
    static constexpr int pageSize = 30;

    KirimProductSearchDialog(ProviderContainer& container, std::optional<QString> initialQuery,
                             QWidget* parent = nullptr);
    ~KirimProductSearchDialog() override;

    // The list of the last search that came back; none until the first one did.
    const std::optional<QList<KirimProduct>>& results() const { return results_; }
    // The trimmed text that list answers.
    const QString& resultsQuery() const { return resultsQuery_; }
    bool isLoading() const { return loading_; }
    // The message of the last failed search; empty otherwise.
    const QString& errorText() const { return error_; }

    QLineEdit* queryEdit() const { return query_; }
    Spinner* fieldSpinner() const { return fieldSpinner_; }
    QListView* resultList() const { return list_; }
    KirimProductSearchModel* model() const { return model_; }
    QLabel* errorLabel() const { return errorLabel_; }
    EmptyState* emptyState() const { return empty_; }
    Spinner* listSpinner() const { return listSpinner_; }
    AppButton* cancelButton() const { return cancel_; }

    // Enter in the field: the product of that exact code closes the dialog; when there is none,
    // the one listed product does, but only while the list answers the text looked up (a
    // scanned code that is not known must not take a product found for an earlier text).
    void lookupExact();
    // Closes the dialog with the listed product of that row.
    void choose(int row);

protected:
    void retranslate() override;
    void showEvent(QShowEvent* event) override;
    void dialogClosed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyPressed(const QKeyEvent& key);
    void typed(const QString& text);
    void load(QString query);
    void showState();

    ProviderContainer& container_;
    std::optional<QList<KirimProduct>> results_;
    QString resultsQuery_;
    bool loading_ = false;
    QString error_;
    quint64 generation_ = 0;
    bool started_ = false;
    Debouncer debounce_;

    QLabel* title_ = nullptr;
    QLineEdit* query_ = nullptr;
    Spinner* fieldSpinner_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    Spinner* listSpinner_ = nullptr;
    EmptyState* empty_ = nullptr;
    QListView* list_ = nullptr;
    KirimProductSearchModel* model_ = nullptr;
    AppButton* cancel_ = nullptr;
};

// Opens the search over context's window, the field holding initialQuery (none: empty). The
// chosen product, or none when the dialog was closed another way (Esc, a click outside,
// "Bekor qilish").
QCoro::Task<std::optional<KirimProduct>> showKirimProductSearchDialog(ProviderContainer& container, QWidget* context,
                                                                      std::optional<QString> initialQuery);

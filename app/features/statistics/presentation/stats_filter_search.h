#pragma once
// The search behind a products filter chip: a field searched at once and again 300 ms after each
// change, the options found as a list; only the newest answer counts, and none after closing.
#include "core/time/clock.h"
#include "features/statistics/data/product_statistics_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class QLabel;
class QLineEdit;
class QListWidget;
class ProgressLine;

namespace stats {

class FilterSearchDialog final : public DialogContent {
    Q_OBJECT
public:
    using Search = std::function<QCoro::Task<QList<ProductFilterOption>>(QString text)>;
    static constexpr int debounceMs = 300;

    // glyph: the options' icon (a supplier, a product, a client); none without.
    FilterSearchDialog(Clock& clock, QString title, Search search,
                       std::shared_ptr<std::optional<ProductFilterOption>> picked, char16_t glyph = 0,
                       QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QListWidget* list() const { return list_; }
    QLabel* emptyLabel() const { return empty_; }
    ProgressLine* progress() const { return progress_; }
    bool loading() const { return loading_; }
    AppButton* cancelButton() const { return cancel_; }
    void choose(int row);

protected:
    void retranslate() override;
    void dialogClosed() override;

private:
    static QCoro::Task<void> run(QPointer<FilterSearchDialog> self, QString text);
    void render();

    Clock& clock_;
    Search search_;
    char16_t glyph_ = 0;
    std::shared_ptr<std::optional<ProductFilterOption>> picked_;
    Timer pending_;
    QList<ProductFilterOption> options_;
    bool loading_ = true;
    int requests_ = 0;
    QLabel* title_ = nullptr;
    QLineEdit* field_ = nullptr;
    ProgressLine* progress_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* empty_ = nullptr;
    AppButton* cancel_ = nullptr;
};

// The option chosen; none when the dialog closed without one.
QCoro::Task<std::optional<ProductFilterOption>> pickFilterOption(QWidget* context, Clock& clock, QString title,
                                                                 FilterSearchDialog::Search search, char16_t glyph = 0);

}  // namespace stats

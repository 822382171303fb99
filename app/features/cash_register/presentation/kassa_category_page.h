#pragma once
// One category at "/kassa/category/:kind/:id": the figures of the statistics row it was opened
// from (a copy of its own, changed only by an edit here), its entries page by page, and its
// edit and delete.
#include "core/state/subscription.h"
#include "features/cash_register/data/kassa_models.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class KassaKpiCard;
class KassaPageHeader;
class KassaTransactionsTable;
class ProviderContainer;

class KassaCategoryPage : public QWidget {
    Q_OBJECT
public:
    enum Card { amountCard = 0, shareCard = 1, transactionsCard = 2 };

    KassaCategoryPage(ProviderContainer& container, bool incomes, qint64 categoryId,
                      std::optional<KassaCategoryShare> share, QWidget* parent = nullptr);
    ~KassaCategoryPage() override;

    const std::optional<KassaCategoryShare>& share() const { return share_; }
    int page() const { return page_; }
    // The filter's currency among the service's; empty while unknown.
    QString currencyText() const;
    void edit();
    void remove();

    KassaPageHeader* header() const { return header_; }
    AppButton* editButton() const { return edit_; }
    AppButton* deleteButton() const { return delete_; }
    QWidget* cardsRow() const { return cardsRow_; }
    KassaKpiCard* card(Card card) const { return cards_[card]; }
    KassaTransactionsTable* table() const { return table_; }
    // Below this height (a short window) the page folds so that its table keeps eight rows:
    // thinner margins, the cards as one low line each, lower buttons, heads and rows.
    static constexpr int compactBelowHeight = 600;
    bool isCompact() const { return compact_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setCompact(bool compact);
    static QCoro::Task<void> runEdit(QPointer<KassaCategoryPage> self);
    static QCoro::Task<void> runDelete(QPointer<KassaCategoryPage> self);
    void listenEntries();
    void render();
    void retranslate();

    ProviderContainer& container_;
    bool incomes_;
    qint64 categoryId_;
    std::optional<KassaCategoryShare> share_;
    int page_ = 1;
    bool busy_ = false;
    bool compact_ = false;

    KassaPageHeader* header_ = nullptr;
    AppButton* edit_ = nullptr;
    AppButton* delete_ = nullptr;
    QWidget* cardsRow_ = nullptr;
    KassaKpiCard* cards_[3] = {};
    KassaTransactionsTable* table_ = nullptr;
    Subscriptions subscriptions_;
    Subscription entries_;
};

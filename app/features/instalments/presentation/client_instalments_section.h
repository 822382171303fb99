#pragma once
// The instalment block of a client's page: the client's totals per currency as tiles that also
// filter the list (the selected tile clicked again shows every currency), the client's
// agreements with their own pager, a refresh button and the add dialog for this client. Its
// builder, makeClientInstalmentsSection, is declared in the routes header, which is how the
// client page reaches it.
#include "core/state/subscription.h"
#include "features/instalments/data/instalment_models.h"
#include "features/instalments/instalments_routes.h"
#include "features/instalments/presentation/instalments_table_card.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class InstalmentsListModel;
class QLabel;
class QToolButton;

// One currency's totals: what is left, what is paid of the total, the active and overdue
// counts and the next due date; a click toggles the section's filter.
class InstalmentBalanceTile : public QFrame {
    Q_OBJECT
public:
    static constexpr int tileWidth = 240;

    InstalmentBalanceTile(ClientInstallmentCurrency balance, bool selected, QWidget* parent = nullptr);

    const ClientInstallmentCurrency& balance() const { return balance_; }
    bool isSelected() const { return selected_; }
    QStringList lines() const;

    // As high as its lines need at its width (a wrapped line counts).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    ClientInstallmentCurrency balance_;
    bool selected_;
    QLabel* remainingTitle_;
    QLabel* remaining_;
    QLabel* paid_;
    QLabel* counts_;
};

class ClientInstalmentsSection : public QWidget {
    Q_OBJECT
public:
    // currencyId: the client page's currency for the client; the first filter.
    ClientInstalmentsSection(ProviderContainer& container, qint64 clientId, std::optional<QString> clientName,
                             std::optional<qint64> currencyId, QWidget* parent = nullptr);
    ~ClientInstalmentsSection() override;

    // A tile's currency becomes the filter; the filter's own tile clears it. Page 1 either way.
    void toggleCurrency(qint64 currencyId);
    void setPage(int page);
    void openRow(int row);

    std::optional<qint64> currencyFilter() const { return filter_; }
    int page() const { return page_; }
    QList<InstalmentBalanceTile*> tiles() const { return tiles_; }
    QToolButton* refreshButton() const { return refresh_; }
    AppButton* addButton() const { return add_; }
    const InstalmentsTableCard& table() const { return table_; }
    InstalmentsListModel* model() const { return model_; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QCoro::Task<void> runAdd(QPointer<ClientInstalmentsSection> self);
    void watchList();
    void renderTiles();
    void renderList();
    void retranslate();

    ProviderContainer& container_;
    qint64 clientId_;
    std::optional<QString> clientName_;
    std::optional<qint64> filter_;
    int page_ = 1;
    QWidget* tileBox_ = nullptr;
    QList<InstalmentBalanceTile*> tiles_;
    QToolButton* refresh_ = nullptr;
    AppButton* add_ = nullptr;
    InstalmentsTableCard table_;
    InstalmentsListModel* model_ = nullptr;
    Subscription listWatch_;
    Subscriptions subscriptions_;
};

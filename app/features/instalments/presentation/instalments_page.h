#pragma once
// The shop's instalment agreements: by client (the shop's clients with agreements, per
// currency), or the agreements of one client with its own toolbar and pager. Which of the two
// shows follows the agreement query alone: a client in it shows that client's agreements.
#include "core/state/subscription.h"
#include "features/instalments/data/instalment_models.h"
#include "features/instalments/presentation/instalments_table_card.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class AppButton;
class InstalmentsListModel;
class ProviderContainer;
class QComboBox;
class QLabel;
class QStackedWidget;
class QToolButton;
class ShopInstallmentClientsView;
struct RouteMatch;

QWidget* buildInstalmentsPage(ProviderContainer& container, const RouteMatch& match);

class InstalmentsPage : public QWidget {
    Q_OBJECT
public:
    explicit InstalmentsPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~InstalmentsPage() override;

    // The client picker; its choice shows that client's agreements.
    void pickClient();
    // The details of the agreement of a row (a click, or Enter on the current row).
    void openRow(int row);
    // From the client table: that client's agreements in the currency the table showed.
    void openClient(const ShopInstallmentClient& client);

    bool showsAgreements() const;
    QLabel* countLabel() const { return count_; }
    AppButton* agreementsSegment() const { return agreementsSegment_; }
    AppButton* byClientSegment() const { return byClientSegment_; }
    AppButton* newButton() const { return new_; }
    AppButton* clientChip() const { return clientChip_; }
    QToolButton* clearClientButton() const { return clearClient_; }
    QComboBox* currencyBox() const { return currency_; }
    QToolButton* refreshButton() const { return refresh_; }
    ShopInstallmentClientsView* byClientView() const { return byClient_; }
    const InstalmentsTableCard& table() const { return table_; }
    InstalmentsListModel* model() const { return model_; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QCoro::Task<void> runPickClient(QPointer<InstalmentsPage> self);
    static QCoro::Task<void> runNewInstalment(QPointer<InstalmentsPage> self);
    void retranslate();
    void render();
    void renderCurrencies();

    ProviderContainer& container_;
    bool picking_ = false;
    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
    AppButton* agreementsSegment_ = nullptr;
    AppButton* byClientSegment_ = nullptr;
    AppButton* new_ = nullptr;
    QStackedWidget* views_ = nullptr;
    ShopInstallmentClientsView* byClient_ = nullptr;
    QWidget* agreements_ = nullptr;
    AppButton* clientChip_ = nullptr;
    QToolButton* clearClient_ = nullptr;
    QComboBox* currency_ = nullptr;
    QList<qint64> currencyIds_;
    QToolButton* refresh_ = nullptr;
    InstalmentsTableCard table_;
    InstalmentsListModel* model_ = nullptr;
    Subscriptions subscriptions_;
};

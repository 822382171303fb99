#pragma once
// "Add products from a shelf": the owner's page that turns a shelf photo into a reviewed draft
// of new or linked catalog products. The page checks access; its view, one per shop and user,
// owns the import's controller and lays out the scan column and the draft column.
#include "core/state/subscription.h"
#include "features/sklad/presentation/catalog_import/catalog_import_controller.h"
#include "router/back_request.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class AppButton;
class NoAccessView;
class ProgressLine;
class ProviderContainer;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class Spinner;

namespace catalog_import {

class CatalogImportLineCard;

class CatalogImportView : public QWidget {
    Q_OBJECT
public:
    CatalogImportView(ProviderContainer& container, qint64 shopId, qint64 userId, QWidget* parent = nullptr);
    ~CatalogImportView() override;

    const QString& key() const { return key_; }
    CatalogImportController& controller() const { return *c_; }
    bool reviewOnly() const { return reviewOnly_; }
    QList<CatalogImportLineCard*> cards() const { return cards_; }
    QLabel* saveState() const { return saveState_; }
    QWidget* leftColumn() const { return left_; }
    QWidget* rightColumn() const { return right_; }

    // The panel's actions, as its buttons run them.
    QCoro::Task<> pickPhoto();
    QCoro::Task<> scanPhoto();
    QCoro::Task<> confirmDraft();
    // Takes a picked file: copied among the support files, else used where it lies.
    void takePhoto(const QString& picked);

private:
    void render();
    void renderLeft();
    void renderRight();
    void renderCards();
    void addCards(int generation);
    static constexpr int cardBatch = 16;
    void onChanged();
    QCoro::Task<bool> ask(QString message);
    QCoro::Task<> reloadServerVersion();

    ProviderContainer& container_;
    QString key_;
    qint64 shopId_ = 0;
    qint64 userId_ = 0;
    std::shared_ptr<CatalogImportController> c_;
    bool reviewOnly_ = false;
    std::optional<QString> lastStatus_;
    QString cardsKey_;
    QList<int> cardQueue_;
    int cardsGeneration_ = 0;
    bool editingFromCard_ = false;

    ProgressLine* progress_ = nullptr;
    QWidget* left_ = nullptr;
    QVBoxLayout* leftBox_ = nullptr;
    QWidget* leftContent_ = nullptr;
    QWidget* right_ = nullptr;
    QVBoxLayout* rightBox_ = nullptr;
    QWidget* rightContent_ = nullptr;
    QWidget* cardsHost_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* saveState_ = nullptr;
    QList<CatalogImportLineCard*> cards_;
};

class CatalogImportPage : public QWidget, public BackRequestHandler {
    Q_OBJECT
public:
    explicit CatalogImportPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~CatalogImportPage() override;

    CatalogImportView* view() const { return view_; }
    NoAccessView* noAccess() const { return noAccess_; }
    void handleBackRequest() override;

private:
    void refresh();
    void goBack();

    ProviderContainer& container_;
    Subscriptions subs_;
    QToolButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    QStackedWidget* body_ = nullptr;
    Spinner* spinner_ = nullptr;
    NoAccessView* noAccess_ = nullptr;
    QWidget* empty_ = nullptr;
    CatalogImportView* view_ = nullptr;
};

QString catalogImportTitle();

}  // namespace catalog_import

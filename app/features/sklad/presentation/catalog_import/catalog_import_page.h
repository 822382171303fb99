#pragma once
// "Add products from a shelf": the owner's page that turns a shelf photo into a reviewed draft
// of new or linked catalog products. The page checks access; its view, one per shop and user,
// owns the import's controller and lays out the scan column and the draft column.
#include "core/state/subscription.h"
#include "features/sklad/presentation/catalog_import/catalog_import_controller.h"
#include "router/back_request.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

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
class CatalogImportScanPanel;
class CatalogImportLineDelegate;
class CatalogImportLineList;
class CatalogImportLinesModel;

class CatalogImportView : public QWidget {
    Q_OBJECT
public:
    CatalogImportView(ProviderContainer& container, qint64 shopId, qint64 userId, QWidget* parent = nullptr);
    ~CatalogImportView() override;

    const QString& key() const { return key_; }
    CatalogImportController& controller() const { return *c_; }
    bool reviewOnly() const { return reviewOnly_; }
    // The shown lines, as indexes into the draft's lines, in their list's order.
    const QList<int>& shownLines() const;
    CatalogImportLineList* lineList() const { return list_; }
    // The one editor card, over the open line; none while no line is open.
    CatalogImportLineCard* editor() const { return editor_; }
    // A press on a painted card: its tick, its expander, or elsewhere (opens it for editing).
    void tickLine(int row);
    void toggleLine(int row);
    // Expands the row's line if needed and puts the editor over it.
    void openLine(int row);
    QLabel* saveState() const { return saveState_; }
    QWidget* leftColumn() const { return left_; }
    QWidget* rightColumn() const { return right_; }

    // The panel's actions, as its buttons run them.
    QCoro::Task<> pickPhoto();
    QCoro::Task<> scanPhoto();
    QCoro::Task<> confirmDraft();
    // Takes a picked file: copied among the support files, else used where it lies.
    void takePhoto(const QString& picked);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void renderLeft();
    void enableLeft();
    void renderRight();
    void makeReview();
    void renderCards();
    void placeEditor();
    void fitEditor();
    void dropEditor();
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
    // What the listed cards stand for: the draft's version and the lines shown, by their ids.
    struct CardsKey {
        bool options = false;
        QString draft;
        qint64 version = 0;
        QList<int> shown;
        std::vector<std::string> lineIds;
        bool operator==(const CardsKey&) const = default;
    };
    std::optional<CardsKey> cardsKey_;
    QString leftKey_;
    QString rightKey_;
    int openLine_ = -1;
    int editorLine_ = -1;
    QString editorKey_;
    bool editingFromCard_ = false;

    ProgressLine* progress_ = nullptr;
    QWidget* left_ = nullptr;
    QVBoxLayout* leftBox_ = nullptr;
    QWidget* leftContent_ = nullptr;
    // The column shown before the current one, with what it showed.
    QWidget* leftSpare_ = nullptr;
    QString leftSpareKey_;
    // What being busy changes in a column, found once when it is made.
    struct ColumnParts {
        QList<QPointer<QWidget>> idleOnly;
        QList<QPointer<CatalogImportScanPanel>> panels;
    };
    ColumnParts leftParts_;
    ColumnParts leftSpareParts_;
    QWidget* right_ = nullptr;
    QVBoxLayout* rightBox_ = nullptr;
    QWidget* rightContent_ = nullptr;
    QWidget* review_ = nullptr;
    bool reviewShown_ = false;
    CatalogImportLinesModel* model_ = nullptr;
    CatalogImportLineDelegate* delegate_ = nullptr;
    CatalogImportLineList* list_ = nullptr;
    CatalogImportLineCard* editor_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* saveState_ = nullptr;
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

/*
 * Declares a panel bound to one list id for its whole life; showing another list takes another
 * panel. It owns a details bloc and a quotes bloc and draws from their states, while the
 * container, the lists bloc and the repository are borrowed. The owner learns of a created or
 * deleted list through two callbacks.
 */
#pragma once
// The right-hand pane of the lists page: one list with its items, ticks, the list's and the
// items' edits, sharing and quotes, and, once everything is bought, the offer of a new list.
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ProviderContainer;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;
class AppButton;
class ErrorView;
class ProgressLine;

namespace shoppinglist {

class ShoppingListBlocs;
class ShoppingListDetailBloc;
class ShoppingListShareBloc;
class ShoppingListRepository;
class ShoppingItemsModel;
struct ShoppingList;

class ShoppingListDetailsPanel : public QWidget {
    Q_OBJECT
public:
    ShoppingListDetailsPanel(ProviderContainer& container, ShoppingListBlocs& blocs, ShoppingListRepository& repository,
                             qint64 listId, std::function<void(const ShoppingList&)> onListCreated,
                             std::function<void()> onListDeleted, QWidget* parent = nullptr);
    ~ShoppingListDetailsPanel() override;

    qint64 listId() const { return listId_; }
    ShoppingListDetailBloc& details() const { return *details_; }
    ShoppingListShareBloc& share() const { return *share_; }
    ShoppingItemsModel* itemsModel() const { return model_; }
    // The number of pending quotes the badge shows; 0 when hidden.
    int pendingQuotes() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    // Ends in render(), so it needs all widgets built.
    void retranslate();
    void reload();
    void render();
    void onDetails();
    // Row numbers are checked against the model here and in editItem(), so a stale one does
    // nothing.
    void toggle(int row);
    void editItem(int row);
    // This and the coroutines below may resume after the panel is destroyed, so past a co_await
    // they use a QPointer instead of this.
    QCoro::Task<void> deleteItem(qint64 itemId);
    QCoro::Task<void> editList();
    QCoro::Task<void> deleteList();
    QCoro::Task<void> openQuotes();
    QCoro::Task<void> offerNewList();

    ProviderContainer& container_;
    ShoppingListBlocs& blocs_;
    ShoppingListRepository& repository_;
    const qint64 listId_;
    // Both callbacks may be empty; they are tested before each call.
    std::function<void(const ShoppingList&)> onListCreated_;
    std::function<void()> onListDeleted_;
    // Created in the constructor with the panel as parent, like share_, so Qt deletes them with
    // it.
    ShoppingListDetailBloc* details_ = nullptr;
    ShoppingListShareBloc* share_ = nullptr;
    // Set once the all-bought offer has been queued; it stays set, so the offer isn't repeated.
    bool offered_ = false;
    std::optional<qsizetype> loadedCount_;  // the items the list held at its last loaded state
    QString toastedError_;

    QStackedWidget* stack_ = nullptr;
    ErrorView* error_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* info_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QToolButton* quotes_ = nullptr;
    QLabel* badge_ = nullptr;
    AppButton* shareButton_ = nullptr;
    AppButton* add_ = nullptr;
    QToolButton* menu_ = nullptr;
    QLabel* notes_ = nullptr;
    QWidget* progressRow_ = nullptr;
    QLabel* progressText_ = nullptr;
    ProgressLine* progressBar_ = nullptr;
    QLabel* leftLabel_ = nullptr;
    QLabel* leftCount_ = nullptr;
    QLabel* totalLabel_ = nullptr;
    QLabel* totalCount_ = nullptr;
    ProgressLine* loadingLine_ = nullptr;
    QStackedWidget* itemsStack_ = nullptr;
    QListView* list_ = nullptr;
    // Holds the rows shown in list_; render() refills it from the details state.
    ShoppingItemsModel* model_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyHint_ = nullptr;
};

}  // namespace shoppinglist

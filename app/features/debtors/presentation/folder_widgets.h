#pragma once
// The client folders of the debtors home: the folder tab bar above the list, the dialogs that
// create, edit and reorder folders, the dialogs that put clients into folders and the bar that
// replaces the list's column titles while clients are selected.
#include "features/debtors/data/debtor_models.h"

#include <qcoro/qcorotask.h>

#include <QtWidgets/QWidget>

#include <optional>

class ProviderContainer;

// One row: the all-clients chip with the total, one chip per folder, create and reorder buttons.
class FolderTabsBar : public QWidget {
    Q_OBJECT
public:
    explicit FolderTabsBar(ProviderContainer& container, QWidget* parent = nullptr);
    ~FolderTabsBar() override;
    // The count on the all-clients chip: the server's total of the loaded page; none hides it.
    void setTotal(std::optional<int> total);

private:
    ProviderContainer& container_;
    std::optional<int> total_;
};

// The create dialog without a folder, the edit dialog with one; completes when it closes.
QCoro::Task<void> showFolderDialog(QWidget* context, ProviderContainer& container,
                                   std::optional<ClientFolder> folder = std::nullopt);
QCoro::Task<void> showReorderFoldersDialog(QWidget* context, ProviderContainer& container, QList<ClientFolder> folders);
// One client's folders as checkboxes that add or remove it at once.
QCoro::Task<void> showAddToFolderDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                        QString clientName);
// True when the clients were put into a folder.
QCoro::Task<bool> showAssignClientsToFolderDialog(QWidget* context, ProviderContainer& container,
                                                  QList<qint64> clientIds);

// Shown by the debtors table's header in place of its column titles while clients are selected.
class DebtorsSelectionBar : public QWidget {
    Q_OBJECT
public:
    explicit DebtorsSelectionBar(ProviderContainer& container, QWidget* parent = nullptr);
    ~DebtorsSelectionBar() override;

private:
    ProviderContainer& container_;
};

#include "features/debtors/presentation/folder_widgets.h"

// The bars and dialogs are being written; until then they show nothing and change nothing.
FolderTabsBar::FolderTabsBar(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {}
FolderTabsBar::~FolderTabsBar() = default;
void FolderTabsBar::setTotal(std::optional<int> total) { total_ = total; }

QCoro::Task<void> showFolderDialog(QWidget*, ProviderContainer&, std::optional<ClientFolder>) { co_return; }
QCoro::Task<void> showReorderFoldersDialog(QWidget*, ProviderContainer&, QList<ClientFolder>) { co_return; }
QCoro::Task<void> showAddToFolderDialog(QWidget*, ProviderContainer&, qint64, QString) { co_return; }
QCoro::Task<bool> showAssignClientsToFolderDialog(QWidget*, ProviderContainer&, QList<qint64>) { co_return false; }

DebtorsSelectionBar::DebtorsSelectionBar(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {}
DebtorsSelectionBar::~DebtorsSelectionBar() = default;

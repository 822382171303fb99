#pragma once
// The client folders of the debtors home: the folder tab bar above the list, the dialogs that
// create, edit and reorder folders, the dialogs that put clients into folders and the bar that
// replaces the list's column titles while clients are selected.
#include "core/state/subscription.h"
#include "features/debtors/data/debtor_models.h"

#include <qcoro/qcorotask.h>

#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

class ProviderContainer;
class QHBoxLayout;
class QScrollArea;
class QLabel;
class QToolButton;
class AppButton;

// The 16 icons and 8 colours a folder can be given, in the order they are offered.
const QStringList& folderIconPalette();
const QStringList& folderColorPalette();
// The opaque colour of a folder's "#rrggbb" (the "#" optional); none for anything else.
std::optional<QColor> folderColor(const std::optional<QString>& text);
// What a folder shows as its icon: its own, else the plain folder.
QString folderIconOf(const ClientFolder& f);

// One row: the all-clients chip with the total, one chip per folder, create and reorder buttons.
class FolderTabsBar : public QWidget {
    Q_OBJECT
public:
    explicit FolderTabsBar(ProviderContainer& container, QWidget* parent = nullptr);
    ~FolderTabsBar() override;
    // The count on the all-clients chip: the server's total of the loaded page; none hides it.
    void setTotal(std::optional<int> total);
    // A short window's strip: the chips with less room around them.
    void setCompact(bool compact);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void openMenu(qint64 folderId, const QPoint& globalPos);
    void editFolder(qint64 folderId);
    void deleteFolder(qint64 folderId);

    ProviderContainer& container_;
    std::optional<int> total_;
    Subscriptions subscriptions_;
    QWidget* strip_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QHBoxLayout* chips_ = nullptr;
    QToolButton* create_ = nullptr;
    QToolButton* reorder_ = nullptr;
    QToolButton* menu_ = nullptr;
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

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void assign();

    ProviderContainer& container_;
    Subscriptions subscriptions_;
    QLabel* count_ = nullptr;
    AppButton* clear_ = nullptr;
    AppButton* assign_ = nullptr;
};

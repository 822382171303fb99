#pragma once
// The folder strip above the warehouse table and the folder dialogs: the name dialog, the
// multi-choice picker and the creation flow they share.
#include "features/sklad/data/product_folders.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class Clock;
class ProviderContainer;
class QHBoxLayout;
class QToolButton;

// The trimmed, non-empty name; none when cancelled.
QCoro::Task<std::optional<QString>> showProductFolderNameDialog(QWidget* context, QString initialName = {});
// The created folder, or none (no shop, cancelled, failed: the failure is shown).
QCoro::Task<std::optional<ProductFolder>> createProductFolder(ProviderContainer& container, QWidget* context);
// The chosen folder ids (possibly empty), or none when cancelled.
QCoro::Task<std::optional<QList<qint64>>> showProductFolderPickerDialog(ProviderContainer& container, QWidget* context,
                                                                        QList<qint64> preselected, QString subtitle);

// The folders with rename and delete, and the button that creates one.
void showProductFolderManageDialog(ProviderContainer& container, QWidget* context);

// "Barchasi" and one chip per folder; a chip selects its folder (again: clears the filter). With
// the manage right a long press on a chip asks for the folder settings.
class ProductFolderBar : public QWidget {
    Q_OBJECT
public:
    ProductFolderBar(ProviderContainer& container, QWidget* parent = nullptr);
    void setFolders(const QList<ProductFolder>& folders, std::optional<qint64> selected, bool mayManage);
    QList<AppButton*> chips() const { return chips_; }
    QToolButton* settingsButton() const { return settings_; }

signals:
    void folderChosen(std::optional<qint64> folderId);
    void settingsRequested();

private:
    Clock& clock_;
    QHBoxLayout* line_;
    QList<AppButton*> chips_;
    QToolButton* settings_;
};

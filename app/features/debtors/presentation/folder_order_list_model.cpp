/*
 * Keeps folders in the order the user drags them into. A view either calls moveRows itself or goes
 * through mimeData and dropMimeData, which also ends in moveRows, so the range checks stand in one
 * place. The new order exists only in folders_ until the owner reads it.
 */
#include "features/debtors/presentation/folder_order_list_model.h"

#include "features/debtors/presentation/folder_widgets.h"
#include "shared/format/display_text.h"
#include "shared/widgets/glyph_icon.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QMimeData>
#include <QtCore/QSize>

using namespace Qt::StringLiterals;

namespace {
// Drops without this type are refused by dropMimeData.
QString folderRowMime() { return u"application/x-bexlora-folder-row"_s; }
}  // namespace

FolderOrderModel::FolderOrderModel(QList<ClientFolder> folders, QObject* parent)
    : QAbstractListModel(parent), folders_(std::move(folders)) {}

int FolderOrderModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(folders_.size()); }

QVariant FolderOrderModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const ClientFolder& f = folders_[index.row()];
    if (role == Qt::DisplayRole) return folderIconOf(f) + u"  "_s + format::displayText(f.name.value_or(QString()));
    if (role == Qt::UserRole) return f.id;
    // The reorder dialog counts on the same 40 when it works out its minimum height.
    if (role == Qt::SizeHintRole) return QSize(0, 40);
    // The handle says the rows can be dragged.
    if (role == Qt::DecorationRole) return glyphIcon(icons::dragHandle, AppTheme::colors().secondaryText);
    return {};
}

Qt::ItemFlags FolderOrderModel::flags(const QModelIndex& index) const {
    // Rows are dragged and dropped between, never onto one another.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList FolderOrderModel::mimeTypes() const { return {folderRowMime()}; }

QMimeData* FolderOrderModel::mimeData(const QModelIndexList& indexes) const {
    // A null result keeps the view from starting a drag. The payload is just the row number as
    // text, so it means something only to this model in its present order.
    if (indexes.size() != 1 || !indexes.first().isValid()) return nullptr;
    auto* data = new QMimeData();
    data->setData(folderRowMime(), QByteArray::number(indexes.first().row()));
    return data;
}

bool FolderOrderModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                    const QModelIndex& parent) {
    if (action != Qt::MoveAction || !data || !data->hasFormat(folderRowMime()) || parent.isValid()) return false;
    bool ok = false;
    const int source = data->data(folderRowMime()).toInt(&ok);
    if (!ok) return false;
    // A row of -1 means the drop hit no gap, and the folder goes to the end. The source number
    // needs no check here, as moveRows refuses one out of range.
    moveRows({}, source, 1, {}, row < 0 ? rowCount() : row);
    // The move is done: the view must not remove the source row afterwards.
    return false;
}

bool FolderOrderModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                                const QModelIndex& destinationParent, int destinationChild) {
    if (sourceParent.isValid() || destinationParent.isValid() || count != 1) return false;
    if (sourceRow < 0 || sourceRow >= rowCount() || destinationChild < 0 || destinationChild > rowCount()) return false;
    // Both gaps beside a row leave it where it is, and beginMoveRows does not accept them.
    if (destinationChild == sourceRow || destinationChild == sourceRow + 1) return false;
    // Taking the row out shifts what follows up by one. In A B C D, moving row 0 to gap 3 inserts
    // at 2 and gives B C A D; moving row 3 to gap 1 inserts at 1 and gives A D B C.
    const int target = sourceRow < destinationChild ? destinationChild - 1 : destinationChild;
    // Views are told the gap as counted before the removal, not target.
    beginMoveRows({}, sourceRow, sourceRow, {}, destinationChild);
    ClientFolder moved = folders_.takeAt(sourceRow);
    folders_.insert(target, std::move(moved));
    endMoveRows();
    return true;
}

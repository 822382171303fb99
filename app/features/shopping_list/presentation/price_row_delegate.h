#pragma once
// Paints a priced item (name, quantity and unit below it) and keeps the row's price field at its
// right: right-aligned, hint "0", accepting only what the price pattern allows.
#include <QtWidgets/QStyledItemDelegate>

namespace shoppinglist {

class PriceRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // fieldWidth: the price field's width; suffix: shown after the field (may be empty).
    PriceRowDelegate(int fieldWidth, QString suffix, QObject* parent = nullptr);
    void setSuffix(QString suffix) { suffix_ = std::move(suffix); }

    static constexpr int rowHeight = 60;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    int fieldWidth_;
    QString suffix_;
};

}  // namespace shoppinglist

#pragma once
// The question before an order goes out: the lines with their quantities and unit prices, the
// totals, an optional note and an optional delivery time (a day, then an hour; 12:00 when the
// hour is not picked). Confirming closes it with the two; cancelling or dismissing sends nothing.
#include "features/suppliers/data/supplier_catalog_models.h"
#include "features/suppliers/presentation/supplier_catalog_cart.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QDateTime>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class OverlayDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

struct SupplierCatalogOrderChoice {
    std::optional<QDateTime> deliveryAt;
    QString note;  // as typed
};

class SupplierCatalogConfirmContent : public DialogContent {
    Q_OBJECT
public:
    SupplierCatalogConfirmContent(QList<CatalogProduct> lines, SupplierCatalogCart cart, QString totals);

    // The day, then the hour, each in its own picker.
    void chooseDelivery();
    void setDeliveryAt(std::optional<QDateTime> at);
    std::optional<QDateTime> deliveryAt() const { return deliveryAt_; }

    QPlainTextEdit* noteEdit() const { return note_; }
    QPushButton* deliveryField() const { return delivery_; }
    QLabel* deliveryValue() const { return deliveryValue_; }
    QToolButton* deliveryClear() const { return clearDelivery_; }
    AppButton* confirmButton() const { return confirm_; }
    AppButton* cancelButton() const { return cancel_; }
    // Each line as shown: name, quantity with "  ×  ", unit price.
    QList<QStringList> lineTexts() const;
    QString totalsText() const;

protected:
    void retranslate() override;

private:
    static QCoro::Task<void> runChoice(QPointer<SupplierCatalogConfirmContent> self);

    QList<CatalogProduct> lines_;
    SupplierCatalogCart cart_;
    std::optional<QDateTime> deliveryAt_;
    bool choosing_ = false;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QList<QList<QLabel*>> rows_;
    QLabel* totalLabel_ = nullptr;
    QLabel* totals_ = nullptr;
    QLabel* noteLabel_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QPushButton* delivery_ = nullptr;
    QLabel* deliveryTitle_ = nullptr;
    QLabel* deliveryHint_ = nullptr;
    QLabel* deliveryValue_ = nullptr;
    QToolButton* clearDelivery_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* confirm_ = nullptr;
};

// Null without an in-window layer.
OverlayDialog* openSupplierCatalogConfirmDialog(QWidget* context, QList<CatalogProduct> lines, SupplierCatalogCart cart,
                                                QString totals);
// Nothing when cancelled or dismissed.
QCoro::Task<std::optional<SupplierCatalogOrderChoice>> showSupplierCatalogConfirmDialog(QWidget* context,
                                                                                        QList<CatalogProduct> lines,
                                                                                        SupplierCatalogCart cart,
                                                                                        QString totals);

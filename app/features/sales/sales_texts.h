#pragma once
// The sales texts: every label, hint and message of the point of sale, the checkout and the
// sales pages that share them, in Uzbek and Russian. Each getter answers in the current
// language; nothing is cached, so a language change shows at the next call.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <utility>

namespace sales {

struct SS {
    // With parameters.
    static QString discountApplied(const QString& amount, const QString& percent);
    static QString syncFailedCode(const QString& code);
    static QString soldAgainBody(const QString& saleNumber);
    // Empty for an unknown or missing reason.
    static QString tgReason(QStringView reason);
    // The type itself when it is unknown.
    static QString paymentLabel(QStringView type);
    // cash, card, terminal, bank_account, transfer, mixed (no "nasiya"), in this order.
    static QList<std::pair<QString, QString>> paymentLabels();
    // The client bot's handle, with its at sign.
    static QString clientBotHandle();

    static QString allDays();
    static QString alreadySold();
    static QString apply();
    static QString askOwner();
    static QString balanceAfter();
    static QString balanceBefore();
    static QString calcShortcuts();
    static QString calcTitle();
    static QString cancel();
    static QString checkoutBeforeAfter();
    static QString checkoutClientBalance();
    static QString cart();
    static QString cartCleared();
    static QString cartEmpty();
    static QString changeClient();
    static QString choose();
    static QString clearCart();
    static QString cloneFailed();
    static QString completeSale();
    static QString currency();
    static QString currentBalance();
    static QString deadline();
    static QString deductStock();
    static QString deleteSheet();
    static QString deleteSheetConfirm();
    static QString description();
    static QString discount();
    static QString discountAmountInvalid();
    static QString discountFailed();
    static QString discountInvalid();
    static QString discountPercent();
    static QString done();
    static QString edit();
    static QString editSale();
    static QString editSaleFailed();
    static QString editSyncClient();
    static QString errorOccurred();
    static QString expression();
    static QString filterInStockHint();
    static QString frequent();
    static QString generalClient();
    static QString generalClientOff();
    static QString generalClientOn();
    static QString hintExact();
    static QString hintLess();
    static QString hintMore();
    static QString inStockOnly();
    static QString invalidAmount();
    static QString invalidQuantity();
    static QString itemsLabel();
    static QString lastPrice();
    static QString listDays();
    static QString loadMore();
    static QString name();
    static QString negativeStockBanner();
    static QString newClient();
    static QString newLineHint();
    static QString newSheet();
    static QString noClient();
    static QString noItems();
    static QString noPermission();
    static QString noProducts();
    static QString notFound();
    static QString offline();
    static QString openClient();
    static QString openSalesCalc();
    static QString overpayToBalance();
    static QString paidAmount();
    static QString paymentTypeLabel();
    static QString pickClient();
    static QString price();
    static QString priceCatalogFailed();
    static QString priceEditHint();
    static QString priceEditTitle();
    static QString priceInvalid();
    static QString priceUpdateCatalog();
    static QString print();
    static QString printA4();
    static QString printerSettings();
    static QString product();
    static QString proformaNumber();
    static QString quantity();
    static QString receiptClient();
    static QString receiptDate();
    static QString receiptName();
    static QString receiptNumber();
    static QString receiptPaid();
    static QString receiptQty();
    static QString receiptTitle();
    static QString remainingDebt();
    static QString remove();
    static QString rename();
    static QString requiredPrice();
    static QString result();
    static QString retail();
    static QString sales();
    static QString save();
    static QString saveImage();
    static QString savePdf();
    static QString saved();
    static QString scanAdded();
    static QString scanHint();
    static QString scanNotFound();
    static QString searchProducts();
    static QString sell();
    static QString sellAgain();
    static QString seller();
    static QString sessionExpired();
    static QString settings();
    static QString shortcuts();
    static QString showAll();
    static QString showLabels();
    static QString soldAgainTitle();
    static QString soldChip();
    static QString stock();
    static QString stockBlocked();
    static QString stockLock();
    static QString structuredEditUnsupported();
    static QString structuredReadOnly();
    static QString sum();
    static QString sync();
    static QString syncFailed();
    static QString syncOffline();
    static QString tgConnectedNotSent();
    static QString tgNotSent();
    static QString tgOff();
    static QString tgResend();
    static QString tgSend();
    static QString tgSending();
    static QString tgSent();
    static QString total();
    static QString uncertain();
    // The way out of an uncertain sale, and its warning.
    static QString uncertainClose();
    static QString uncertainCloseTitle();
    static QString uncertainCloseBody();
    static QString undo();
    static QString unit();
    static QString unitPrice();
    static QString unitStale();
    static QString wholesaleTier();
};

}  // namespace sales

#pragma once
// The sales texts: every label, hint and message of the point of sale, the checkout and the
// sales pages that share them, in Uzbek and Russian. Each function answers in the current
// language; nothing is cached, so a language change shows at the next call.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <utility>

namespace sales_texts {

// With parameters.
QString discountApplied(const QString& amount, const QString& percent);
QString syncFailedCode(const QString& code);
QString soldAgainBody(const QString& saleNumber);
// Empty for an unknown or missing reason.
QString tgReason(QStringView reason);
// The type itself when it is unknown.
QString paymentLabel(QStringView type);
// cash, card, terminal, bank_account, transfer, mixed (no "nasiya"), in this order.
QList<std::pair<QString, QString>> paymentLabels();
// The client bot's handle, with its at sign.
QString clientBotHandle();

QString allDays();
QString alreadySold();
QString apply();
QString askOwner();
QString balanceAfter();
QString balanceBefore();
QString calcShortcuts();
QString calcTitle();
QString cancel();
QString checkoutBeforeAfter();
QString checkoutClientBalance();
QString cart();
QString cartCleared();
QString cartEmpty();
QString changeClient();
QString choose();
QString clearCart();
QString cloneFailed();
QString completeSale();
QString currency();
QString currentBalance();
QString deadline();
QString deductStock();
QString deleteSheet();
QString deleteSheetConfirm();
QString description();
QString discount();
QString discountAmountInvalid();
QString discountFailed();
QString discountInvalid();
QString discountPercent();
QString done();
QString edit();
QString editSale();
QString editSaleFailed();
QString editSyncClient();
QString errorOccurred();
QString expression();
QString filterInStockHint();
QString frequent();
QString generalClient();
QString generalClientOff();
QString generalClientOn();
QString hintExact();
QString hintLess();
QString hintMore();
QString inStockOnly();
QString invalidAmount();
QString invalidQuantity();
QString itemsLabel();
QString lastPrice();
QString listDays();
QString loadMore();
QString name();
QString negativeStockBanner();
QString newClient();
QString newLineHint();
QString newSheet();
QString noClient();
QString noItems();
QString noPermission();
QString noProducts();
QString notFound();
QString offline();
QString openClient();
QString openSalesCalc();
QString overpayToBalance();
QString paidAmount();
QString paymentTypeLabel();
QString pickClient();
QString price();
QString priceCatalogFailed();
QString priceEditHint();
QString priceEditTitle();
QString priceInvalid();
QString priceUpdateCatalog();
QString print();
QString printA4();
QString printerSettings();
QString product();
QString proformaNumber();
QString quantity();
QString receiptClient();
QString receiptDate();
QString receiptName();
QString receiptNumber();
QString receiptPaid();
QString receiptQty();
QString receiptTitle();
QString remainingDebt();
QString remove();
QString rename();
QString requiredPrice();
QString result();
QString retail();
QString sales();
QString save();
QString saveImage();
QString savePdf();
QString saved();
QString scanAdded();
QString scanHint();
QString scanNotFound();
QString searchProducts();
QString sell();
QString sellAgain();
QString seller();
QString sessionExpired();
QString settings();
QString shortcuts();
QString showAll();
QString showLabels();
QString soldAgainTitle();
QString soldChip();
QString stock();
QString stockBlocked();
QString stockLock();
QString structuredEditUnsupported();
QString structuredReadOnly();
QString sum();
QString sync();
QString syncFailed();
QString syncOffline();
QString tgConnectedNotSent();
QString tgNotSent();
QString tgOff();
QString tgResend();
QString tgSend();
QString tgSending();
QString tgSent();
QString total();
QString uncertain();
// The way out of an uncertain sale, and its warning.
QString uncertainClose();
QString uncertainCloseTitle();
QString uncertainCloseBody();
// The point of sale's band of sales whose outcome stayed unknown.
QString uncertainLeft(int count);
QString walkInClient();
QString uncertainCheck();
QString uncertainForget();
QString uncertainRecorded(const QString& reference);
QString uncertainNotRecorded();
QString uncertainNotFound();
QString uncertainForgetTitle();
QString uncertainForgetBody();
QString undo();
QString unit();
QString unitPrice();
QString unitStale();
QString wholesaleTier();

}  // namespace sales_texts

/*
 * Offers the wording of the returns screens as free functions. A fixed text is picked by calling
 * its function and a label for a wire value by passing that value in. Results are QStrings by
 * value, so a screen that stores one keeps the wording of that call and has to ask again to get
 * another.
 */
#pragma once
// The returns texts, in the language of the interface. They carry no placeholders: screens join
// them with values themselves ("Tan narx" + ": " + value).
#include <QtCore/QString>
#include <QtCore/QStringView>

namespace RS {

// The fixed texts run in alphabetical order without regard to case, not screen by screen, so
// damaged stands before damageStock and sources before sourceUnavailable.
QString actions();
QString amount();
QString amountInvalid();
QString bank();
QString base();
QString cancel();
QString card();
QString cash();
QString checkStatus();
QString confirm();
QString cost();
QString credit();
QString creditAmount();
QString customer();
QString customerDirDesc();
QString customerDirFrom();
QString customerDirTitle();
QString customerDirTo();
QString customerEmptyDesc();
QString customerEmptyTitle();
QString customerSourceStep();
QString damaged();
QString damageStock();
QString dateLabel();
QString debt();
QString docLabel();
QString edit();
QString empty();
QString emptyStock();
QString error();
QString exchangeRate();
QString fxNote();
QString history();
QString immutable();
QString invalid();
QString linkedAccept();
QString linkedAccepted();
QString linkedCashOnly();
QString linkedConsent();
QString linkedDamagedStock();
QString linkedInbox();
QString linkedMap();
QString linkedMappingNote();
QString linkedMappingPending();
QString linkedPending();
QString linkedReject();
QString linkedRejected();
QString linkedWithdraw();
QString linkedWithdrawn();
QString more();
QString noPermission();
QString original();
QString originalReturn();
QString otherBusiness();
QString ownBusiness();
QString paymentMethod();
QString payoutCurrency();
QString posted();
QString preview();
QString price();
QString products();
QString quantity();
QString rateInvalid();
QString reason();
QString recoveredAbandoned();
QString recoveredCompleted();
QString refund();
QString refundNote();
QString refundReverse();
QString remaining();
QString reports();
QString requestsTab();
QString required();
QString retry();
QString returnsReport();
QString reverse();
QString reversed();
QString salesHistory();
QString search();
QString sellable();
QString sources();
QString sourceUnavailable();
QString statusLabel();
QString stock();
QString stockOut();
QString supplier();
QString supplierDirDesc();
QString supplierDirTitle();
QString supplierDirTo();
QString supplierEmptyDesc();
QString supplierEmptyTitle();
QString supplierSourceStep();
QString title();
QString total();
QString uncertain();
QString unknownCost();
QString writeoff();
QString writeoffsReport();

// Wire values to texts; a value not listed comes back unchanged.
QString kindLabel(QStringView kind);
// The view does not own its characters, so the string behind it must live until the call returns.
// As unlisted input is handed back, a raw wire value in the interface points to a method without a
// text.
QString paymentLabel(QStringView method);
// Takes a status, not an operation: the two lookups differ in what they do with a value they do
// not list.
QString linkedStatusLabel(QStringView status);
// "return" and every unlisted operation read as the title.
QString linkedOperationLabel(QStringView operation);

}  // namespace RS

#pragma once
// The supplier screens' texts, in the language of the interface.
#include <QtCore/QString>

namespace suppliers_texts {

// ---- Shared ----
QString title();
QString required();
QString searchHint();
QString nameLabel();  // "Ism *"
QString phoneLabel();
QString addressLabel();
QString cancel();
QString noRights();

// ---- List page ----
QString listNearby();
QString listQuickTransaction();
QString listAddSupplier();
QString listRefresh();
// "Всего: 37" / "Jami: 37 ta".
QString listTotal(int total);
QString listColumnSupplier();
QString listColumnAddress();
QString listColumnAddedBy();
// "Баланс USD" / "USD balans".
QString listBalanceColumn(const QString& code);
QString listEmptyTitle();
QString listEmptySubtitle();
// The sort menu, in its order.
QString listSortNone();
QString listSortAlphabetical();
QString listSortAmountDesc();
QString listSortAmountAsc();

// ---- Add and edit dialogs ----
QString addTitle();
QString editTitle();
QString nameHint();
QString selectShop();
QString addAction();
QString save();
QString added();
QString saved();
QString phoneLocked();
QString photoUpdated();

// ---- Quick transaction ----
QString quickTitle();
QString quickCreateTitle();
QString notFound();
QString newSupplier();
QString optionalPhoneLabel();  // "Telefon (Ixtiyoriy)"
QString expense();
QString income();
QString amountLabel();  // "Miqdori *"
QString currencyLabel();
QString descriptionLabel();
QString descriptionHint();
QString receive();   // the income's submit
QString writeOff();  // the expense's submit
QString transactionSaved();

// ---- Record detail ----
QString recordTitle();
QString recordRetry();
QString recordCancelled();
QString recordSupplier();
QString recordPhone();
QString recordEnteredBy();
QString recordTime();
QString recordDeadline();
QString recordPaymentMethod();
QString recordSource();
QString recordSynced();
QString recordConfirmation();
QString recordWhy();
QString recordVoice();
QString recordOpenDelivery();
QString recordOpenReceipt();
QString recordCancel();
QString recordEdit();
QString recordDelete();
QString recordClose();
QString recordCancelQuestion();
QString recordCancelBody();
QString recordCancelLinked();
QString recordCancelDone();
QString recordDeleteQuestion();
QString recordDeleteBody();
QString recordDeleteLinked();
QString recordDeleteConfirm();
QString recordDeleteDone();
QString recordEditTitle();
QString recordAmount();
QString recordDescription();
QString recordSave();
QString recordUpdated();

}  // namespace suppliers_texts

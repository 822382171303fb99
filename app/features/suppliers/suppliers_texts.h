#pragma once
// The supplier screens' texts, in the language of the interface.
#include <QtCore/QString>

#include <optional>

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

// ---- Income and expense dialog ----
QString recordTitle(bool income);
QString recordSubtitle(bool income);
QString recordBalance();
QString recordPaymentMethod();
QString recordDescriptionLabel();
QString recordAttachPhoto();
QString recordAudioFile();
QString recordRemoveAttachment();

// ---- Profile ----
QString profileBack();
QString profileIncome();   // "Приход"
QString profileExpense();  // "Расход"
QString profileBalance();
QString profileCatalog();
QString profileSync();  // the sync button's tooltip and the confirmation's title
QString profileSyncQuestion();
QString profileYes();
// With a count above 0 "Синхронизировано 5 транзакций", else the plain success.
QString profileSynced(std::optional<qint64> count);
QString profileSettings();
QString profileEdit();
QString profileUploadPhoto();
QString profileRefresh();
QString profileDelete();  // the menu item and the dialog's title
QString profileDeleteQuestion();
QString profileDeleteExclude();
QString profileDeleteYes();
QString profileDeleteRefusedBalance();
QString profileDeleted();
QString profileEntryRefused();  // the disabled income or expense button's tooltip
// The orange note for what the supplier refuses; empty when it takes both.
QString profileRefusedNote(bool incomeEnabled, bool expenseEnabled);
QString profileRequestTitle();
// "Доход: разрешено · Расход: запрещено".
QString profileRequestValues(bool incomeEnabled, bool expenseEnabled);
QString profileRequestReject();
QString profileRequestAccept();
QString profileTabHistory();
QString profileTabReports();
QString profileTabOrders();
QString profileCurrencies();  // the gear's tooltip
QString profileChipTip();
QString profileUnsetPreferred();
// "Сделать USD основной валютой" / "USD ni asosiy valyuta qilish".
QString profileSetPreferred(const QString& code);
QString profilePreferredNote();

// ---- Record detail ----
QString detailTitle();
QString detailRetry();
QString detailCancelled();
QString detailSupplier();
QString detailPhone();
QString detailEnteredBy();
QString detailTime();
QString detailDeadline();
QString detailPaymentMethod();
QString detailSource();
QString detailSynced();
QString detailConfirmation();
QString detailWhy();
QString detailVoice();
QString detailOpenDelivery();
QString detailOpenReceipt();
QString detailCancel();
QString detailEdit();
QString detailDelete();
QString detailClose();
QString detailCancelQuestion();
QString detailCancelBody();
QString detailCancelLinked();
QString detailCancelDone();
QString detailDeleteQuestion();
QString detailDeleteBody();
QString detailDeleteLinked();
QString detailDeleteConfirm();
QString detailDeleteDone();
QString detailEditTitle();
QString detailAmount();
QString detailDescription();
QString detailSave();
QString detailUpdated();

// ---- Supplier catalog, cart and checkout ----
QString catalogTitle();
QString catalogSearchHint();
QString catalogReload();
QString catalogBack();
QString catalogAllFolders();
QString catalogEmptyTitle();
QString catalogEmptySubtitle();
QString catalogUnavailable();
QString catalogAdd();
QString catalogWholesale(const QString& price, const QString& minimum);
QString catalogNoMoreInStock();
QString catalogProductsCount(int count);
QString catalogTotal();
QString catalogClear();
QString catalogPlaceOrder();
QString catalogOrderSent();
QString catalogConfirmTitle();
QString catalogConfirmSubtitle();
QString catalogNoteLabel();
QString catalogDeliveryLabel();
QString catalogDeliveryOptional();
QString catalogDeliveryPick();
QString catalogDeliveryClear();
QString catalogCancel();
QString catalogConfirm();
QString catalogTimeTitle();

// ---- Reports ----
QString reportsTitle();
QString reportsRefresh();
QString reportsCreate();
QString reportsColumnType();
QString reportsColumnRange();
QString reportsColumnFormat();
QString reportsColumnCreated();
QString reportsColumnStatus();
QString reportsEmpty();
QString reportsTypeAll();
QString reportsTypeDebt();
QString reportsTypeRepayment();
QString reportsReady();
QString reportsError();
QString reportsCreating();
QString reportsFrom();
QString reportsTo();
QString reportsCurrency();
QString reportsSubmit();
QString reportsDetailsTitle();
QString reportsSupplier();
QString reportsCreator();
QString reportsClose();
QString reportsDownload();
QString reportsNotReady();

}  // namespace suppliers_texts

namespace suppliers_texts {

// ---- Orders tab ----
QString ordersTitle();
QString ordersRefresh();
QString ordersColumnOrder();
QString ordersColumnDate();
QString ordersColumnItems();
QString ordersColumnSum();
QString ordersColumnStatus();
QString ordersEmpty();
QString ordersReceived();
QString ordersReceive();
QString ordersReceiveIntoWarehouse();
QString ordersWaitTip();
QString ordersDialogTitle();
QString ordersAlreadyReceived();
QString ordersFailed();

// ---- Settings page ----
QString settingsTitle();
QString settingsMultiBalanceTitle();
QString settingsMultiBalanceText();
QString settingsKassaTitle();
QString settingsKassaText();
QString settingsSmsTitle();
QString settingsSmsShopOff();
QString settingsSmsText();
QString settingsPushTitle();
QString settingsPushShopOff();
QString settingsPushText();
QString settingsAutoAcceptTitle();
QString settingsAutoDebtsTitle();
QString settingsAutoDebtsText();
QString settingsAutoRepaymentsTitle();
QString settingsAutoRepaymentsText();

// ---- Nearby suppliers ----
QString discoveryTitle();
QString discoveryHint();
QString discoveryFailed();
QString discoveryRetry();
QString discoveryChoosePlace();
QString discoveryNoneNearby();
QString discoveryAdd();
QString discoveryAdded();
// One decimal and " km": 2 is "2.0 km".
QString discoveryDistance(double km);

}  // namespace suppliers_texts

/*
 * Offers the settings wording as plain functions rather than constants, so a text follows the
 * language in force when it is asked for. Each returns its own QString: a widget that has stored
 * one keeps the old language until it calls again, usually on a language change event. The
 * functions share no state and need no set-up order among themselves.
 */
#pragma once
// The settings texts, in Uzbek and Russian, chosen by the language at each call.
#include <QtCore/QString>

namespace settings_texts {

QString sectionAccount();
QString sectionPreferences();
QString sectionSupport();
QString wallet();
QString notificationSettings();
QString printerSettingsTitle();
QString enterVerificationCode();
QString fontSize();
QString fontSizePreview();
QString supportedPrintersTitle();
QString supportedPrintersThermal();
QString supportedPrintersWorks();
QString supportedPrintersNo();
QString supportedPrintersModels();
QString supportedPrintersEmpty();
QString supportedPrintersVerifiedOn();
QString supportedPrintersUntested();
QString supportedPrintersFooter();
QString pushNotifications();
QString pushNotificationsDescription();
QString dailyReminderTimeTitle();
QString dailyReminderTimeDesc();
QString morningGreetingTimeTitle();
QString morningGreetingTimeDesc();
QString showKassaTab();
QString showMahsulotTab();
QString smsSettingsPageTitle();
QString voiceSettingsPageTitle();
QString leaveBusiness();
// The name goes into the question as it is; an empty one leaves empty quotation marks in Russian.
QString leaveBusinessConfirm(const QString& name);
QString businessLeft(const QString& name);
QString telegramLinkFailed();
QString invitedBy();
QString phoneVerifyGateSubtitle();
QString somethingWentWrong();
QString referralRewardsTitle();
QString referralRewardChoose();
QString referralRewardConfirm();
// The date arrives already formatted, in words or digits that suit the current language.
QString referralRewardDeadline(const QString& date);
QString referralRewardFriendFallback();
QString referralRewardGrantedBalance(const QString& amount);
// The order is name, then amount. Both are strings, so the compiler does not notice if they are
// swapped.
QString referralRewardHistoryBalance(const QString& name, const QString& amount);
QString referralRewardOptionBalance();
QString referralRewardOptionBalanceAmount(const QString& amount);
// Name first, then tariff; the tariff is put in quotation marks here, so pass it without them.
QString referralRewardPendingTitle(const QString& name, const QString& tariff);
QString referralRewardSheetTitle();
// The count is a string, so the caller turns the number into text first.
QString referralRewardThisMonth(const QString& count);
QString thisMonth();
QString lastMonth();
QString thisYear();
QString allTime();
QString smsTabSent();
QString smsTabPurchased();
QString smsUsedSummary();
QString smsPurchasedSummary();
QString smsPurchasesEmpty();
QString smsPurchaseSingle();
QString smsPurchaseCombo();
QString smsPurchaseIncluded();
QString walletBalance();
QString walletHistorySummaryTitle();
QString walletHistoryTotalSpent();
QString balanceTopUpWarning();
QString mainBalance();
QString featureSmsPurchase();
QString featureClientReportGeneration();
QString featureSupplierReportGeneration();
QString featureBusinessClientsReportExport();
QString featureDailySummaryReportExport();
QString featureInstallmentCreation();
QString featureRentalCreation();
QString featureVoiceMessage();
QString featureShoppingListShare();
QString transaction();
QString statusPending();

}  // namespace settings_texts

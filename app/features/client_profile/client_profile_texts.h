#pragma once
// Texts of the client screens that take parameters or are shared between views, and the small
// label helpers of statuses. Plain pairs stay inline in the views through l10n::tr.
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

class QWidget;

// Texts that take parameters.
namespace client_profile_texts {
QString desktop_image_limit_reached(int limit);
QString sms_cost_deduction_from_limit(const QString& n);
QString sms_cost_deduction_from_balance(const QString& amount);
QString currency_default_pin_confirm(const QString& code);
QString currency_default_unpin_confirm(const QString& code);
QString desktop_file_saved(const QString& path);
}  // namespace client_profile_texts

// A status as a label: its text, colour and icon glyph.
struct StatusLabel {
    QString label;
    QColor color;
    char16_t icon = 0;
};

// The name of an SMS notice type; "—" for none and the type itself when unknown.
QString smsTypeName(const std::optional<QString>& type);
// The delivery status of an SMS, compared lower-cased; an unknown one shows as written, grey.
StatusLabel smsStatusInfo(const std::optional<QString>& status);
// The client's confirmation of a record; none for anything but accepted, rejected or pending.
std::optional<StatusLabel> confirmationStatusInfo(const std::optional<QString>& status);
// "Chiqim" for a debt, "Kirim" for a repayment.
QString transactionTitle(bool isDebt);
// A phone for display: 12 digits as "+998 90 123 45 67", anything else as stored; "—" for none.
QString formatClientPhone(const std::optional<QString>& phone);

// Ledger colours that do not follow the theme.
namespace ledgercolors {
inline QColor amber() { return QColor(0xFFFF8F00); }
inline QColor blue() { return QColor(0xFF2F80ED); }
}  // namespace ledgercolors

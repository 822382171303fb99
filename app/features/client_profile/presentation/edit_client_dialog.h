#pragma once
// Changes a client's name, phone, note and map location. A typed phone that another client of
// the shop already has is pointed out 500 ms after the last keystroke; it never blocks saving.
#include "core/time/clock.h"
#include "features/client_profile/data/client_profile_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class NoteBox;
class PrefixLineEdit;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// The field's first text: the stored phone's digits, without a leading 998 of a 12-digit number.
QString localClientPhone(const std::optional<QString>& phone);
// The phone as sent: separators removed; 12 or more characters get "+", 9 to 11 get "+998",
// shorter ones go as they are (every "+" dropped before).
QString reformatClientPhone(const QString& text);

class EditClientDialog : public DialogContent {
    Q_OBJECT
public:
    static constexpr qint64 checkDelayMs = 500;

    EditClientDialog(ProviderContainer& container, qint64 clientId, ClientInfo info, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name_; }
    PrefixLineEdit* phoneField() const { return phone_; }
    QPlainTextEdit* aboutField() const { return about_; }
    QWidget* locationRow() const { return locationRow_; }
    QLabel* locationText() const { return locationText_; }
    QToolButton* clearLocationButton() const { return clearLocation_; }
    NoteBox* duplicateWarning() const { return warning_; }
    QString warningText() const;
    QLabel* errorLine() const { return error_; }
    AppButton* saveButton() const { return save_; }
    bool isPhoneLocked() const { return info_.isBexloraUser; }
    std::optional<double> latitude() const { return latitude_; }
    std::optional<double> longitude() const { return longitude_; }

    void setPoint(std::optional<double> latitude, std::optional<double> longitude);
    void pickLocation();
    void submit();

protected:
    void retranslate() override;

private:
    void onPhoneChanged();
    void runCheck();
    void render();

    ProviderContainer& container_;
    qint64 clientId_;
    ClientInfo info_;
    std::optional<double> latitude_;
    std::optional<double> longitude_;
    bool saving_ = false;
    std::optional<QString> warning_name_;
    Timer checkTimer_;
    int checks_ = 0;

    QLabel* title_ = nullptr;
    NoteBox* warning_ = nullptr;
    QLabel* warningLabel_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* phoneLabel_ = nullptr;
    PrefixLineEdit* phone_ = nullptr;
    QLabel* phoneHelp_ = nullptr;
    QLabel* aboutLabel_ = nullptr;
    QPlainTextEdit* about_ = nullptr;
    QLabel* aboutCounter_ = nullptr;
    QWidget* locationRow_ = nullptr;
    QLabel* locationCaption_ = nullptr;
    QLabel* locationIcon_ = nullptr;
    QLabel* locationText_ = nullptr;
    QToolButton* clearLocation_ = nullptr;
    QLabel* chevron_ = nullptr;
    QLabel* error_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* save_ = nullptr;
};

EditClientDialog* openEditClientDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                       ClientInfo info);
QCoro::Task<void> showEditClientDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                       ClientInfo info);

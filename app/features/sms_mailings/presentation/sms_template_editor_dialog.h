#pragma once
// Writes one of the shop's own SMS templates: a new one, a new one seeded from another
// template, or a change of an own one. New templates wait for moderation before they can be
// sent.
//
//   const bool saved = co_await showSmsTemplateEditorDialog(page, container, existing, copyFrom);
#include "core/state/subscription.h"
#include "features/sms_mailings/data/sms_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class FlowLayout;
class ProviderContainer;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QTabWidget;
class TextField;

namespace mailings {

// The type a template is edited as: its part before "_shop_", "debt_balance_mailing" when that
// holds "mailing", else "custom".
QString editorTemplateType(const QString& sourceType);
// Each distinct {{placeholder}} of the text once, in order of first appearance.
QStringList smsPlaceholdersIn(const QString& text);
// A mailing template needs {{business_phone}} in its Uzbek text and in a Russian text it has.
bool smsTemplateMissingBusinessPhone(bool mailingType, const QString& uz, const QString& ru);
// The first rule the texts break, in the interface's language; none when they may be saved.
std::optional<QString> smsTemplateProblem(const QString& name, const QString& uz, const QString& ru, bool mailingType);
// "~n SMS (length/perSegment симв.)" of the text, n at least 1.
QString smsLengthCounterText(const QString& text);
// Puts the placeholder over the edit's selection, or at the end when it has none (the field was
// never entered); the cursor ends right after it.
void insertSmsPlaceholder(QPlainTextEdit* edit, const QString& placeholder);
// Deletes the first occurrence of the placeholder; the cursor stays where it began.
void removeSmsPlaceholder(QPlainTextEdit* edit, const QString& placeholder);

class SmsTemplateEditorDialog : public DialogContent {
    Q_OBJECT
public:
    enum class Mode { New, Copy, Edit };
    static constexpr int dialogWidth = 640;

    SmsTemplateEditorDialog(ProviderContainer& container, std::optional<SmsTemplate> existing,
                            std::optional<SmsTemplate> copyFrom, QWidget* parent = nullptr);
    ~SmsTemplateEditorDialog() override;

    Mode mode() const { return mode_; }
    QString templateType() const { return type_; }
    bool isMailingType() const { return type_.contains(u"mailing"); }
    bool missingBusinessPhone() const;
    bool isSaving() const { return saving_; }
    std::optional<QString> errorText() const { return error_; }

    QLabel* titleLabel() const { return title_; }
    TextField* nameField() const { return name_; }
    QComboBox* typeBox() const { return typeBox_; }
    QLabel* warningLabel() const { return warning_; }
    QTabWidget* tabs() const { return tabs_; }
    // Uzbek, Russian, English.
    QPlainTextEdit* contentEdit(int language) const { return contents_[language]; }
    QPlainTextEdit* activeEdit() const;
    QLabel* counterLabel() const { return counter_; }
    QList<AppButton*> placeholderChips() const { return placeholderChips_; }
    QList<AppButton*> variableChips() const { return variableChips_; }
    QLabel* noVariablesLabel() const { return noVariables_; }
    QLabel* errorLabel() const { return errorBox_; }
    QLabel* moderationNote() const { return note_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* saveButton() const { return save_; }

    void setTemplateType(const QString& type);
    void submit();

    QSize sizeHint() const override;

protected:
    void retranslate() override;
    void dialogClosed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> save(SmsTemplateUpsertPayload payload, qint64 shopId);
    void prefillFromSystem();
    void listenVariables();
    void render();
    void renderPlaceholders();
    void renderVariables();
    QList<SmsTemplateVariable> variables() const;

    ProviderContainer& container_;
    std::optional<SmsTemplate> existing_;
    std::optional<SmsTemplate> copyFrom_;
    Mode mode_;
    QString type_ = QStringLiteral("custom");
    bool saving_ = false;
    std::optional<QString> error_;
    QStringList shownPlaceholders_;
    QString shownPlaceholdersLanguage_;

    QLabel* title_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    TextField* name_ = nullptr;
    QLabel* typeLabel_ = nullptr;
    QComboBox* typeBox_ = nullptr;
    QLabel* warning_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QPlainTextEdit* contents_[3] = {};
    QLabel* counter_ = nullptr;
    QWidget* placeholderBox_ = nullptr;
    FlowLayout* placeholderFlow_ = nullptr;
    QList<AppButton*> placeholderChips_;
    QLabel* variablesHeading_ = nullptr;
    QLabel* noVariables_ = nullptr;
    QWidget* variableBox_ = nullptr;
    FlowLayout* variableFlow_ = nullptr;
    QList<AppButton*> variableChips_;
    QLabel* errorBox_ = nullptr;
    QLabel* note_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* save_ = nullptr;
    Subscriptions subscriptions_;
    Subscription variablesSubscription_;
};

// existing present: edit mode. Else copyFrom present: a new template seeded from it. Else a new
// template. Null without an in-window layer.
SmsTemplateEditorDialog* openSmsTemplateEditorDialog(QWidget* context, ProviderContainer& container,
                                                     std::optional<SmsTemplate> existing = std::nullopt,
                                                     std::optional<SmsTemplate> copyFrom = std::nullopt);
// The same, awaited: true once a template was created or updated, false otherwise.
QCoro::Task<bool> showSmsTemplateEditorDialog(QWidget* context, ProviderContainer& container,
                                              std::optional<SmsTemplate> existing = std::nullopt,
                                              std::optional<SmsTemplate> copyFrom = std::nullopt);

}  // namespace mailings

#include "features/sms_mailings/presentation/sms_template_editor_dialog.h"

namespace mailings {

SmsTemplateEditorDialog* openSmsTemplateEditorDialog(QWidget*, ProviderContainer&, std::optional<SmsTemplate>,
                                                     std::optional<SmsTemplate>) {
    return nullptr;
}

QCoro::Task<bool> showSmsTemplateEditorDialog(QWidget*, ProviderContainer&, std::optional<SmsTemplate>,
                                              std::optional<SmsTemplate>) {
    co_return false;
}

}  // namespace mailings

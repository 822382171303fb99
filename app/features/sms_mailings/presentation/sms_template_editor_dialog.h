#pragma once
// Writes one of the shop's own SMS templates: a new one, a new one seeded from another
// template, or a change of an own one. New templates wait for moderation before they can be
// sent.
//
//   const bool saved = co_await showSmsTemplateEditorDialog(page, container, existing, copyFrom);
#include "features/sms_mailings/data/sms_models.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;

namespace mailings {

class SmsTemplateEditorDialog;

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

#pragma once
// Runs an action offered under an answer: each opens one of the program's own dialogs or pages,
// pre-filled from the action's parameters, so the user finishes what the assistant suggested.
#include "core/permissions/capabilities.h"
#include "core/state/provider.h"
#include "features/ai_support/data/ai_support_actions.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ProviderContainer;
class QWidget;

namespace ai_support {

// Whether the user may run the action: an owner may run every one, a seller the ones his
// permissions allow.
bool aiActionAllowed(const QString& action, const Capabilities& capabilities);

// The dialogs the actions open (the test kit's fakes stand in for them in tests).
struct AiActionDialogs {
    std::function<QCoro::Task<void>(QWidget* context)> addClient;
    std::function<QCoro::Task<void>(QWidget* context)> importClients;
    std::function<QCoro::Task<void>(QWidget* context, std::optional<QString> name, std::optional<QString> phone)>
        addSupplier;
    // True when a product was created.
    std::function<QCoro::Task<bool>(QWidget* context, std::optional<QString> name, std::optional<double> price)>
        createProduct;
    std::function<QCoro::Task<void>(QWidget* context, qint64 clientId, std::optional<double> amount,
                                    std::optional<qint64> shopId)>
        addDebt;
};
extern const Provider<AiActionDialogs> aiActionDialogsProvider;

// The location of an import draft's review: the id as one encoded segment.
QString aiImportReviewLocation(const QString& draftId);

class AiActionLauncher {
public:
    static constexpr qint64 debtDialogDelayMs = 50;

    // Completes when what the action opened has closed (the debt dialog for add_debt). context
    // is the chat page: the debt dialog opens only while it is still there.
    static QCoro::Task<void> launch(QWidget* context, ProviderContainer& container, AiChatAction action);
};

}  // namespace ai_support

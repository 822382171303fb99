#pragma once
// The second-direction proposals of a demo chat as the service reports them: a proposal stays
// "one_sided" while its link waits for an answer, reads "disputed" once a refusal of that role
// followed it, and "agreed" otherwise (the link was joined).
#include <QtCore/QList>
#include <QtCore/QtGlobal>

#include <optional>

#include "shared/models/json.h"

namespace devserver {

// messages oldest first; waitingLink is the link still waiting for our answer, if any.
void settleDemoDirectionCards(QList<Json>& messages, std::optional<qint64> waitingLink);

}  // namespace devserver

#pragma once
// What the linked return page reads from a request and the card it shows of it: who proposed
// what to whom, its state, the return concerned from either side, the refund's money and the
// server's previews of a mapping.
#include "shared/models/json.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

class CardFrame;
class QWidget;

// The kind of return the request is for the shop viewing it: "own_kind" when it is a text, else
// the snapshot's kind when this shop sent the request, else that kind's mirror.
QString linkedOwnKind(const Json& request, std::optional<qint64> viewingShopId);
// Whether the request moves only money ("refund", "refund_reversal"): its answers need the
// refund right, and its note says stock stays.
bool linkedMoneyOnly(QStringView operation);
// The note under the status: money only, or both businesses' consent.
QString linkedNote(QStringView operation);
// "/returns/linked/:id" takes a decimal integer only.
std::optional<qint64> linkedRouteId(const QString& text);

CardFrame* linkedReturnCard(const Json& request, const QString& ownKind, QWidget* parent);

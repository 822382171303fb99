#pragma once
// Random version-4 UUIDs from the system's secure source: 36 lower-case characters, every
// random digit drawn on its own. Idempotency keys, local line keys, rating interactions.
#include <QtCore/QString>

QString uuidV4();

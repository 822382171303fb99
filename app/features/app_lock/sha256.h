#pragma once
// SHA-256 (FIPS 180-4) computed by the lock itself, so a PIN's hash never depends on which
// crypto library a build happens to carry.
#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

namespace pinlock {

// The 32-byte digest of data.
QByteArray sha256(QByteArrayView data);

}  // namespace pinlock

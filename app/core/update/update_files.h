#pragma once
// The update folder and the files in it. The folder is the user's own (under the user's cache
// folder, never a shared temporary one), created owner-only and refused when it is a link, so
// nobody else can plant or swap the installer that gets started.
#include "core/state/provider.h"
#include "core/update/update_manifest.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace update {

inline constexpr const char* folderName = "Bexlora-update";

// The user's cache folder joined with "Bexlora-update".
QString defaultUpdateDirectory();

// Creates the folder (and its parents) with owner-only rights when missing, and checks that it
// is a real folder, not a link. The reason when it is not usable.
std::optional<QString> prepareDirectory(const QString& dir);

// Deletes every file in the folder, skipping those that cannot be deleted. A link is never
// emptied (its target could be anybody's folder).
void cleanDirectory(const QString& dir);

// "Bexlora-Setup-<version>.exe", the version as parsed: text around it never reaches the name.
QString installerFileName(const Version& version);
QString installerPath(const QString& dir, const Version& version);

// The SHA-256 of a file in lower-case hex, streamed on a worker thread; nothing when the file
// cannot be read.
QCoro::Task<std::optional<QString>> sha256OfFile(QString path);

}  // namespace update

// Where the update folder is; tests point it at a temporary folder.
extern const Provider<QString> updateDirectoryProvider;

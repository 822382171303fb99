/*
 * Prepares and empties the update folder, names the installer in it and computes a file's SHA-256.
 * Both folder functions look for a link first, so neither changes rights or deletes files through
 * one.
 */
#include "core/update/update_files.h"

#include "shared/l10n/l10n.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace update {

QString defaultUpdateDirectory() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return QDir(cache).filePath(QString::fromLatin1(folderName));
}

namespace {
// Covers symbolic links as well as Windows junctions and shortcut files.
bool isLink(const QFileInfo& info) { return info.isSymLink() || info.isJunction() || info.isShortcut(); }
}  // namespace

std::optional<QString> prepareDirectory(const QString& dir) {
    const QFileInfo info(dir);
    const QString unusable =
        l10n::tr(u"Папка обновлений недоступна: ", u"Yangilanish papkasidan foydalanib bo'lmadi: ") +
        QDir::toNativeSeparators(dir);
    // The link test comes first because exists() follows a link: one with a missing target would
    // look like a folder still to be created.
    if (isLink(info) || (info.exists() && !info.isDir())) return unusable;
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (!info.exists()) {
        const QString parent = info.absolutePath();
        // Only the last folder gets the owner-only rights; missing parents get the default ones.
        // mkdir also fails if the folder has appeared since the check, and it is then refused.
        if (!QDir().mkpath(parent) || !QDir().mkdir(dir, ownerOnly)) return unusable;
    } else {
        QFile::setPermissions(dir, ownerOnly);
    }
    return std::nullopt;
}

void cleanDirectory(const QString& dir) {
    const QFileInfo info(dir);
    if (!info.isDir() || isLink(info)) return;
    // Lists files, hidden and system ones included; subfolders stay.
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) QFile::remove(entry.filePath());  // a failure is skipped
}

QString installerFileName(const Version& version) { return u"Bexlora-Setup-"_s + version.toString() + u".exe"_s; }

QString installerPath(const QString& dir, const Version& version) {
    return QDir(dir).filePath(installerFileName(version));
}

QCoro::Task<std::optional<QString>> sha256OfFile(QString path) {
    // The worker gets its own copy of the path, and the file is read piece by piece, so a large
    // installer neither blocks the caller nor fills memory.
    QFuture<std::optional<QString>> running = QtConcurrent::run([path]() -> std::optional<QString> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!hash.addData(&file)) return std::nullopt;
        return QString::fromLatin1(hash.result().toHex());
    });
    std::optional<QString> digest = co_await running;
    co_return digest;
}

}  // namespace update

const Provider<QString> updateDirectoryProvider([](Ref) { return update::defaultUpdateDirectory(); });

/*
 * Keeps the Linux autostart entry in step with a flag: sync() either removes the desktop file or
 * writes it whole, and returns a failed step as text in Result. The old entry is not read, so
 * enabling again replaces it with one for the path given.
 */
#include "core/desktop/autostart.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>

using namespace Qt::StringLiterals;

namespace {

// XDG_CONFIG_HOME (else ~/.config)/autostart/bexlora.desktop.
QString entryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/autostart/bexlora.desktop"_s;
}

// A quoted Exec argument of the desktop entry format: inside double quotes ", `, $ and \ take a
// backslash, and a literal % is written %% (field codes).
QString quotedExecArgument(const QString& path) {
    QString out;
    out.reserve(path.size() + 2);
    out += u'"';
    // The path /opt/50% x comes out as "/opt/50%% x", quotes included.
    for (QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') out += u'\\';
        if (c == u'%') out += u'%';
        if (c == u'\n' || c == u'\r') continue;  // a line break would end the entry
        out += c;
    }
    out += u'"';
    return out;
}

autostart::Result failure(const QString& error) { return {false, error.toStdString()}; }

}  // namespace

namespace autostart {

Result sync(bool enabled, const std::string& executablePath) {
    const QString path = entryPath();
    if (!enabled) {
        // A missing file counts as success; only one that exists and cannot be removed is an
        // error.
        if (QFile::exists(path) && !QFile::remove(path)) return failure(u"cannot remove "_s + path);
        return {};
    }
    // QSaveFile does not create folders, and mkpath() also succeeds when the folder is already
    // there.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return failure(u"cannot create the folder of "_s + path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return failure(path + u": "_s + file.errorString());
    const QString exec = quotedExecArgument(QString::fromStdString(executablePath)) + u" --minimized"_s;
    const QString entry =
        u"[Desktop Entry]\n"
        u"Type=Application\n"
        u"Name=Bexlora\n"
        u"Icon=bexlora\n"
        u"Exec="_s +
        exec +
        u"\n"
        u"X-GNOME-Autostart-enabled=true\n"_s;
    file.write(entry.toUtf8());
    // commit() also reports an earlier failed write, and until it succeeds the previous entry
    // stays untouched.
    if (!file.commit()) return failure(path + u": "_s + file.errorString());
    return {};
}

}  // namespace autostart

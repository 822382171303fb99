/*
 * Grabs a widget into a PNG inside a screenshots folder that is created on demand.
 */
#include "testkit/screenshot.h"

#include <QtCore/QDir>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#ifndef BEXLORA_BUILD_DIR
#define BEXLORA_BUILD_DIR "."
#endif

namespace testkit {

QString screenshotDir() {
    const QString dir = QString::fromUtf8(BEXLORA_BUILD_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir;
}

QString saveScreenshot(QWidget* widget, const QString& name) {
    if (!widget) return {};
    // A name containing a subfolder fails to save unless that subfolder exists, since only the
    // screenshots folder is created.
    const QString path = QDir(screenshotDir()).filePath(name + QStringLiteral(".png"));
    return widget->grab().save(path) ? path : QString();
}

}  // namespace testkit

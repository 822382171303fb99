#pragma once
// Saves a widget's picture under the build folder (build/screenshots/<name>.png) for review.
// Screenshots are never committed.
#include <QtCore/QString>

class QWidget;

namespace testkit {
// Returns the file written, or empty on failure.
QString saveScreenshot(QWidget* widget, const QString& name);
QString screenshotDir();
}  // namespace testkit

// Precompiled for every library: the Qt and coroutine headers most files include. The JSON
// library stays out: only the files that read or write JSON include it (shared/models/json_io.h).
#pragma once
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QList>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QVariant>
#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QDebug>
#include <QtCore/QByteArray>
#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <qcoro/qcorotask.h>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

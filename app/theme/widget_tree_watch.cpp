#include "theme/widget_tree_watch.h"

#include <QtCore/QDebug>
#include <QtCore/QObject>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <vector>

using namespace Qt::StringLiterals;

namespace {
QString nameOf(const QObject* o) {
    QString out = QString::fromLatin1(o->metaObject()->className());
    if (!o->objectName().isEmpty()) out += u" \""_s + o->objectName() + u'"';
    return out;
}

// The widget and its ancestors, nearest first: enough to find the handler.
QString pathOf(const QObject* o) {
    QStringList parts;
    for (; o && parts.size() < 6; o = o->parent()) parts << nameOf(o);
    return parts.join(u" in "_s);
}
}  // namespace

class WidgetTreeWatch::Links {
public:
    explicit Links(const char* change) : change_(change) {}

    // Every widget there is: a deletion anywhere in the tree is one that Qt's walk may read.
    void watchAll() {
        const QWidgetList widgets = QApplication::allWidgets();
        connections_.reserve(size_t(widgets.size()));
        for (QWidget* w : widgets)
            connections_.push_back(QObject::connect(w, &QObject::destroyed, [this](QObject* gone) { deleted(gone); }));
    }

    void stop() {
        for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
        connections_.clear();
    }

    QStringList deletions;

private:
    void deleted(QObject* gone) {
        // In its destructor the widget is a QObject only; its name and parent are still there.
        QString where = gone->objectName().isEmpty() ? u"a widget"_s : u'"' + gone->objectName() + u'"';
        if (gone->parent()) where += u" in "_s + pathOf(gone->parent());
        deletions << where;
        const QString text = u"A widget was deleted while a "_s + QString::fromLatin1(change_) +
                             u" change was delivered (defer the deletion, or change the widget in place): "_s + where;
        // At once: Qt's walk reads the deleted widget soon after, and may crash before any report.
        if (strict_) qFatal("%s", qPrintable(text));
        qWarning().noquote() << text;
    }

    const char* change_;
    const bool strict_ = qEnvironmentVariableIntValue("BEXLORA_STRICT_WIDGET_TREE") != 0;
    std::vector<QMetaObject::Connection> connections_;
};

WidgetTreeWatch::WidgetTreeWatch(const char* change) : links_(std::make_unique<Links>(change)) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) links_->watchAll();
}

WidgetTreeWatch::~WidgetTreeWatch() { links_->stop(); }

QStringList WidgetTreeWatch::deletions() const { return links_->deletions; }

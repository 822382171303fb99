#pragma once
// A widget's rebuild on a theme change, run once after the change has been delivered. Qt's style
// sheet walks the widget tree from a list it took before the walk, so a child deleted while a
// style or palette change reaches its parent is read after it is gone; a rebuild that makes new
// children waits for the walk to end. Several changes of one switch (style, palette, font) make
// one rebuild. Owned by the widget: a queued rebuild dies with it.
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QEvent;

class RestyleLater {
public:
    RestyleLater(QWidget* owner, std::function<void()> rebuild);
    RestyleLater(const RestyleLater&) = delete;
    RestyleLater& operator=(const RestyleLater&) = delete;

    // Queues the rebuild when the event is a theme change; true when it was one.
    bool onChange(const QEvent* event);
    void request();

private:
    QPointer<QWidget> owner_;
    std::function<void()> rebuild_;
    bool queued_ = false;
};

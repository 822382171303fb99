#pragma once
// Watches the widget tree while Qt delivers a change of style, palette or font to it. Qt's style
// sheet walks the tree from lists of widgets it took before, so a widget that a handler deletes
// there (a restyle that makes a new child in place of the old) is read after it is gone: a crash
// that AddressSanitizer cannot see, since the read is in Qt's own code. Such a deletion is named
// with the widget that lost the child as a warning; where BEXLORA_STRICT_WIDGET_TREE is 1 (the
// tests), the program stops on it.
#include <QtCore/QStringList>

#include <memory>

class WidgetTreeWatch {
public:
    explicit WidgetTreeWatch(const char* change);
    ~WidgetTreeWatch();
    WidgetTreeWatch(const WidgetTreeWatch&) = delete;
    WidgetTreeWatch& operator=(const WidgetTreeWatch&) = delete;

    // What lost a widget while the change ran, one line per deletion.
    QStringList deletions() const;

private:
    class Links;  // the links to every widget's destroyed()
    std::unique_ptr<Links> links_;
};

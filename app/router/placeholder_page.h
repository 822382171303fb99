#pragma once
// The honest stand-in for a page that is not built yet: it names the page and where it is.
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class EmptyState;
struct RouteMatch;

class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    PlaceholderPage(QString pageName, QString location, QWidget* parent = nullptr);

    QString pageName() const { return pageName_; }
    QString location() const { return location_; }
    // The title (the page's name) and the message (a note in the current language, then the location).
    EmptyState* state() const { return state_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QString pageName_;
    QString location_;
    EmptyState* state_ = nullptr;
};

// "This page is coming soon", in the current language.
QString comingSoonText();

QWidget* makePlaceholderPage(const QString& pageName, const RouteMatch& match);

// The same note for a dialog that is not built yet: titled, closed by its button, Esc or a click
// outside. Completes when it closes (at once without an overlay host).
QCoro::Task<void> showPlaceholderDialog(QWidget* context, QString title);

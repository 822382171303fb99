#pragma once
// The honest stand-in for a page that is not built yet: the page's title in the user's language
// and a note that it is coming.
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
    // The title (the page's own, see placeholderTitle) and the note that it is coming.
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

// The title of the page at location in the current language: the navigation item's label for
// the item's page and the pages under it, else the page's own title; "page not found" when no
// page is known there.
QString placeholderTitle(QStringView location);

QWidget* makePlaceholderPage(const QString& pageName, const RouteMatch& match);

// The same note for a dialog that is not built yet: titled, closed by its button, Esc or a click
// outside. Completes when it closes (at once without an overlay host).
QCoro::Task<void> showPlaceholderDialog(QWidget* context, QString title);

#pragma once
// The honest stand-in for a page that is not built yet: it names the page and where it is.
#include <QtCore/QString>
#include <QtWidgets/QWidget>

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

QWidget* makePlaceholderPage(const QString& pageName, const RouteMatch& match);

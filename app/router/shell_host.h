#pragma once
// The frame of the signed-in pages: it holds their stack and shows the top one. The program's
// frame (the navigation shell) derives from it and places the stack inside its own layout; the
// router builds whichever frame shellFactoryProvider makes, this bare one by default.
#include "core/state/provider.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

class ProviderContainer;
class QStackedWidget;

class ShellHost : public QWidget {
    Q_OBJECT
public:
    explicit ShellHost(QWidget* parent = nullptr);

    // The host takes the page; it stays until removePage.
    void addPage(QWidget* page);
    void removePage(QWidget* page);
    virtual void showPage(QWidget* page, const QString& location);

    QWidget* currentPage() const;
    // The location of the page shown (what the sidebar highlights).
    QString location() const { return location_; }

protected:
    // A frame that lays out pageStack() itself passes false.
    ShellHost(QWidget* parent, bool layOutPages);
    QStackedWidget* pageStack() const { return pages_; }

private:
    QStackedWidget* pages_ = nullptr;
    QString location_;
};

using ShellFactory = std::function<ShellHost*(ProviderContainer& container, QWidget* parent)>;
// What builds the frame when the first signed-in page is shown.
extern const Provider<ShellFactory> shellFactoryProvider;

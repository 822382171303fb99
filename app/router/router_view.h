#pragma once
// Shows the page of the router's top entry. Pages of entries below stay alive (hidden), so
// going back finds a page as it was left; a page whose entry leaves the stack is deleted.
// Signed-in pages sit inside the shell host, the others directly here.
#include "router/router.h"
#include "router/shell_host.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class ProviderContainer;
class QStackedLayout;

class RouterView : public QWidget {
    Q_OBJECT
public:
    RouterView(ProviderContainer& container, Router& router, QWidget* parent = nullptr);
    ~RouterView() override;

    // The routed page shown, or null before the router started.
    QWidget* currentPage() const;
    // The page of a stack entry, when it was built.
    QWidget* pageOf(quint64 entryKey) const;
    // Null while no entry is inside the shell.
    ShellHost* shell() const { return shell_; }

private:
    void sync();
    QWidget* build(const Router::Entry& entry);
    void discard(QWidget* page);

    ProviderContainer& container_;
    QPointer<Router> router_;
    QStackedLayout* stack_ = nullptr;
    QPointer<ShellHost> shell_;
    QHash<quint64, QPointer<QWidget>> pages_;
    QWidget* empty_ = nullptr;
    bool syncing_ = false;
    bool syncAgain_ = false;
};

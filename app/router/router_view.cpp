/*
 * Keeps the widgets in step with the router's stack. Every stackChanged runs sync, which discards
 * pages whose entry key is gone, builds the top entry's page if it has none and shows it, directly
 * in the layout or through the shell host. The shell is made for the first entry that needs it and
 * dropped with the last one. Building a page can navigate and so call sync again, which is why
 * sync loops over its work and does not nest.
 */
#include "router/router_view.h"

#include "core/desktop/freed_memory.h"
#include "core/state/container.h"
#include "router/placeholder_page.h"
#include "router/shell_host.h"

#include <QtCore/QDebug>
#include <QtCore/QSet>
#include <QtWidgets/QStackedLayout>

#include <exception>

using namespace Qt::StringLiterals;

RouterView::RouterView(ProviderContainer& container, Router& router, QWidget* parent)
    : QWidget(parent), container_(container), router_(&router) {
    setObjectName(u"routerView"_s);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    empty_ = new QWidget(this);  // before the first location: an empty box
    stack_->addWidget(empty_);
    connect(&router, &Router::stackChanged, this, &RouterView::sync);
    // Picks up a stack the router already had before this view was connected.
    sync();
}

RouterView::~RouterView() = default;

QWidget* RouterView::currentPage() const {
    QWidget* shown = stack_->currentWidget();
    if (shown == empty_) return nullptr;
    if (shell_ && shown == shell_) return shell_->currentPage();
    return shown;
}

QWidget* RouterView::pageOf(quint64 entryKey) const { return pages_.value(entryKey); }

QWidget* RouterView::build(const Router::Entry& entry) {
    QWidget* page = nullptr;
    try {
        if (entry.build) page = entry.build(container_, entry.match);
    } catch (const std::exception& e) {
        qWarning().noquote() << u"Page failed to build for "_s + entry.match.path + u": "_s +
                                    QString::fromUtf8(e.what());
    }
    // Reached when the entry has no builder, the builder threw or it returned null, so sync gets a
    // widget to show in each case.
    if (!page) page = makePlaceholderPage(u"NotFound"_s, entry.match);
    return page;
}

void RouterView::discard(QWidget* page) {
    if (!page) return;
    if (shell_) shell_->removePage(page);
    stack_->removeWidget(page);
    page->hide();
    // The heap a page held (its lists, their answers, its caches) goes back to the system once
    // it is gone: over a day of pages, the allocator would otherwise keep the most it ever held.
    QObject::connect(page, &QObject::destroyed, [] { freedmemory::releaseSoon(); });
    // Later: the page may be the one whose click handler navigated.
    page->deleteLater();
}

void RouterView::sync() {
    if (syncing_) {
        // A nested call only leaves a mark. Running it here would change pages_ while the outer
        // call holds a reference into it.
        syncAgain_ = true;
        return;
    }
    syncing_ = true;
    do {
        syncAgain_ = false;
        if (!router_) break;
        // A copy, so that top stays valid when building its page changes the router's stack.
        const QList<Router::Entry> entries = router_->entries();
        QSet<quint64> live;
        bool anyInShell = false;
        for (const Router::Entry& e : entries) {
            live.insert(e.key);
            anyInShell = anyInShell || e.inShell;
        }
        for (auto it = pages_.begin(); it != pages_.end();) {
            if (live.contains(it.key())) {
                ++it;
                continue;
            }
            discard(it.value());
            it = pages_.erase(it);
        }
        if (entries.isEmpty()) {
            stack_->setCurrentWidget(empty_);
        } else {
            const Router::Entry& top = entries.back();
            // Adds an empty slot for a new entry. A page destroyed elsewhere also reads as null
            // here and is built again.
            QPointer<QWidget>& slot = pages_[top.key];
            if (!slot) {
                // Built outside the shell first: building may navigate, and then sync runs again.
                QWidget* page = build(top);
                // Stored even if the build navigated away: the next pass then finds the key gone
                // and discards the page.
                slot = page;
                if (top.inShell) {
                    if (!shell_) {
                        shell_ = container_.read(shellFactoryProvider)(container_, this);
                        stack_->addWidget(shell_);
                    }
                    shell_->addPage(page);
                } else {
                    stack_->addWidget(page);
                }
            }
            if (top.inShell) {
                shell_->showPage(slot, top.match.location);
                stack_->setCurrentWidget(shell_);
            } else {
                stack_->setCurrentWidget(slot);
            }
        }
        if (!anyInShell && shell_) {
            stack_->removeWidget(shell_);
            shell_->hide();
            shell_->deleteLater();
            // Cleared at once, since deleteLater leaves the pointer set until the event loop runs
            // and a new in-shell entry would use the dying shell.
            shell_ = nullptr;
        }
    } while (syncAgain_);
    syncing_ = false;
}

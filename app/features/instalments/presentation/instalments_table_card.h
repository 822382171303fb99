#pragma once
// The card every instalment table sits in: its head, a divider, a strip that runs while a shown
// list reloads, the body (a spinner, the error view with retry, the centred empty text or the
// rows) and, when the list has more than one page, a divider and the pager.
#include "core/network/paginator.h"
#include "core/state/async_value.h"

#include <QtWidgets/QStackedWidget>

#include <functional>

class AsyncStack;
class CardFrame;
class PaginationBar;
class ProgressLine;
class QLabel;
class QListView;
class TableHeaderRow;

struct InstalmentsTableCard {
    CardFrame* card = nullptr;
    ProgressLine* progress = nullptr;
    AsyncStack* body = nullptr;
    QStackedWidget* content = nullptr;
    QLabel* empty = nullptr;
    QListView* list = nullptr;
    QWidget* pagerDivider = nullptr;
    PaginationBar* pager = nullptr;

    // Shows what a loader holds: rows empty or not, the spinner, or the error.
    template <class T>
    const T* show(const AsyncValue<T>& value, bool (*isEmpty)(const T&)) {
        const T* loaded = value.valueIf();
        showState(loaded != nullptr, value.isLoading(), value.hasError() ? value.error().message : QString(),
                  value.hasError(), loaded && isEmpty(*loaded));
        return loaded;
    }
    // The pager under the rows only while there is more than one page.
    void showPager(const Paginator& paginator);
    void hidePager();

private:
    void showState(bool loaded, bool loading, const QString& error, bool failed, bool empty);
};

// header: the table's head, which the card takes over. compactPager: previous, the pages and
// next only (no first and last).
InstalmentsTableCard instalmentsTableCard(QWidget* parent, TableHeaderRow* header, const QString& listName,
                                          std::function<void()> retry, std::function<void(int)> onPage,
                                          bool compactPager);

/*
 * Puts the real page into a real window so that tests can click and type as a user would. The
 * constructor prepares the application, starts the base rig and then builds the window and its
 * overlay host; a test calls showPage next and settle after each action. The dialog and toast
 * helpers read from the host, the row helpers from the last page shown.
 */
#pragma once
// The rig of the shop page's tests: the shop rig with a window whose in-window layer runs on the
// test container's clock, and the page shown in it.
#include "features/shop/presentation/shop_form_dialog.h"
#include "features/shop/presentation/shop_list_model.h"
#include "features/shop/presentation/shop_page.h"
#include "features/shop/shop_test_support.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"

#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace shoppagetest {

struct PageRig : shopfeaturetest::Rig {
    explicit PageRig(std::vector<Json> shops = {shopfeaturetest::shopJson(3, "Bir"),
                                                shopfeaturetest::shopJson(4, "Ikki", "SELLER")},
                     bool load = true)
        : shopfeaturetest::Rig(std::move(shops), false) {
        widgettest::prepareApplication();
        begin();
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
        if (load) selectShop(3);
    }
    // The window takes the page with it while the base rig's container, which the page refers to,
    // is still alive.
    ~PageRig() { window.reset(); }

    ShopPage* showPage(QSize size = {1280, 800}) {
        window->resize(size);
        // A fixed size keeps the layout's minimum from enlarging the window, so the page is tested
        // at the size asked for.
        window->setFixedSize(size);
        page = new ShopPage(container(), window.get());
        window->layout()->addWidget(page);
        page->show();
        settle();
        return page;
    }
    void settle() {
        tc->settle();
        // Advancing by zero lets timers that are already due run without time passing; the second
        // settle finishes the work they started.
        tc->advance(0);
        tc->settle();
    }
    QRect rowRect(int row) const { return page->list()->visualRect(page->model()->index(row)); }
    // visualRect gives viewport coordinates, so the click goes to the viewport.
    void clickRow(int row) { QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, rowRect(row).center()); }
    // Null when no dialog is open or when the top one holds something other than the shop form.
    ShopFormDialog* form() const {
        OverlayDialog* top = host->topDialog();
        return top ? qobject_cast<ShopFormDialog*>(top->content()) : nullptr;
    }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }

    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    ShopPage* page = nullptr;
};

}  // namespace shoppagetest

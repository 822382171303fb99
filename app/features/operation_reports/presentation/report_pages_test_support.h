#pragma once
// The report screens' rig: the reports rig with a window for the page and its dialogs.
#include "features/operation_reports/operation_reports_test_support.h"
#include "features/operation_reports/presentation/operation_report_page.h"
#include "features/operation_reports/presentation/report_table_model.h"
#include "features/operation_reports/presentation/report_toolbar.h"
#include "features/operation_reports/presentation/report_view.h"
#include "router/navigator.h"
#include "shared/format/calendar_days.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtTest/QTest>

namespace opreportstest {

struct UiRig {
    // role: the user's role in shop 3; accountType: the session's own type.
    explicit UiRig(const char* role = "OWNER", QString accountType = QStringLiteral("OWNER"), bool demo = false,
                   QSize size = {1280, 800})
        : rig(demo, false), host(size) {
        rig.extraOverrides = {navigatorProvider.overrideWithInstance(nav)};
        rig.start();
        // The demo's documents lie around the real day.
        rig.setToday(demo ? format::localDay(Clock::system().nowMs()) : QDate(2024, 3, 5));
        if (!demo) rig.selectShop3(role, accountType);
    }
    ProviderContainer& container() { return rig.container(); }
    // A new view's first load starts at the next turn of the clock.
    void settle() { rig.tc->settleAnswers(); }
    bool runUntil(const std::function<bool()>& pred) { return rig.tc->runUntil(pred); }
    opreports::OperationReportPage* open(opreports::OperationReportPageArgs args) {
        delete page;
        page = host.setContent(new opreports::OperationReportPage(container(), args));
        settle();
        return page;
    }
    opreports::ReportView* view() const { return page ? page->currentView() : nullptr; }
    OverlayDialog* dialog() const { return overlaytest::topDialog(*host.host); }
    void click(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settle();
    }

    testkit::RecordingNavigator nav;  // outlives the container that hands it out
    Rig rig;
    widgettest::HostFixture host;
    opreports::OperationReportPage* page = nullptr;
};

}  // namespace opreportstest

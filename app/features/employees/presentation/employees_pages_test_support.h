#pragma once
// The employees screens' rig: the employees rig with a window for pages and dialogs and the
// recording navigator.
#include "features/employees/employees_test_support.h"
#include "router/navigator.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtWidgets/QLabel>

namespace employeestest {

struct UiRig {
    // role: the user's role in shop 3; accountType: the session's own type.
    explicit UiRig(const char* role = "OWNER", QString accountType = QStringLiteral("OWNER"), bool demo = false,
                   QSize size = {1280, 800})
        : rig(demo, false), host(size) {
        rig.extraOverrides = {navigatorProvider.overrideWithInstance(nav)};
        rig.start();
        if (!demo) rig.selectShop3(role, accountType);
    }
    ProviderContainer& container() { return rig.container(); }
    void settle() { rig.tc->settleAnswers(); }
    bool runUntil(const std::function<bool()>& pred) { return rig.tc->runUntil(pred); }
    QStringList toasts() const { return overlaytest::toastTexts(*host.host); }
    OverlayDialog* dialog() const { return overlaytest::topDialog(*host.host); }
    QStringList errors(QWidget* root) const {
        QStringList out;
        for (QLabel* l : root->findChildren<QLabel*>())
            if (l->property("role").toString() == u"error" && l->isVisible() && !l->text().isEmpty()) out << l->text();
        return out;
    }

    testkit::RecordingNavigator nav;  // outlives the container that hands it out
    Rig rig;
    widgettest::HostFixture host;
};

}  // namespace employeestest

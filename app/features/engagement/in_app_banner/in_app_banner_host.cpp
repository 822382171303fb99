#include "features/engagement/in_app_banner/in_app_banner_host.h"

#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

InAppBannerHost::InAppBannerHost(ProviderContainer& container, QWidget* child, QWidget* parent)
    : QWidget(parent), container_(container), child_(child) {
    setObjectName(u"inAppBannerHost"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    slot_ = new QWidget(this);
    slot_->setObjectName(u"inAppBannerSlot"_s);
    slot_->hide();
    column->addWidget(slot_);
    column->addWidget(child_, 1);
}

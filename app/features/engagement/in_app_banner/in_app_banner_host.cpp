#include "features/engagement/in_app_banner/in_app_banner_host.h"

#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

InAppBannerHost::InAppBannerHost(QWidget* child, QWidget* parent) : QWidget(parent) {
    setObjectName(u"inAppBannerHost"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(child, 1);
}

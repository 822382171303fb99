#pragma once
// Puts the active in-app banner above a page. Banners come with the engagement features; until
// then the host shows its child alone.
#include <QtWidgets/QWidget>

class InAppBannerHost : public QWidget {
    Q_OBJECT
public:
    explicit InAppBannerHost(QWidget* child, QWidget* parent = nullptr);
};

#pragma once
// Puts the active in-app banner above a page. Banners come with the engagement features; until
// then the host shows its child alone, with the banner's place above it empty.
#include <QtWidgets/QWidget>

class ProviderContainer;

class InAppBannerHost : public QWidget {
    Q_OBJECT
public:
    InAppBannerHost(ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    // Where the banner card goes; hidden while there is no banner.
    QWidget* bannerSlot() const { return slot_; }

private:
    ProviderContainer& container_;
    QWidget* slot_;
    QWidget* child_;
};

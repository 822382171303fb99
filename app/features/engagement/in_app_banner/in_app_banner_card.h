#pragma once
// One banner above the page: the severity's icon, the title, the action button and, for a
// dismissible banner, a slot that counts the dismiss delay down and then holds the close button.
// The host keeps one card per banner id, so a reload of the same banner keeps the countdown
// and the exposure the card opened in the event log.
#include "core/time/clock.h"
#include "features/engagement/in_app_banner/data/in_app_banner_models.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class ClampedLabel;
class IconWidget;
class ProviderContainer;
class QAbstractButton;
class QToolButton;

namespace inappbanner {

class BannerEngagement;
class BannerActionButton;
class BannerCountdownMark;

// The severity's colour and glyph: critical, warning, anything else as information.
QColor severityColor(const QString& severity);
char16_t severityGlyph(const QString& severity);

class InAppBannerCard : public QWidget {
    Q_OBJECT
public:
    InAppBannerCard(ProviderContainer& container, InAppBanner banner, QWidget* parent = nullptr);
    ~InAppBannerCard() override;

    qint64 bannerId() const { return banner_.id; }
    const InAppBanner& banner() const { return banner_; }
    // The same banner as reloaded: its texts are shown anew, the countdown and exposure stay.
    void setBanner(InAppBanner banner);
    // Leaves the screen: the countdown stops and the exposure closes (the widget may stay while
    // the host slides it away).
    void retire();

    int remainingSeconds() const { return remaining_; }
    QAbstractButton* actionButton() const;
    // Null for a banner that cannot be dismissed.
    QWidget* countdownSlot() const { return slot_; }
    // Shown once the countdown is over; null before and without a slot.
    QToolButton* closeButton() const;
    // The remaining seconds as the slot shows them; empty once the close button shows.
    QString countdownText() const;
    QString titleText() const;

    // One thin line for a short window: the title on one line, the button and slot smaller.
    void setStrip(bool strip);
    bool isStrip() const { return strip_; }
    // Thinner still, for a short window: the title on its line, the buttons lower.
    void setThin(bool thin);
    bool isThin() const { return thin_; }

    // What the action button does, awaited (tests and keyboard use the button).
    QCoro::Task<void> act();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render();
    void tick();
    void applyHeights();

    ProviderContainer& container_;
    InAppBanner banner_;
    std::shared_ptr<BannerEngagement> log_;
    int remaining_ = 0;
    Timer countdown_;
    bool retired_ = false;
    bool acting_ = false;
    bool strip_ = false;
    bool thin_ = false;
    QSize closeSize_;

    IconWidget* icon_ = nullptr;
    ClampedLabel* title_ = nullptr;
    BannerActionButton* action_ = nullptr;
    QWidget* slot_ = nullptr;
    BannerCountdownMark* mark_ = nullptr;
    QToolButton* close_ = nullptr;
};

}  // namespace inappbanner

#pragma once
// The printer section: the printer settings panel in its card and, beside it from 980 px of
// width on (else below it, 480 px high), the models the service knows to work.
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

class ProviderContainer;
class QBoxLayout;
class QScrollArea;
class QStackedLayout;

namespace settings {

class PrinterSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int sideBySideWidth = 980;

    explicit PrinterSection(ProviderContainer& container, QWidget* parent = nullptr);

    bool isSideBySide() const { return wide_; }
    QWidget* settingsCard() const { return settingsCard_; }
    QWidget* supportedPrinters() const { return supported_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool wide);

    QWidget* settingsCard_ = nullptr;
    QWidget* supported_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    QWidget* wideView_ = nullptr;
    QScrollArea* leftScroll_ = nullptr;
    QBoxLayout* rightColumn_ = nullptr;
    QScrollArea* narrowView_ = nullptr;
    QBoxLayout* narrowColumn_ = nullptr;
    bool wide_ = false;
    bool arranged_ = false;
};

}  // namespace settings

#pragma once
// A band in the warning tone: a pale fill and a border of the theme's warning colour, radius 10.
// What a page says must be looked at before going on (a write whose outcome is unknown).
#include <QtWidgets/QFrame>

class WarningBand : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override;
};

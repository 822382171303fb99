#pragma once
// The rows of the point of sale: the product list (its model and delegate in files of their
// own), the cart line row with its quantity controls, and the retail/wholesale switch. Rows own
// no data; the page hands them products and lines and acts on what they report.
#include "core/time/clock.h"
#include "features/sales/data/pos_cart.h"
#include "features/sales/presentation/pos_product_list_model.h"
#include "features/sales/presentation/pos_product_row_delegate.h"
#include "shared/widgets/warning_band.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <optional>

class AppButton;
class QGridLayout;
class QLabel;
class Clock;
class QToolButton;
class QtyInput;
class QtyRoundButton;

namespace sales {

// The orange band shown while the outcome of a sale is unknown.
class SaleWarningBand : public WarningBand {
public:
    using WarningBand::WarningBand;
};

class PriceTierSwitch : public QWidget {
    Q_OBJECT
public:
    explicit PriceTierSwitch(QWidget* parent = nullptr);
    void setWholesale(bool wholesale);
    bool wholesale() const { return wholesale_; }
    AppButton* retailButton() const { return retail_; }
    AppButton* wholesaleButton() const { return wholesaleButton_; }
    void retranslate();

signals:
    void changed(bool wholesale);

private:
    bool wholesale_ = false;
    AppButton* retail_ = nullptr;
    AppButton* wholesaleButton_ = nullptr;
};

// The line total: unit price × quantity, halves away from zero to cents.
double posLineTotal(const PosCartLine& line);
// The unit price line under the label: "12 500 UZS / dona".
QString posUnitPriceLine(const PosCartLine& line);
// The product tracks stock and has less than the line's quantity.
bool posLineOverStock(const PosCartLine& line);

class PosCartRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int oneRowWidth = 560;
    explicit PosCartRow(QWidget* parent = nullptr);

    void setLine(const PosCartLine& line, bool selected, bool active, bool editable);
    const PosCartLine& line() const { return line_; }
    bool isTwoRowLayout() const { return twoRows_; }
    bool isSelected() const { return selected_; }
    bool isActive() const { return active_; }
    bool isOverStock() const;

    QLabel* labelText() const { return label_; }
    QLabel* priceLine() const { return priceLine_; }
    QLabel* totalText() const { return total_; }
    QtyInput* quantityInput() const { return qty_; }
    QtyRoundButton* minusButton() const { return minus_; }
    QtyRoundButton* plusButton() const { return plus_; }
    QToolButton* editButton() const { return edit_; }
    QToolButton* removeButton() const { return remove_; }
    void retranslate();

signals:
    void tapped();
    void quantityChanged(double quantity);
    void removeRequested();
    void editRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place(bool twoRows);

    PosCartLine line_;
    bool selected_ = false;
    bool active_ = false;
    bool twoRows_ = false;
    bool placed_ = false;
    QGridLayout* grid_ = nullptr;
    QWidget* labelBox_ = nullptr;
    QLabel* label_ = nullptr;
    QLabel* priceLine_ = nullptr;
    QtyRoundButton* minus_ = nullptr;
    QtyInput* qty_ = nullptr;
    QtyRoundButton* plus_ = nullptr;
    QLabel* total_ = nullptr;
    QToolButton* edit_ = nullptr;
    QToolButton* remove_ = nullptr;
};

// A tooltip that opens on demand rather than on hover: shown at once under its anchor, and on
// dismiss faded out over 900 ms on the window's clock.
class FlashHint : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 fadeMs = 900;

    explicit FlashHint(QWidget* parent);
    // Fully shown under anchor (a widget inside the parent); a fade under way stops.
    void showUnder(QWidget* anchor, const QString& text);
    void fadeOut();
    QString text() const { return text_; }
    qreal opacity() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Clock& clock() const;

    QString text_;
    qint64 fadeStart_ = -1;
    Timer frames_;
    Timer end_;
};

// A word-wrapped plain-text label that remembers its height for the widths last asked. Every
// layout pass of the page asks each wrapped text again (a stack asks its hidden pages too), and
// each answer lays the text out anew: a scan into the cart would pay for several such passes.
class WrapLabel : public QLabel {
public:
    explicit WrapLabel(const QString& role, QWidget* parent = nullptr);
    int heightForWidth(int width) const override;

private:
    struct Asked {
        int width = -1;
        QString text;
        QFont font;
        QMargins margins;
        int height = 0;
    };
    mutable Asked asked_[4];
    mutable int next_ = 0;
};

// One line of text that shrinks as a whole to fit its width and never grows past its font.
class FitLabel : public QLabel {
    Q_OBJECT
public:
    explicit FitLabel(QWidget* parent = nullptr);
    // The scale the text is drawn at: 1, or less when it would not fit.
    qreal fitScale() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace sales

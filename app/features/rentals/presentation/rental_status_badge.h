#pragma once
// The status of an agreement as a small rounded label on a faint tint of its colour: cancelled
// in the error colour, completed in green, anything else (none too) active in the primary
// colour. The list rows paint it, the details page shows it as a widget.
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

class QPainter;

// Read when painted, so that a change of theme shows at once.
QColor rentalStatusColor(const std::optional<QString>& status);
// The width the badge needs for its text.
int rentalStatusBadgeWidth(const std::optional<QString>& status);
inline constexpr int rentalStatusBadgeHeight = 24;
// Painted at the right end of cell, centred vertically.
void paintRentalStatusBadge(QPainter& p, const QRect& cell, const std::optional<QString>& status);

class RentalStatusBadge : public QWidget {
    Q_OBJECT
public:
    explicit RentalStatusBadge(std::optional<QString> status = std::nullopt, QWidget* parent = nullptr);

    void setStatus(std::optional<QString> status);
    const std::optional<QString>& status() const { return status_; }
    // What it shows now.
    QString text() const;
    QColor color() const { return rentalStatusColor(status_); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::optional<QString> status_;
};

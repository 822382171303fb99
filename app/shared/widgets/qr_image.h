#pragma once
// A QR code drawn from the encoder's vector output (level L, the encoder's version, no text
// under it), scaled to a square box on a white card with a thin border.
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

#include <optional>

// The dark modules of data's QR code in a unit square; none when it cannot be encoded.
std::optional<QPainterPath> qrModulesPath(const QString& data, int* modules = nullptr);

class QrImage : public QWidget {
    Q_OBJECT
public:
    QrImage(QString data, int size, QWidget* parent = nullptr);
    QString data() const { return data_; }
    bool isEncoded() const { return path_.has_value(); }
    int modules() const { return modules_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString data_;
    std::optional<QPainterPath> path_;
    int modules_ = 0;
};

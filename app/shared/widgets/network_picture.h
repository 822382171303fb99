#pragma once
// A picture of a service address, fetched by the plain download (no bearer token goes along)
// into the temporary folder, cropped to fill its box; a broken-picture mark when it cannot be had.
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class ProviderContainer;

class NetworkPicture : public QWidget {
    Q_OBJECT
public:
    NetworkPicture(ProviderContainer& container, QString url, QSize size, int radius, QWidget* parent = nullptr);

    bool isLoaded() const { return !pixmap_.isNull(); }
    bool hasFailed() const { return failed_; }
    const QPixmap& pixmap() const { return pixmap_; }
    QString url() const { return url_; }
    QSize sizeHint() const override { return size_; }

signals:
    void clicked();
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString url_;
    QSize size_;
    int radius_;
    QPixmap pixmap_;
    bool failed_ = false;
};

// The full picture of an address in a dialog, fitted into the window; the wheel magnifies it and
// a drag pans it.
QCoro::Task<void> showNetworkImageDialog(QWidget* context, ProviderContainer& container, QString url);

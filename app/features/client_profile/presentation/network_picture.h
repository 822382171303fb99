#pragma once
// A picture of a service address, fetched by the plain download of the client profile (no
// bearer token goes along) into the temporary folder, cropped to fill its box.
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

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

#pragma once
// The frame of the signed-in pages: for now it only holds their stack; the navigation shell
// with its sidebar takes its place.
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QStackedLayout;

class ShellHost : public QWidget {
    Q_OBJECT
public:
    explicit ShellHost(QWidget* parent = nullptr);

    // The host takes the page; it stays until removePage.
    void addPage(QWidget* page);
    void removePage(QWidget* page);
    void showPage(QWidget* page, const QString& location);

    QWidget* currentPage() const;
    // The location of the page shown (what the sidebar will highlight).
    QString location() const { return location_; }

private:
    QStackedLayout* pages_ = nullptr;
    QString location_;
};

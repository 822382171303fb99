#pragma once
// The tray facility behind BackgroundMode: an interface, so that the offscreen tests (which
// have no tray) drive it with a fake, and QtTrayIcon, the QSystemTrayIcon the program uses.
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QIcon>

#include <memory>

// One entry of the tray menu; an empty key is a separator.
struct TrayMenuEntry {
    QString key;
    QString label;
    bool operator==(const TrayMenuEntry&) const = default;
};

class TrayIcon : public QObject {
    Q_OBJECT
public:
    // Each setter returns an empty text on success, else what went wrong.
    virtual QString setIcon(const QIcon& icon) = 0;
    virtual QString setToolTip(const QString& toolTip) = 0;
    // Builds the context menu and shows the icon.
    virtual QString setMenu(const QList<TrayMenuEntry>& entries) = 0;
    virtual void remove() = 0;
    // A balloon message; false when the tray cannot show one.
    virtual bool showMessage(const QString& title, const QString& body) = 0;

signals:
    // The primary button on the icon (the context menu opens by itself).
    void clicked();
    void menuTriggered(const QString& key);
    void messageClicked();
};

class QtTrayIcon final : public TrayIcon {
    Q_OBJECT
public:
    QtTrayIcon();
    ~QtTrayIcon() override;

    QString setIcon(const QIcon& icon) override;
    QString setToolTip(const QString& toolTip) override;
    QString setMenu(const QList<TrayMenuEntry>& entries) override;
    void remove() override;
    bool showMessage(const QString& title, const QString& body) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

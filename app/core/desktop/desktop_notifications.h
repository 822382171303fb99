#pragma once
// Desktop notifications for events that arrive while the user looks elsewhere. A click brings
// the main window back (the window restorer, set by BackgroundMode::setNotifications) and then
// hands the notification's payload, a location inside the program, to the click handler.
// The program creates one at start-up over makePlatformNotificationBackend and calls init()
// after BackgroundMode::init().
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class NotificationBackend;

class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    static constexpr const char* appName = "Bexlora";
    using ClickHandler = std::function<void(const std::optional<QString>& payload)>;

    explicit DesktopNotifications(std::unique_ptr<NotificationBackend> backend, QObject* parent = nullptr);
    ~DesktopNotifications() override;

    // Sets up the backend once; a failure logs "Notifications init failed: " and leaves every
    // later show() silent for this run.
    QCoro::Task<void> init();
    bool isInitialized() const { return initialized_; }

    // Shows one notification; does nothing before a successful init. A failure logs
    // "Notification show failed: " and goes no further.
    void show(QString title, QString body, std::optional<QString> payload = std::nullopt);

    void setClickHandler(ClickHandler handler) { clickHandler_ = std::move(handler); }
    void setWindowRestorer(std::function<void()> restorer) { windowRestorer_ = std::move(restorer); }

    NotificationBackend& backend() { return *backend_; }

private:
    void onActivated(quint64 id);
    QCoro::Task<void> showTask(quint64 id, QString title, QString body);

    std::unique_ptr<NotificationBackend> backend_;
    bool initialized_ = false;
    bool initializing_ = false;
    quint64 nextId_ = 1;
    QHash<quint64, std::optional<QString>> payloads_;
    ClickHandler clickHandler_;
    std::function<void()> windowRestorer_;
};

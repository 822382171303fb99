/*
 * Connects the application to a notification backend and keeps the payload of each shown
 * notification under its id until a click asks for it. Nothing is shown before init has succeeded;
 * show then files the payload and sends in the background.
 */
#include "core/desktop/desktop_notifications.h"

#include "core/desktop/notification_backend.h"
#include "core/state/spawn.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace {
// Payloads of notifications nobody clicked are forgotten beyond this many.
constexpr int keptPayloads = 200;
}  // namespace

DesktopNotifications::DesktopNotifications(std::unique_ptr<NotificationBackend> backend, QObject* parent)
    : QObject(parent), backend_(std::move(backend)) {
    connect(backend_.get(), &NotificationBackend::activated, this, &DesktopNotifications::onActivated);
}

DesktopNotifications::~DesktopNotifications() = default;

QCoro::Task<void> DesktopNotifications::init() {
    // A second call during the wait returns at once. After a failure both flags are false, so init
    // can be tried again.
    if (initialized_ || initializing_) co_return;
    initializing_ = true;
    QPointer<DesktopNotifications> self(this);
    const QString error = co_await backend_->init(QString::fromLatin1(appName));
    if (!self) co_return;
    initializing_ = false;
    if (!error.isEmpty()) {
        qDebug().noquote() << u"Notifications init failed: "_s + error;
        co_return;
    }
    initialized_ = true;
}

void DesktopNotifications::show(QString title, QString body, std::optional<QString> payload) {
    if (!initialized_) return;
    const quint64 id = nextId_++;
    payloads_.insert(id, std::move(payload));
    // Ids grow by one: when 500 joins 300 to 499 there are 201 entries, and 300 is dropped.
    if (payloads_.size() > keptPayloads) payloads_.remove(id - keptPayloads);
    spawn(showTask(id, std::move(title), std::move(body)), this);
}

QCoro::Task<void> DesktopNotifications::showTask(quint64 id, QString title, QString body) {
    QPointer<DesktopNotifications> self(this);
    const QString error = co_await backend_->show(id, title, body);
    if (error.isEmpty()) co_return;
    qDebug().noquote() << u"Notification show failed: "_s + error;
    if (self) self->payloads_.remove(id);
}

void DesktopNotifications::onActivated(quint64 id) {
    const auto it = payloads_.constFind(id);
    if (it == payloads_.constEnd()) return;
    // Copied because a handler may call show, which changes the map and would invalidate the
    // iterator.
    const std::optional<QString> payload = it.value();
    if (windowRestorer_) windowRestorer_();
    if (clickHandler_) clickHandler_(payload);
}

/*
 * Gives tray balloons the id-based interface of a backend and chooses between two backends at
 * init. The choice is kept in active_, so the fallback's show() answers with an error until an
 * init has succeeded.
 */
#include "core/desktop/notification_backend.h"

#include "core/desktop/tray_icon.h"

using namespace Qt::StringLiterals;

TrayNotificationBackend::TrayNotificationBackend(TrayIcon& tray) : tray_(&tray) {
    connect(&tray, &TrayIcon::messageClicked, this, [this] {
        // 0 stands for no balloon yet; real ids start at 1.
        if (latest_ != 0) emit activated(latest_);
    });
}

QCoro::Task<QString> TrayNotificationBackend::init(QString) { co_return QString(); }

QCoro::Task<QString> TrayNotificationBackend::show(quint64 id, QString title, QString body) {
    if (!tray_ || !tray_->showMessage(title, body)) co_return u"the tray cannot show messages"_s;
    // Set only after success, so a refused balloon leaves clicks with the previous one.
    latest_ = id;
    co_return QString();
}

FallbackNotificationBackend::FallbackNotificationBackend(std::unique_ptr<NotificationBackend> primary,
                                                         std::unique_ptr<NotificationBackend> fallback)
    : primary_(std::move(primary)), fallback_(std::move(fallback)) {
    // Both are wired up front, since the one that will serve is not known until init.
    for (NotificationBackend* b : {primary_.get(), fallback_.get()})
        if (b) connect(b, &NotificationBackend::activated, this, &NotificationBackend::activated);
}

QCoro::Task<QString> FallbackNotificationBackend::init(QString appName) {
    QString errors;
    for (NotificationBackend* b : {primary_.get(), fallback_.get()}) {
        if (!b) continue;
        const QString error = co_await b->init(appName);
        if (error.isEmpty()) {
            active_ = b;
            co_return QString();
        }
        errors += (errors.isEmpty() ? u""_s : u"; "_s) + error;
    }
    // No backends means no errors collected, and an empty answer would read as success.
    co_return errors.isEmpty() ? u"no notification facility"_s : errors;
}

QCoro::Task<QString> FallbackNotificationBackend::show(quint64 id, QString title, QString body) {
    if (!active_) co_return u"not initialised"_s;
    co_return co_await active_->show(id, title, body);
}

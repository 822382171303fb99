/*
 * Holds two navigation settings, the hidden entries and the sidebar pin, as notifiers backed by
 * DevicePrefs. Each build() returns what can be read at once and, if the preferences are not open
 * yet, starts opening them and has itself run again afterwards. The setters change the state first
 * and then await the write, so listeners need not wait for storage.
 */
#include "features/shell/nav_prefs.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/onboarding/device_prefs.h"
#include "features/shell/nav_items.h"

#include "shared/models/json_io.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace {

const QString hiddenKey = QString::fromLatin1(DevicePrefs::navHiddenKey);
const QString pinnedKey = QString::fromLatin1(DevicePrefs::sidebarPinnedKey);

// Anything but an array counts as nothing hidden, and elements that are not strings are skipped.
// Always-shown paths are dropped here as well, so a stored list cannot hide them.
QSet<QString> readHidden(const DevicePrefs& prefs) {
    QSet<QString> set;
    const Json stored = prefs.read(hiddenKey);
    if (!stored.is_array()) return set;
    for (const Json& e : stored) {
        if (!e.is_string()) continue;
        const QString path = QString::fromStdString(e.get<std::string>());
        if (!isAlwaysShownPath(path)) set.insert(path);
    }
    return set;
}

// A QSet has no fixed order; sorting makes equal sets give the same JSON.
Json listOf(const QSet<QString>& set) {
    QStringList sorted(set.begin(), set.end());
    std::sort(sorted.begin(), sorted.end());
    Json list = Json::array();
    for (const QString& p : sorted) list.push_back(p.toStdString());
    return list;
}

// The container opens at its first use; once it is open the notifier reads again.
void reopenThenReread(Ref ref, DevicePrefs& prefs) {
    if (prefs.isOpen()) return;
    // Takes its values as parameters, which the coroutine frame copies; captures would live in the
    // lambda object, which is gone once this function returns.
    auto reread = [](Ref r, DevicePrefs* p) -> QCoro::Task<void> {
        co_await p->open();
        // The notifier may have been disposed of during the wait, so this is checked before its
        // ref is used.
        if (r.mounted()) r.invalidateSelf();
    };
    spawn(reread(ref, &prefs));
}

}  // namespace

QSet<QString> HiddenNavItems::build(Ref ref) {
    DevicePrefs& prefs = ref.read(devicePrefsProvider);
    reopenThenReread(ref, prefs);
    return readHidden(prefs);
}

QCoro::Task<void> HiddenNavItems::setVisible(QString path, bool visible) {
    if (isAlwaysShownPath(path)) co_return;
    QSet<QString> next = state();
    if (visible)
        next.remove(path);
    else
        next.insert(path);
    // Made before next is moved into the state below, which leaves it unusable.
    const Json list = listOf(next);
    DevicePrefs& prefs = ref().read(devicePrefsProvider);
    setState(std::move(next));
    co_await prefs.write(hiddenKey, list);
}

QCoro::Task<void> HiddenNavItems::showAll() {
    DevicePrefs& prefs = ref().read(devicePrefsProvider);
    setState({});
    co_await prefs.write(hiddenKey, Json::array());
}

const NotifierProvider<HiddenNavItems> hiddenNavItemsProvider;

std::optional<bool> SidebarPin::build(Ref ref) {
    DevicePrefs& prefs = ref.read(devicePrefsProvider);
    reopenThenReread(ref, prefs);
    return prefs.readBool(pinnedKey);
}

QCoro::Task<void> SidebarPin::set(bool pinned) {
    DevicePrefs& prefs = ref().read(devicePrefsProvider);
    setState(pinned);
    co_await prefs.write(pinnedKey, Json(pinned));
}

const NotifierProvider<SidebarPin> sidebarPinProvider;

#pragma once
// One named container of the key-value store: a JSON object kept in memory and mirrored to
// <directory>/<name>.json. Keys keep their order. Every change is applied to memory at once;
// the file is then replaced atomically (QSaveFile), so a crash mid-write leaves the old file
// whole. An unreadable or corrupt file opens as an empty container (its bytes are kept aside
// as <name>.json.bad). Values of secret keys are sealed in the file, clear only in memory.
#include "shared/models/json.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class SealingKeySource;

class StoreContainer {
public:
    using SecretTest = std::function<bool(QStringView key)>;

    // keys and isSecret may be empty for a container without secrets.
    StoreContainer(QString directory, QString name, std::shared_ptr<SealingKeySource> keys = {},
                   SecretTest isSecret = {});
    ~StoreContainer();
    StoreContainer(const StoreContainer&) = delete;
    StoreContainer& operator=(const StoreContainer&) = delete;

    // Loads the file. A second call does nothing.
    QCoro::Task<void> open();
    bool isOpen() const;
    const QString& name() const;
    QString filePath() const;

    // Reads, from memory. find gives null when the key is absent.
    const Json* find(QStringView key) const;
    bool contains(QStringView key) const;
    QStringList keys() const;
    // The whole container (an object), for walking it.
    const Json& data() const;

    // Each returns true once the container is on disk with this change (or a later one).
    QCoro::Task<bool> write(QString key, Json value);
    QCoro::Task<bool> remove(QString key);
    QCoro::Task<bool> erase();
    // Several changes as one: edit gets the whole object (keep it an object), then one write.
    QCoro::Task<bool> update(std::function<void(Json& object)> edit);

    // Bumped by every change in memory.
    quint64 revision() const;

    // Called after each replacement of the file. Crash tests copy the file there: every copy
    // is what a kill at that moment leaves on disk.
    void setOnWritten(std::function<void()> observer);

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

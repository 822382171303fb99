#pragma once
// One copy of the program per user session. The first copy owns the instance and listens;
// a later copy either leaves quietly (--minimized, as the autostart entry starts it) or asks
// the first one to bring its window to the front, then exits.
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // key: what makes two copies "the same program"; tests pass their own to stay apart.
    explicit SingleInstance(QString key = defaultKey(), QObject* parent = nullptr);
    ~SingleInstance() override;

    QString key() const;

    // True when this process is the first copy (it keeps the instance until it ends).
    bool tryBecomeFirst();
    // From a later copy: asks the first copy to restore, show and raise its window.
    // Returns whether the first copy answered within timeoutMs.
    bool activateFirst(int timeoutMs = 2000);

    // One per user session: the user id on Linux, the session-local mutex name on Windows.
    static QString defaultKey();
    // BEXLORA_INSTANCE_KEY when set (letters, digits, "-", "_" and "." kept), else defaultKey().
    // Lets tests and a second demo run copies that never meet the user's own.
    static QString keyFromEnvironment();

signals:
    // In the first copy: a later copy asked for the window.
    void activationRequested();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Substring test over the arguments: how a later copy decides to leave quietly, as the
// Windows runner searches its command line. (Start-up itself compares whole arguments.)
bool mentionsMinimized(const QStringList& arguments);

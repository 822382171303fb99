#pragma once
// The demo service's one world: accounts and their sign-ins, links between accounts, the shops
// and everything the users entered. Every demo endpoint reads and changes this one object. The
// demo server can keep it in a file, so that its next run goes on where this one stopped; the
// tests' in-process service keeps it in memory only.
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <optional>

namespace devserver {

struct DemoUser {
    qint64 id = 0;
    QString name;
    QString phone;
    QString email;
    QString password;
    bool acceptedTerms = false;
};

// A sign-up that waits for its one-time code.
struct DemoRegistration {
    QString name;
    QString phone;
    QString password;
};

struct DemoUnit {
    qint64 id = 0;
    QString name;
    QString shortName;  // empty: none
    bool system = false;
};

struct DemoShop {
    qint64 id = 0;
    QString name;
    QString address;
    QString phone;
    QString role;  // the demo user's role here
    qint64 mainCurrency = 1;
    QList<qint64> enabled;
    std::optional<qint64> suggested;
    QMap<QString, QList<qint64>> partyCurrencies;  // "client:7" -> ids
    QList<DemoUnit> units;
    QList<QPair<QString, bool>> permissions;  // a seller's rights, in the order they were set
};

class DemoWorld {
public:
    // The seeded demo: two accounts and their two shops.
    DemoWorld();

    QHash<qint64, DemoUser> users;
    qint64 nextUserId = 100;
    QHash<QString, qint64> tokens;                   // bearer token -> user
    QHash<QString, QString> codes;                   // phone or e-mail -> one-time code
    QHash<QString, DemoRegistration> registrations;  // registration token -> sign-up
    QHash<qint64, QString> languages;                // user -> the language they last asked in
    QHash<qint64, QByteArray> quizAnswers;           // user -> the answers last sent, as JSON
    QHash<QString, qint64> linkCodes;                // link code -> the primary account
    QHash<qint64, qint64> primaryOf;                 // linked account -> its primary account
    QList<DemoShop> shops;
    qint64 nextUnitId = 100;
    qint64 nextUploadId = 500;

    DemoUser* userByPhone(const QString& phone);
    DemoUser* userByEmail(const QString& email);
    std::optional<qint64> userWithPassword(const QString& phone, const QString& password) const;
    DemoUser& addUser(const QString& name, const QString& phone, const QString& password);
    // A new bearer token for the user.
    QString issueToken(qint64 userId);
    DemoShop* shop(qint64 id);

    // The whole world as JSON text, and back. Reading replaces everything or, when the text is
    // not a saved world, changes nothing and says why.
    QByteArray save() const;
    bool restore(const QByteArray& saved, QString* error);

    // From now on the world lives in this file: read from it when it exists, and every change
    // written back (atomically) by commit(). False, with the reason, when the file is there but
    // cannot be read: it is then left alone.
    bool keepIn(const QString& path, QString* error);
    // Writes the world when it changed since the last write; nothing without a file.
    void commit();

private:
    QString file_;
    QByteArray written_;
};

}  // namespace devserver

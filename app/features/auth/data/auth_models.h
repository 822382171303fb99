#pragma once
// The answers of the auth endpoints. Readers check the kinds of the keys they know: a value
// of another kind throws, which the REST client reports as a failure of kind unknown.
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

struct AuthUser {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> phone;  // "phone_number"

    static AuthUser fromJson(const Json& object);
    bool operator==(const AuthUser&) const = default;
};

// Login, one-time-code login, registration completion and password change.
struct SignInResponse {
    std::optional<QString> token;
    std::optional<AuthUser> user;
    QStringList userTypes;

    static SignInResponse fromJson(const Json& body);
};

struct RegisterResult {
    bool otpRequired = true;  // false only for a JSON false
    std::optional<QString> registrationToken;

    static RegisterResult fromJson(const Json& body);
};

struct ReferralInfo {
    std::optional<QString> code;
    std::optional<QString> name;  // the inviter's display name, possibly "name:suffix"

    static ReferralInfo fromJson(const Json& body);
};

struct LegalDocument {
    std::optional<QString> filePath;  // the address of the PDF

    static LegalDocument fromJson(const Json& body);
    bool operator==(const LegalDocument&) const = default;
};

struct BusinessCountry {
    qint64 id = 0;
    QString iso2;
    QString name;
    QMap<QString, QString> localizedNames;
    QStringList callingCodes;

    static BusinessCountry fromJson(const Json& object);
    // Uzbekistan, used before the list arrives and when it cannot be had.
    static BusinessCountry defaultCountry();

    // The name in that language, else name.
    QString label(const QString& languageCode) const;
    // Two regional indicator symbols for a two-letter code; "" otherwise.
    QString flagEmoji() const;
    // The first calling code with a leading "+"; "+" alone when there is none.
    QString dialCode() const;
    bool isUzbekistan() const;

    bool operator==(const BusinessCountry&) const = default;
};

using BusinessCountries = QList<BusinessCountry>;

// The country list answer: "data" as a list or as {"countries": [...]}, entries that are not
// objects skipped, UZ, KG, KZ, TJ first, then the rest by name.
BusinessCountries countriesFromJson(const Json& body);

// true only for {"data": {"success": true}} with a JSON true.
bool forgotPasswordSucceeded(const Json& body);

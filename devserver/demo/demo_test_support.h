#pragma once
// What the demo service's tests share: a plain HTTP client, so that the demo is tested as the
// program meets it, over the wire.
#include "core/time/clock.h"
#include "devserver/demo/auth.h"
#include "devserver/demo/client_profile.h"
#include "devserver/demo/debtors.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/world.h"
#include "devserver/fake_server.h"
#include "testkit/pump.h"

#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <memory>

#include "shared/models/json_io.h"

namespace demotest {

using namespace Qt::StringLiterals;

struct DemoAnswer {
    int status = 0;
    Json body;  // null unless the answer is JSON
    QByteArray bytes;
    QByteArray contentType;
};

class DemoHttp {
public:
    explicit DemoHttp(QString baseUrl) : base_(std::move(baseUrl)) {}

    DemoAnswer send(const QByteArray& verb, const QString& path, const Json& body = nullptr, const QString& token = {},
                    const QByteArray& language = {}) {
        QNetworkRequest request{QUrl(base_ + path)};
        if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        if (!language.isEmpty()) request.setRawHeader("Accept-Language", language);
        QByteArray bytes;
        if (!body.is_null()) {
            bytes = QByteArray::fromStdString(body.dump());
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        }
        return answerOf(nam_.sendCustomRequest(request, verb, bytes));
    }

    // A form posted as the program uploads a picture: its fields, then the file under fileField
    // (none without one).
    DemoAnswer upload(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& fields,
                      const QByteArray& fileField, const QByteArray& file, const QString& token = {}) {
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        const auto add = [form](const QByteArray& disposition, const QByteArray& value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; " + disposition);
            part.setBody(value);
            form->append(part);
        };
        for (const auto& [name, value] : fields) add("name=\"" + name + '"', value);
        if (!fileField.isEmpty()) add("name=\"" + fileField + "\"; filename=\"picture.png\"", file);
        QNetworkRequest request{QUrl(base_ + path)};
        if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply* reply = nam_.post(request, form);
        form->setParent(reply);
        return answerOf(reply);
    }

    // A multipart form: text fields, then files (field, file name, bytes), as the program sends it.
    struct FormFile {
        QByteArray field;
        QByteArray fileName;
        QByteArray bytes;
    };
    DemoAnswer sendForm(const QString& path, const QList<QPair<QByteArray, QByteArray>>& fields,
                        const QList<FormFile>& files, const QString& token) {
        const QByteArray boundary = "demoformboundary";
        QByteArray bytes;
        for (const auto& [name, value] : fields)
            bytes +=
                "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
        for (const FormFile& f : files)
            bytes += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + f.field + "\"; filename=\"" +
                     f.fileName + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + f.bytes + "\r\n";
        bytes += "--" + boundary + "--\r\n";
        QNetworkRequest request{QUrl(base_ + path)};
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "multipart/form-data; boundary=" + boundary);
        QNetworkReply* reply = nam_.post(request, bytes);
        testkit::waitFor([reply] { return reply->isFinished(); });
        DemoAnswer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.bytes = reply->readAll();
        a.body = Json::parse(a.bytes.begin(), a.bytes.end(), nullptr, false);
        reply->deleteLater();
        return a;
    }

    // Signs in with a phone's password; the token, or empty.
    QString signIn(const char* phone = devserver::DemoAuth::demoPhone,
                   const char* password = devserver::DemoAuth::demoPassword) {
        const DemoAnswer a = send("POST", u"api/mobile/login"_s, Json{{"phone_number", phone}, {"password", password}});
        if (a.status != 200) return {};
        return QString::fromStdString(a.body["data"]["token"].get<std::string>());
    }

private:
    DemoAnswer answerOf(QNetworkReply* reply) {
        testkit::waitFor([reply] { return reply->isFinished(); });
        DemoAnswer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.bytes = reply->readAll();
        a.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        a.body = Json::parse(a.bytes.begin(), a.bytes.end(), nullptr, false);
        reply->deleteLater();
        return a;
    }

    QString base_;
    QNetworkAccessManager nam_;
};

// The ledger's endpoints over a world of the test's own, which it can plant clients and
// entries in directly (a debt that fell due last week cannot be recorded today).
struct LedgerRig {
    // daysBack > 0: the day held is that many before the wall clock's, as a run that started
    // before midnight holds it once midnight has passed.
    explicit LedgerRig(int daysBack = 0)
        : world(std::make_shared<devserver::DemoWorld>()), day(world->ledger.today().addDays(-daysBack)) {
        world->ledger.pinToday(day);
        if (!server.listen()) qFatal("ledger test: cannot listen");
        devserver::DemoKit kit(server, world);
        devserver::installDemoDebtors(kit);
        devserver::installDemoClientProfile(kit);
        http = std::make_unique<DemoHttp>(server.baseUrl());
        token = world->issueToken(devserver::DemoAuth::demoUserId);
    }

    DemoAnswer send(const QByteArray& verb, const QString& path, const Json& body = nullptr) {
        return http->send(verb, path, body, token);
    }
    DemoAnswer get(const QString& path, const Json& body = nullptr) { return send("GET", path, body); }

    static constexpr qint64 shopId = devserver::demoOwnedShopId;
    QDate today() const { return day; }
    qint64 daysAgo(int days) const { return day.addDays(-days).startOfDay().toSecsSinceEpoch() + 12 * 3600; }

    // A client of the owned shop, created that many days ago.
    qint64 plantClient(const QString& name, const QString& phone, int createdDaysAgo = 30) {
        devserver::DemoClient c;
        c.shopId = shopId;
        c.name = name;
        c.phone = phone;
        c.createdAt = c.updatedAt = daysAgo(createdDaysAgo);
        return world->ledger.addClient(c).id;
    }
    // A debt (or repayment) in so'm, made that many days ago; due that many days from today.
    qint64 plantEntry(qint64 client, bool debt, qint64 sum, int madeDaysAgo, std::optional<int> dueInDays = {},
                      bool cancelled = false, qint64 currency = devserver::demoSumId) {
        devserver::DemoEntry e;
        e.shopId = shopId;
        e.clientId = client;
        e.debt = debt;
        e.currencyId = currency;
        e.amount = sum * 100;
        e.at = daysAgo(madeDaysAgo);
        if (dueInDays) e.due = today().addDays(*dueInDays);
        e.cancelled = cancelled;
        return world->ledger.addEntry(e).id;
    }

    // What a restart of the demo finds: this rig's world replaced by the other's as saved, read
    // back by the routes installed here. The other's token signs in here too.
    void restoreFrom(const LedgerRig& other) {
        QString error;
        if (!world->restore(other.world->save(), &error)) qFatal("ledger test: cannot restore: %s", qPrintable(error));
        world->ledger.pinToday(day);
        token = other.token;
    }

    ManualClock clock;
    std::shared_ptr<devserver::DemoWorld> world;
    QDate day;  // the ledger's today for the whole test
    devserver::FakeServer server{clock};
    std::unique_ptr<DemoHttp> http;
    QString token;
};

}  // namespace demotest

#pragma once
// The rig every mailing channel's tests build on: the fake service (scripted, or with the demo
// data), a run of the program signed in over it without realtime, and readers of the requests
// that arrived.
#include "core/shop/shop_test_support.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>
#include <QtCore/QUrlQuery>

#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "shared/models/json_io.h"

namespace mailingtest {

struct Rig : shoptest::Rig {
    explicit Rig(bool demo = false) : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false}) {}

    // The query of the last request of a route as "key=value", in the order sent.
    QStringList queryOf(QByteArrayView method, const QString& path) const {
        QStringList items;
        if (const auto r = service.lastRequest(method, path))
            for (const auto& [k, v] : r->query.queryItems(QUrl::FullyDecoded)) items << k + u'=' + v;
        return items;
    }
    std::string bodyOf(QByteArrayView method, const QString& path) const {
        const auto r = service.lastRequest(method, path);
        return r ? r->json().dump() : std::string();
    }
    QString pathOf(QByteArrayView method, const QString& pattern) const {
        const auto r = service.lastRequest(method, pattern);
        return r ? r->path : QString();
    }
};

using testkit::Reply;

// Where a channel sends, lists and shows its mailings, and the keys of its answers.
struct MailingChannel {
    QString sendRoute;
    QString listRoute;
    QString detailRoute;  // its "{id}" is the mailing's
    const char* answerKey = "";
    const char* listKey = "";
    const char* jobsKey = "";
};

// The shop's mailings of a channel as the service keeps them: a send records one, the list shows
// them newest first, a mailing's page its messages by client. The next send can be made to lose
// its answer.
struct MailingBook {
    enum class Fault {
        none,
        drop,     // recorded, then the connection is reset before the answer
        cut,      // recorded, then half of the answer and a reset
        hang,     // recorded, and the answer comes long after the client stopped waiting
        notMade,  // the connection is reset before anything is recorded
    };
    struct Mailing {
        qint64 templateId = 0;
        QList<qint64> clientIds;
        qint64 createdMs = 0;
    };
    struct Book {
        std::map<qint64, Mailing> mailings;
        qint64 nextId = 1;
        Fault fault = Fault::none;
        bool listFails = false;
        qint64 listDelayMs = 0;  // on the service's clock
        // What else a channel's list says of a mailing.
        std::function<void(Json& row, const Mailing& m)> listRow;
    };

    MailingBook(testkit::FakeService& service, Clock& serviceClock, MailingChannel channel)
        : service_(service), channel_(std::move(channel)) {
        const auto time = [](qint64 ms) {
            return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(Qt::ISODateWithMs).toStdString();
        };
        service.handle("POST", channel_.sendRoute,
                       [book = book_, &serviceClock, key = channel_.answerKey](const testkit::Request& r) {
                           const Fault fault = std::exchange(book->fault, Fault::none);
                           if (fault == Fault::notMade) return Reply::disconnect();
                           Mailing m{r.json().value("template_id", qint64(0)), {}, serviceClock.nowMs()};
                           for (const Json& id : r.json().value("client_ids", Json::array()))
                               m.clientIds << id.get<qint64>();
                           const qint64 id = book->nextId++;
                           book->mailings[id] = m;
                           const Json answer{{"success", true}, {key, {{"id", id}}}};
                           if (fault == Fault::drop) return Reply::disconnect();
                           if (fault == Fault::hang) return Reply::json(201, answer).after(600'000);
                           return Reply::json(201, answer);
                       });
        // Before the list's route, which this one may answer too.
        service.handle("GET", channel_.detailRoute, [book = book_, channel = channel_](const testkit::Request& r) {
            const auto it = book->mailings.find(r.params.value(QStringLiteral("id")).toLongLong());
            if (it == book->mailings.end()) return Reply::json(404, Json{{"message", "Topilmadi"}});
            Json jobs = Json::array();
            for (const qint64 client : it->second.clientIds)
                jobs.push_back(Json{{"status", "pending"}, {"client", {{"id", client}, {"name", "Mijoz"}}}});
            return Reply::json(200, Json{{channel.answerKey, {{"id", it->first}}}, {channel.jobsKey, jobs}});
        });
        service.handle("GET", channel_.listRoute,
                       [book = book_, time, key = channel_.listKey](const testkit::Request&) {
                           if (book->listFails) return Reply::empty(500).after(book->listDelayMs);
                           Json list = Json::array();
                           for (auto it = book->mailings.rbegin(); it != book->mailings.rend(); ++it) {
                               Json row{{"id", it->first},
                                        {"template_id", it->second.templateId},
                                        {"status", "pending"},
                                        {"created_at", time(it->second.createdMs)}};
                               if (book->listRow) book->listRow(row, it->second);
                               list.push_back(std::move(row));
                           }
                           return Reply::json(200, Json{{key, list}}).after(book->listDelayMs);
                       });
    }

    // The next send meets the fault.
    void arm(Fault fault) {
        book_->fault = fault;
        if (fault == Fault::cut) service_.loseAnswers("POST", channel_.sendRoute);
    }
    // A mailing made elsewhere.
    void seed(qint64 templateId, QList<qint64> clientIds, qint64 createdMs) {
        book_->mailings[book_->nextId++] = Mailing{templateId, std::move(clientIds), createdMs};
    }
    int recorded() const { return int(book_->mailings.size()); }
    Book& book() { return *book_; }

private:
    testkit::FakeService& service_;
    MailingChannel channel_;
    // The handlers outlive the test's own copy: the rig's service may answer during its teardown.
    std::shared_ptr<Book> book_ = std::make_shared<Book>();
};

}  // namespace mailingtest

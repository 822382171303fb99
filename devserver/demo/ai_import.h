#pragma once
// The demo service's AI import drafts: draft 42, the clients of a spreadsheet sent in the chat
// (a phone read with low confidence, a row in error, debts), edited with versions, confirmed
// in 3 s and then added to the owned shop's clients; draft 43, the products of a photo sent in
// the chat, read for a price in 4 s and added to the owned shop's warehouse at their sale
// prices. The drafts are kept with the world. Switches make the next save answer 409 and raise
// the price of the next confirmation.
#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include "shared/models/json.h"

#include <map>
#include <memory>
#include <utility>

namespace devserver {

class DemoKit;
struct DemoWarehouse;
class FakeServer;
struct Request;

inline constexpr const char* demoAiImportDraftId = "42";
inline constexpr const char* demoAiImportPhotoDraftId = "43";
// {"conflict": bool, "price_change": bool}
inline const QString demoAiImportSwitchRoute = QStringLiteral("api/mobile/demo/ai-import-switches");
inline constexpr qint64 demoAiImportConfirmMs = 3'000;
inline constexpr qint64 demoAiImportExtractMs = 4'000;
inline constexpr double demoAiImportPrice = 1500;

struct DemoAiDraft;

// The drafts of every user, where the chat hands over what was sent in it.
class DemoAiImports : public QObject {
    Q_OBJECT
public:
    explicit DemoAiImports(FakeServer& server);
    ~DemoAiImports() override;

    // Null when the AI import was not installed on the server.
    static DemoAiImports* of(FakeServer& server);

    // A spreadsheet read into the user's clients draft: its rows, 0 when it cannot be read.
    qsizetype offerSheet(const Request& r, qint64 user, const QString& fileName, const QByteArray& bytes);
    // A photo as the user's products draft, waiting to be read.
    void offerPhoto(const Request& r, qint64 user);

    // The rows of the user's draft of that id; 0 for an unknown id.
    qsizetype rowCount(const Request& r, qint64 user, const QString& id);

    // The user's draft of that id, made afresh on first use; null for an unknown id.
    DemoAiDraft* draft(const Request& r, qint64 user, const QString& id);

    // The drafts as the world keeps them (the test switches are not kept), and back, replacing
    // them whole; restore throws on JSON it cannot read and then changes nothing.
    Json toJson() const;
    void restore(const Json& saved);

private:
    std::map<std::pair<qint64, QString>, std::unique_ptr<DemoAiDraft>> drafts_;
};

void installDemoAiImport(DemoKit& kit, std::shared_ptr<DemoWarehouse> warehouse);

}  // namespace devserver

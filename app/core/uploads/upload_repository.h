#pragma once
// The three uploads that go with debts and repayments: a photo, a voice note, and a photo
// attached to an existing debt. Each file is checked readable before anything is sent, and an
// unreadable one is a Failure naming it.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "shared/models/json.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

struct VoiceUpload {
    qint64 id = 0;
    QString text;  // the transcription; empty when the service gave none

    bool operator==(const VoiceUpload&) const = default;
};

class UploadRepository {
public:
    explicit UploadRepository(ApiClient& api) : api_(api) {}

    // model: "debt" or "repayment" (the transaction dialog), "debts" (the quick transaction).
    QCoro::Task<ApiResult<qint64>> uploadImage(qint64 clientId, QString model, QString filePath,
                                               std::optional<qint64> shopId = {});
    QCoro::Task<ApiResult<VoiceUpload>> uploadVoice(qint64 clientId, QString filePath, qint64 userId,
                                                    std::optional<QString> model = {});
    // The decoded answer; callers only test for success.
    QCoro::Task<ApiResult<Json>> attachDebtImage(qint64 debtId, QString filePath);

    static VoiceUpload parseVoice(const Json& body);
    static qint64 parseImageId(const Json& body);

private:
    ApiClient& api_;
};

// The part of a path after its last backslash or slash.
QString fileNameOf(const QString& path);
// Why a file to upload cannot be sent, naming it; nothing when it can be read.
std::optional<ApiFailure> unreadableFileFailure(const QString& path);

extern const ServiceProvider<UploadRepository> uploadRepositoryProvider;

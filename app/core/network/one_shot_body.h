#pragma once
// A request body that can be read once. Qt's HTTP layer sends a request again when its connection
// closes before any answer; for a write that the service may already have recorded, that is a
// second debt or sale. A body that cannot be rewound makes Qt fail the request instead
// (ContentReSendError), which the transport reports as an answer lost after sending.
#include "core/network/request_types.h"

#include <QtCore/QIODevice>

#include <memory>
#include <variant>
#include <vector>

class QFile;

namespace network {

class OneShotBody : public QIODevice {
public:
    // The pieces are read in order: bytes held in memory, or a file streamed from disk.
    using Piece = std::variant<QByteArray, std::shared_ptr<QFile>>;

    explicit OneShotBody(std::vector<Piece> pieces, QObject* parent = nullptr);
    ~OneShotBody() override;

    // The body of a request: its bytes, and the Content-Type it goes out with (empty for none).
    // A file that cannot be opened gives nullptr and the reason in error.
    static OneShotBody* of(const RequestBody& body, QByteArray* contentType, QString* error, QObject* parent);

    qint64 size() const override { return size_; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return size_ - read_ + QIODevice::bytesAvailable(); }
    bool reset() override { return false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::vector<Piece> pieces_;
    std::size_t at_ = 0;  // the piece being read
    qint64 inPiece_ = 0;  // bytes read of an in-memory piece
    qint64 size_ = 0;
    qint64 read_ = 0;
};

// A multipart/form-data body as QHttpMultiPart lays it out, under the given boundary.
std::vector<OneShotBody::Piece> multipartPieces(const MultipartForm& form, const QByteArray& boundary, QString* error);

}  // namespace network

/*
 * Turns a request body into a forward-only device that the network layer reads once. The body's
 * kind decides the pieces: none at all, one block of bytes, or for a form a run of text blocks and
 * open files. The device adds up their sizes when it is built, then hands the pieces out in order,
 * so files given by path are streamed and not loaded whole.
 */
#include "core/network/one_shot_body.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>

#include <cstring>

using namespace Qt::StringLiterals;

namespace network {

OneShotBody::OneShotBody(std::vector<Piece> pieces, QObject* parent) : QIODevice(parent), pieces_(std::move(pieces)) {
    for (const Piece& p : pieces_)
        size_ += std::holds_alternative<QByteArray>(p) ? std::get<QByteArray>(p).size() : std::get<1>(p)->size();
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

OneShotBody::~OneShotBody() = default;

// One call may cross pieces: with "abc" followed by a 5-byte file and maxSize 10, it copies 3
// bytes, then 5, and returns 8; the next call returns -1. An empty in-memory piece is stepped
// over.
qint64 OneShotBody::readData(char* data, qint64 maxSize) {
    qint64 given = 0;
    while (given < maxSize && at_ < pieces_.size()) {
        const Piece& p = pieces_[at_];
        qint64 n = 0;
        if (const auto* bytes = std::get_if<QByteArray>(&p)) {
            n = qMin(maxSize - given, bytes->size() - inPiece_);
            std::memcpy(data + given, bytes->constData() + inPiece_, size_t(n));
            inPiece_ += n;
            if (inPiece_ == bytes->size()) {
                ++at_;
                inPiece_ = 0;
            }
        } else {
            QFile& file = *std::get<1>(p);
            n = file.read(data + given, maxSize - given);
            if (n < 0) return given > 0 ? given : -1;
            // Moving on at n == 0 keeps the loop from spinning on a file that has no more bytes to
            // give.
            if (n == 0 || file.atEnd()) ++at_;
        }
        given += n;
    }
    read_ += given;
    // A sequential device says it is at its end with -1.
    return given == 0 && at_ >= pieces_.size() ? -1 : given;
}

// Text gathers in head until a file on disk has to follow it. A text field and then one such file
// give three pieces: the field with the file's headers, the file, and the closing boundary.
// Success therefore never returns an empty list, which is left to mean failure.
std::vector<OneShotBody::Piece> multipartPieces(const MultipartForm& form, const QByteArray& boundary, QString* error) {
    std::vector<OneShotBody::Piece> pieces;
    QByteArray head;
    // Quotes and line breaks in a name would break the header: they cannot come from the
    // service's own field names, so they are dropped.
    const auto clean = [](QString s) {
        s.remove(u'"');
        s.remove(u'\r');
        s.remove(u'\n');
        return s.toUtf8();
    };
    for (const MultipartForm::Part& p : form.parts()) {
        head += "--" + boundary + "\r\n";
        if (p.isFile()) head += "Content-Type: " + p.contentType + "\r\n";
        head += "Content-Disposition: form-data; name=\"" + clean(p.name) + '"';
        if (p.isFile()) head += "; filename=\"" + clean(p.fileName) + '"';
        head += "\r\n\r\n";
        if (!p.isFile()) {
            head += p.value.toUtf8();
        } else if (!p.filePath.isEmpty()) {
            auto file = std::make_shared<QFile>(p.filePath);
            if (!file->open(QIODevice::ReadOnly)) {
                *error = u"cannot read "_s + p.filePath + u": "_s + file->errorString();
                return {};
            }
            pieces.emplace_back(std::exchange(head, {}));
            pieces.emplace_back(std::move(file));
        } else {
            head += p.data;
        }
        head += "\r\n";
    }
    head += "--" + boundary + "--\r\n";
    pieces.emplace_back(std::move(head));
    return pieces;
}

OneShotBody* OneShotBody::of(const RequestBody& body, QByteArray* contentType, QString* error, QObject* parent) {
    std::vector<Piece> pieces;
    switch (body.kind()) {
    case RequestBody::Kind::none: break;
    case RequestBody::Kind::json:
        *contentType = "application/json";
        pieces.emplace_back(QByteArray::fromStdString(body.json().dump()));
        break;
    case RequestBody::Kind::raw:
        *contentType = body.contentType();
        pieces.emplace_back(body.rawBytes());
        break;
    case RequestBody::Kind::form: {
        // The parts are not searched for the boundary; two random 64-bit numbers make a clash
        // improbable.
        const QByteArray boundary = "boundary_.oOo._" +
                                    QByteArray::number(QRandomGenerator::global()->generate64(), 36) +
                                    QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        pieces = multipartPieces(body.form(), boundary, error);
        if (pieces.empty()) return nullptr;
        *contentType = "multipart/form-data; boundary=\"" + boundary + '"';
        break;
    }
    }
    // For a body of kind none the list is empty: the device has size 0 and its first read reports
    // the end.
    return new OneShotBody(std::move(pieces), parent);
}

}  // namespace network

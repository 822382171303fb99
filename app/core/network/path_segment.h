#pragma once
// Ids that go into request paths. An id from the service or from outside (a draft id, a scanned
// token) is exactly one segment: everything but letters, digits and "-._~" is percent-encoded.
// A "." or ".." segment would move the request to another place on the service (a PATCH of draft
// ".." would reach the shop's whole collection), so the request client sends no request whose
// path holds one, encoded or not.
#include <QtCore/QString>

class QUrl;

// An id that names no single item (empty, "." or "..") gives "..", which is never sent.
QString pathSegment(const QString& id);

// Whether the URL's path, decoded, holds a "." or ".." segment.
bool hasDotSegment(const QUrl& url);

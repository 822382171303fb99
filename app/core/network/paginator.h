#pragma once
// The page information of list answers, and a list with it.
#include "shared/models/json.h"

#include <QtCore/QList>

struct Paginator {
    int currentPage = 1;
    int lastPage = 1;
    int perPage = 0;
    int total = 0;

    // The endpoint's page object ("paginator", "meta" or "pagination"); null counts as absent.
    // Strict: a present value that is not an integer (or an object that is not one) throws
    // ParseError, which fails the parse step.
    static Paginator fromJson(const Json& page);

    bool hasMore() const { return currentPage < lastPage; }
    bool operator==(const Paginator&) const = default;
};

template <class T>
struct Paged {
    QList<T> data;
    Paginator paginator;

    bool operator==(const Paged&) const = default;
};

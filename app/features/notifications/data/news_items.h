#pragma once
// The program's own release notes, newest first, in the interface's language.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace notifications {

struct NewsLink {
    QString uz;
    QString ru;
    std::optional<QString> route;  // inside the program; else url
    std::optional<QString> url;

    QString label() const;
};

struct NewsItem {
    QString key;
    QString date;  // dd.MM.yyyy

    QString title() const;
    QString summary() const;
    QStringList bullets() const;
    QList<NewsLink> links() const;
    static QString signature();
};

// The display order; never re-sorted.
const QList<NewsItem>& newsItems();
const NewsItem* newsItemFor(const QString& key);

// One bullet per non-empty line, each trimmed and without its leading "-".
QStringList newsLines(const QString& text);

}  // namespace notifications

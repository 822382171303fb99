/*
 * Builds JSON answers in the shape the social tasks API gives them and takes a sent multipart body
 * apart again, so a test can script a reply and then check the request. taskJson and
 * submissionJson each make one list entry; Rig::tasks wraps such entries in the "data" envelope
 * and sets them as the reply to a GET. Files for upload come from Rig::image, which writes them to
 * a folder that lives as long as the rig.
 */
#pragma once
// The rig of the social tasks' tests: the fake service, scripted or with the demo data, and a
// run of the program signed in over it.
#include "core/shop/shop_test_support.h"
#include "features/engagement/social_tasks/social_tasks_controller.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "shared/models/json_io.h"

namespace socialtaskstest {

inline const QString tasksRoute = QStringLiteral("api/mobile/social-tasks");
inline const QString submissionsRoute = QStringLiteral("api/mobile/social-tasks/submissions");
inline const QString submitRoute = QStringLiteral("api/mobile/social-tasks/{id}/submissions");

// The id doubles as sort_order, so rising ids give rising order. Flags start false and optional
// texts null; for another state a test sets the key on the returned object.
inline Json taskJson(qint64 id, const char* title, double reward = 5000, const char* slug = "telegram") {
    return Json{{"id", id},
                {"title", title},
                {"description", "Kanalga obuna bo'ling"},
                {"target_url", "https://t.me/bexlora_news"},
                {"how_to_video_url", nullptr},
                {"reward_amount", reward},
                {"icon_slug", slug},
                {"is_completed_by_user", false},
                {"has_approved_submission", false},
                {"has_rejected_submission", false},
                {"last_rejection_reason", nullptr},
                {"sort_order", id},
                {"steps", Json::array()}};
}

// The nested task has id 1 whatever the submission's own id.
inline Json submissionJson(qint64 id, const char* status, const char* title = "Kanal") {
    return Json{{"id", id},
                {"status", status},
                {"note", nullptr},
                {"reward_amount", 5000},
                {"rejection_reason", nullptr},
                {"submitted_at", "2025-03-01T10:00:00"},
                {"task", {{"id", 1}, {"title", title}, {"icon_slug", "telegram"}}}};
}

// The form fields of a multipart body, in order: name, then the value or a file's file name.
inline QList<QPair<QString, QString>> formFields(const QByteArray& body) {
    QList<QPair<QString, QString>> out;
    qsizetype at = 0;
    while ((at = body.indexOf("Content-Disposition: form-data; name=\"", at)) >= 0) {
        // 38 is the length of the marker just found, its opening quote included, so the name
        // starts here.
        at += 38;
        const qsizetype nameEnd = body.indexOf('"', at);
        const QString name = QString::fromUtf8(body.mid(at, nameEnd - at));
        const qsizetype lineEnd = body.indexOf("\r\n", nameEnd);
        // Only the rest of this header line is searched for a file name, so one further on is not
        // taken for this part's.
        const QByteArray rest = body.mid(nameEnd, lineEnd - nameEnd);
        QString value;
        if (const qsizetype fn = rest.indexOf("filename=\""); fn >= 0) {
            value = QString::fromUtf8(rest.mid(fn + 10, rest.indexOf('"', fn + 10) - fn - 10));
        } else {
            // A plain value starts after the blank line, whose four bytes the + 4 skips, and ends
            // at the CRLF before the next boundary.
            const qsizetype start = body.indexOf("\r\n\r\n", lineEnd) + 4;
            value = QString::fromUtf8(body.mid(start, body.indexOf("\r\n--", start) - start));
        }
        out.append({name, value});
    }
    return out;
}
using Fields = QList<QPair<QString, QString>>;

struct Rig : shoptest::Rig {
    explicit Rig(bool demo = false, bool start = true)
        : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false, .start = start}) {}

    socialtasks::SocialTaskRepository& repo() { return container().read(socialtasks::socialTaskRepositoryProvider); }

    void tasks(Json list) {
        service.reply("GET", tasksRoute, testkit::Reply::json(200, Json{{"data", std::move(list)}}));
    }

    // A small image file under the rig's folder.
    QString image(const QString& name, QByteArray bytes = "PNGDATA") {
        const QString path = images.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write an image");
        f.write(bytes);
        // The destructor of f closes and flushes the file during the return, so the caller finds
        // all the bytes on disk.
        return path;
    }
    // Deleted with its files when the rig goes, and before the base rig is torn down, as derived
    // members are destroyed first.
    QTemporaryDir images;
};

}  // namespace socialtaskstest

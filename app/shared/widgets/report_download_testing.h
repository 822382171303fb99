#pragma once
// Test helpers for report downloads (header-only: only tests include it): a save dialog that
// takes the proposed name in a temporary folder, and a system opener that records.
#include "core/desktop/url_opener.h"
#include "core/state/container.h"
#include "shared/widgets/report_download.h"

#include <QtCore/QList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

namespace reportdownloadtest {

struct SavedReports {
    // Puts the picker and the opener into container; this must outlive it.
    void install(ProviderContainer& container) {
        QList<QUrl>* seen = &opened;
        container.addOverride(urlOpenerProvider.overrideWithValue(UrlOpener([seen](const QUrl& url) {
            seen->append(url);
            return true;
        })));
        QString* asked = &suggested;
        const QString folder = saveDir.path();
        container.addOverride(reportSavePickerProvider.overrideWithValue(
            ReportSavePicker([asked, folder](QWidget*, QString name, QString) -> QCoro::Task<std::optional<QString>> {
                *asked = name;
                co_return folder + u'/' + name;
            })));
    }

    QTemporaryDir saveDir;
    QList<QUrl> opened;  // what the opener was given
    QString suggested;   // the last name the picker proposed
};

}  // namespace reportdownloadtest

#pragma once
// Every text of the social task screens, in Uzbek and Russian, chosen by the language at each
// call; and the colour and glyph of each kind of task.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

namespace socialtasks {

class TasksText {
public:
    QString title() const;
    QString subtitle() const;
    QString mySubmissions() const;
    QString mySubmissionsEmpty() const;
    QString empty() const;
    QString pending() const;
    QString approved() const;
    QString rejected() const;
    QString completed() const;
    QString stepsTitle() const;
    QString doAction() const;
    QString howToVideo() const;
    QString submit() const;
    QString submitted() const;
    QString addImage() const;
    QString noteLabel() const;
    QString noteHint() const;
    QString usernameLabel() const;
    QString usernameHelper() const;
    QString usernameRequired() const;
    QString proofsRequired() const;
    QString maxImages() const;
    QString columnTask() const;
    QString columnStatus() const;
    QString columnReward() const;
    QString columnDate() const;
    QString linkFailed() const;
    // "+15 000 UZS" for an amount text of "15 000".
    QString reward(const QString& amount) const;
    QStringList defaultSteps() const;
};

// By the exact, case-sensitive slug; anything else gets the default kind.
QColor socialTaskColor(const QString& iconSlug);
char16_t socialTaskIcon(const QString& iconSlug);
// Reward texts, approved states and the reward chips.
QColor rewardGreen();

}  // namespace socialtasks

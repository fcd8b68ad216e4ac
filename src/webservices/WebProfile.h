#pragma once

#include <QObject>

#include <memory>

class QLockFile;
class QWebEngineProfile;

// The one browser profile every page of the program uses, popups included. Cookies, local
// storage and the HTTP cache persist in the user's data and cache folders, so a login survives
// a restart. Only one process may use that folder: a copy started beside a running one, or one
// that cannot write the folder, gets a private profile that forgets everything when it ends.
class WebProfile : public QObject
{
    Q_OBJECT

public:
    explicit WebProfile(QObject *parent = nullptr);
    ~WebProfile() override;

    QWebEngineProfile *profile() const { return m_profile.get(); }
    bool isPersistent() const;

private:
    // Makes the profile's folder and locks it for this copy. Returns why this copy cannot
    // use it, or nothing when it can.
    QString lockFolder(const QString &folder);

    // The lock outlives the profile (see the destructor).
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QWebEngineProfile> m_profile;
};

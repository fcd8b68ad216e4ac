#include "webservices/WebProfile.h"

#include "webservices/EngineQuirks.h"
#include "webservices/UserAgent.h"

#include "system/FolderProbe.h"
#include "system/ProgramOutput.h"

#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <filesystem>
#include <system_error>

namespace {

const QString profileName = QStringLiteral("Default");

// How long the program waits, as it ends, for the engine to write the cookies out.
constexpr std::chrono::seconds cookiesWrittenWithin{3};

} // namespace

WebProfile::WebProfile(QObject *parent)
    : QObject(parent)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/QtWebEngine/") + profileName;
    const QString refusal = lockFolder(folder);
    if (refusal.isEmpty()) {
        m_profile = std::make_unique<QWebEngineProfile>(profileName);
        m_profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
        m_profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    } else {
        qCWarning(lcProgram, "%s: this copy keeps no cookies or storage after it ends.", qPrintable(refusal));
        m_profile = std::make_unique<QWebEngineProfile>();
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // The engine would keep the answers on disk and give them again without asking: the
    // program's own policy answers every time instead.
    m_profile->setPersistentPermissionsPolicy(QWebEngineProfile::PersistentPermissionsPolicy::AskEveryTime);
#endif
    // Pages are asked for in the program's one language.
    m_profile->setHttpAcceptLanguage(QStringLiteral("zh-CN,zh"));
    // In the header and in navigator.userAgent alike.
    m_profile->setHttpUserAgent(UserAgent::withoutEngineToken(m_profile->httpUserAgent()));

    QWebEngineSettings *settings = m_profile->settings();
    // Popups only in answer to a click, as browsers do.
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // Pages from the web or from files get no reach into local files.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
    // Links for other programs only in answer to a click (and then the user is asked).
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);
}

WebProfile::~WebProfile()
{
    if (!m_profile || m_profile->isOffTheRecord())
        return;
    // The engine writes the latest cookies only after the profile has gone, and drops that write
    // if the program ends first: a login made just before closing would be lost. A disk that
    // hangs must not hold the program for ever.
    const QString storage = m_profile->persistentStoragePath();
    m_profile.reset();
    if (!EngineQuirks::waitUntilCookiesWritten(storage, cookiesWrittenWithin))
        qCWarning(lcProgram, "The browser profile's cookies were not written out within %lld s; the "
                  "latest may be lost.", static_cast<long long>(cookiesWrittenWithin.count()));
    // Another copy may take the folder only now.
    m_lock.reset();
}

QString WebProfile::lockFolder(const QString &folder)
{
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).constData(), error);
    if (error) {
        return QStringLiteral("The browser profile folder %1 cannot be made (%2)")
            .arg(folder, QString::fromLocal8Bit(error.message().c_str()));
    }
    // Asked first, so that a lock that cannot be taken can only mean another copy has it. The
    // reason is the system's, in the same words as above.
    if (const int error = FolderProbe::writeError(folder)) {
        return QStringLiteral("The browser profile folder %1 cannot be written (%2)")
            .arg(folder, QString::fromLocal8Bit(std::generic_category().message(error).c_str()));
    }

    m_lock = std::make_unique<QLockFile>(folder + QStringLiteral("/tavimora.lock"));
    // A lock left by a crashed copy is stale and taken over; a live copy's is respected
    // however long it has been running.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return {};
    const bool heldByAnotherCopy = m_lock->error() == QLockFile::LockFailedError;
    m_lock.reset();
    if (heldByAnotherCopy)
        return QStringLiteral("Another copy of the program is using the browser profile");
    return QStringLiteral("The browser profile folder %1 cannot be locked").arg(folder);
}

bool WebProfile::isPersistent() const
{
    return !m_profile->isOffTheRecord();
}

#include "components/TApplication.h"

#include "components/Exception.h"
#include "components/TForm.h"
#include "components/WebSession.h"
#include "system/PageAccessibility.h"
#include "system/ProcessSetup.h"
#include "system/ProgramOutput.h"
#include "system/QuitSignals.h"
#include "system/ScreenReaderWatch.h"

#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>

#include <algorithm>
#include <new>

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    ProcessSetup::complete();
}

TApplication::~TApplication()
{
    // Forms closed just before the loop ended may still wait for their deferred deletion.
    sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Every form and its browsers first, then what they shared.
    m_forms.clear();
    m_webSession.reset();
}

TApplication *TApplication::current()
{
    auto *app = qobject_cast<TApplication *>(QCoreApplication::instance());
    if (!app)
        throw Exception(QStringLiteral("Tavimora's components need its application object, "
                                       "TApplication, and there is none."));
    return app;
}

void TApplication::Initialize()
{
    setWindowIcon(QIcon(QStringLiteral(":/icons/tavimora.png")));
    setDesktopFileName(QStringLiteral(TAVIMORA_APP_ID));
    m_title = titleFromProgramPath(QCoreApplication::applicationFilePath());
    setApplicationName(m_title);
    // Other windows may outlive the main form for a moment; the main form alone decides.
    setQuitOnLastWindowClosed(false);
    // A logout, `kill` or Ctrl+C closes the program as its close button does, so that the
    // pages' storage is written out.
    connect(new QuitSignals(this), &QuitSignals::received, this, &TApplication::closeMainForm);

    // The pages' accessibility is the engine's choice for the whole run.
    if (!PageAccessibility::pagesReadable())
        connect(new ScreenReaderWatch(this), &ScreenReaderWatch::started, this, &TApplication::screenReaderStarted);

    // What every browser shares, before the first form.
    if (!m_webSession)
        m_webSession = std::make_unique<WebSession>();
}

void TApplication::screenReaderStarted()
{
    // Said once, over the main form, without holding anything up; a screen reader reads it.
    if (m_toldOfScreenReader)
        return;
    m_toldOfScreenReader = true;
    auto *box = new QMessageBox(QMessageBox::Information, m_title,
                                tr("屏幕阅读器已启动。请重新启动 %1，网页的内容才能被朗读。").arg(m_title),
                                QMessageBox::Ok, m_mainForm);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TApplication::closeMainForm()
{
    if (m_mainForm)
        m_mainForm->close();
    else
        quit();
}

QString TApplication::titleFromProgramPath(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const QString stem = name.left(name.indexOf(QLatin1Char('.')));
    if (stem.isEmpty())
        return stem;
    return stem.left(1) + stem.mid(1).toLower();
}

void TApplication::adoptForm(std::unique_ptr<TForm> form)
{
    TForm *adopted = form.get();
    connect(adopted, &TForm::closed, this, [this, adopted] { formClosed(adopted); });
    m_forms.push_back(std::move(form));
}

void TApplication::formClosed(TForm *form)
{
    if (form == m_mainForm) {
        quit();
        return;
    }
    if (m_webSession)
        m_webSession->releaseMemorySoon();
    if (!form->FreeOnClose())
        return;
    const auto owned = std::find_if(m_forms.begin(), m_forms.end(), [form](const auto &f) { return f.get() == form; });
    if (owned == m_forms.end())
        return;
    // Deferred: the form is still inside its own close handling.
    owned->release()->deleteLater();
    m_forms.erase(owned);
}

int TApplication::Run()
{
    if (m_mainForm)
        m_mainForm->Show();
    return exec();
}

QString TApplication::errorText(const Exception &exception)
{
    QString text = exception.BaseMessage();
    if (!text.isEmpty() && text.back().unicode() > u'.')
        text += QLatin1Char('.');
    return text;
}

void TApplication::ShowException(const Exception &exception)
{
    const QString text = errorText(exception);
    showErrorBox(text.isEmpty() ? failureText(false) : text);
}

void TApplication::showErrorBox(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, m_title, text, QMessageBox::Ok);
    box.exec();
}

QString TApplication::failureText(bool outOfMemory)
{
    if (outOfMemory)
        return QStringLiteral("内存不足，刚才的操作没有完成。请关闭一些程序或标签页后再试一次。");
    return QStringLiteral("程序内部出错，刚才的操作没有完成。可以再试一次；如果问题反复出现，请重新启动本程序。");
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Exception &e) {
        ShowException(e);
    } catch (const std::bad_alloc &) {
        qWarning("Out of memory while handling an event");
        showErrorBox(failureText(true));
    } catch (const std::exception &e) {
        // The reason is a developer's, in English: the log gets it, the user a plain account.
        qWarning("Unexpected failure while handling an event: %s", e.what());
        ShowException(Exception());
    } catch (...) {
        qWarning("Unexpected failure of an unknown kind while handling an event");
        ShowException(Exception());
    }
    return false;
}

#pragma once

#include <QApplication>

#include <memory>
#include <vector>

class Exception;
class TForm;
class WebSession;

// The application object: form factory, message loop and the top-level error report. It owns
// every top-level form of the program, the windows pages open included: the first form created
// becomes the main form, whose close ends the loop; any other that frees itself on close is
// freed once it is closed.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    // Completes the process's setup (system/ProcessSetup.h), whose first half main() runs
    // before it.
    TApplication(int &argc, char **argv);
    ~TApplication() override;

    // The program's application object. Throws Exception when the process has none, or one
    // that is not a TApplication: components that need it cannot work without it.
    static TApplication *current();

    void Initialize();

    // Qt gives every top-level window its own task-bar entry and has no hidden application
    // window, so this only records the choice.
    bool MainFormOnTaskBar() const { return m_mainFormOnTaskBar; }
    void setMainFormOnTaskBar(bool onTaskBar) { m_mainFormOnTaskBar = onTaskBar; }

    // The program file's name up to its first dot, lower case after the first character.
    QString Title() const { return m_title; }
    static QString titleFromProgramPath(const QString &path);

    // Creates a form owned by the application and stores it in reference. If the form's
    // constructor throws, nothing is stored and the exception goes on to the caller.
    template <class T>
    void CreateForm(T *&reference)
    {
        auto form = std::make_unique<T>();
        reference = form.get();
        if (!m_mainForm)
            m_mainForm = form.get();
        adoptForm(std::move(form));
    }

    // Keeps a form made elsewhere (a window a page opened) until it frees itself on close, or
    // until the program ends; it never becomes the main form.
    void adoptForm(std::unique_ptr<TForm> form);

    TForm *MainForm() const { return m_mainForm; }

    // What every browser of the program shares, made by Initialize(), before the first form, and
    // destroyed after the last form, so that no page is left without its profile. Forms hand it
    // to their browsers.
    WebSession *webSession() const { return m_webSession.get(); }

    // Shows the main form, then runs the loop until the main form is closed; returns the
    // loop's exit code.
    int Run();

    // The error box: critical icon, one OK button, the title as its caption.
    void ShowException(const Exception &exception);
    static QString errorText(const Exception &exception);
    // What the error box says when a failure brings no message of its own: memory ran out, or
    // anything else went wrong.
    static QString failureText(bool outOfMemory);

    // An exception escaping an event handler is reported here and the loop goes on.
    bool notify(QObject *receiver, QEvent *event) override;

private:
    void showErrorBox(const QString &text);
    void formClosed(TForm *form);
    void closeMainForm();
    void screenReaderStarted();

    bool m_mainFormOnTaskBar = false;
    bool m_toldOfScreenReader = false;
    QString m_title;
    std::unique_ptr<WebSession> m_webSession;
    TForm *m_mainForm = nullptr;
    std::vector<std::unique_ptr<TForm>> m_forms;
};

#include "Unit12.h"
#include "components/Exception.h"
#include "components/TApplication.h"
#include "system/CommandLine.h"
#include "system/ProcessSetup.h"

int main(int argc, char *argv[])
{
    // Answered at once, before anything starts.
    if (const std::optional<int> answered = CommandLine::answer(argc, argv))
        return *answered;
    ProcessSetup::prepare();
    TApplication Application(argc, argv);
    try {
        Application.Initialize();
        Application.setMainFormOnTaskBar(true);
        Application.CreateForm(Form12);
        return Application.Run();
    } catch (const Exception &e) {
        Application.ShowException(e);
    } catch (...) {
        Application.ShowException(Exception());
    }
    return 1;
}

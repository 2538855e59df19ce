// The message handlers' view of the shell.
#include "app/shell/AppHandlerServices.h"

#include "app/shell/MouseCursor.h"
#include "app/shell/QMApplication.h"
#include "net/handlers/HandlerServices.h"

namespace
{

class AppHandlerShell final : public IHandlerShell
{
public:
    bool IsInPlayState() override
    {
        const QMApplication* app = QMApplication::GetInstance();
        return app != nullptr && app->IsInPlayState();
    }
    int32_t GetCursorKind() override
    {
        const QMApplication* app = QMApplication::GetInstance();
        return app != nullptr && app->GetMouseCursor() != nullptr ? app->GetMouseCursor()->GetKind() : 0;
    }
};

AppHandlerShell s_shell;

} // namespace

void InstallAppHandlerServices()
{
    GetHandlerServices().shell = &s_shell;
}

void RemoveAppHandlerServices()
{
    GetHandlerServices().shell = nullptr;
}

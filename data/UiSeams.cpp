/*
 * One lazily built Seams holds the optional hooks. Each call runs its hook when one is installed,
 * and a headless fallback otherwise. Each setter replaces the hook, and an empty one restores the
 * fallback.
 */
#include "data/UiSeams.h"

#include <cstdio>
#include <mutex>

namespace {

struct Seams {
    std::function<void()> pump;
    MessageBoxHandler messageBox;
    WaitWindowFactory waitWindow;
    std::function<std::string()> workingFolder;
};

Seams& Installed()
{
    static Seams seams;
    return seams;
}

class SilentWaitWindow : public WaitWindowInterface {
public:
    void Show() override {}
    void SetText(const std::string&) override {}
    void Close() override {}
};

} // namespace

void ProcessPendingMessages()
{
    if (Installed().pump) Installed().pump();
}

void SetProcessPendingMessagesHook(std::function<void()> hook)
{
    Installed().pump = std::move(hook);
}

MessageAnswer ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                             MessageButtons buttons)
{
    if (Installed().messageBox) return Installed().messageBox(text, caption, icon, buttons);
    // Written as caption: text, on one line.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    // Ok is answered Ok; YesNo and YesNoCancel both answer No.
    return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
}

void SetMessageBoxHandler(MessageBoxHandler handler)
{
    Installed().messageBox = std::move(handler);
}

std::unique_ptr<WaitWindowInterface> CreateWaitWindow()
{
    if (Installed().waitWindow) return Installed().waitWindow();
    // Its methods do nothing, so readers can show and close it without a display.
    return std::make_unique<SilentWaitWindow>();
}

void SetWaitWindowFactory(WaitWindowFactory factory)
{
    Installed().waitWindow = std::move(factory);
}

std::string WorkingFolder()
{
    if (Installed().workingFolder) return Installed().workingFolder();
    // Empty when no provider is set.
    return std::string();
}

void SetWorkingFolderProvider(std::function<std::string()> provider)
{
    Installed().workingFolder = std::move(provider);
}

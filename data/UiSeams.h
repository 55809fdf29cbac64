#pragma once
// The few things the engine needs of the windows. Each is a small interface or hook: the windows
// install Qt implementations, the tests install recording ones, and without either the engine
// runs headless (messages go to standard error and are answered with the safe default).
#include <functional>
#include <memory>
#include <string>

// Keeps the windows alive during long work; a no-op until a hook is installed.
void ProcessPendingMessages();
void SetProcessPendingMessagesHook(std::function<void()> hook);

class ProgressBarInterface {
public:
    virtual ~ProgressBarInterface() = default;
    virtual void SetMax(int max) = 0;
    virtual int Max() const = 0;
    virtual void SetPosition(int position) = 0;
    virtual int Position() const = 0;
    virtual void SetVisible(bool visible) = 0;
};

class StatusLabelInterface {
public:
    virtual ~StatusLabelInterface() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string Text() const = 0;
    virtual void SetVisible(bool visible) = 0;
};

enum class MessageIcon { None, Information, Warning, Error, Question };
// YesNoCancel: Cancel (and Escape) keeps things as they are.
enum class MessageButtons { Ok, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel };

using MessageBoxHandler =
    std::function<MessageAnswer(const std::string& text, const std::string& caption, MessageIcon, MessageButtons)>;

// A modal message box. Without a handler the text goes to standard error and Yes/No answers No.
MessageAnswer ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                             MessageButtons buttons = MessageButtons::Ok);
void SetMessageBoxHandler(MessageBoxHandler handler);

// The one-line wait window that the scenario readers show while they read files.
class WaitWindowInterface {
public:
    virtual ~WaitWindowInterface() = default;
    virtual void Show() = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void Close() = 0;
};
using WaitWindowFactory = std::function<std::unique_ptr<WaitWindowInterface>()>;
// A new wait window (a silent one when no factory is installed).
std::unique_ptr<WaitWindowInterface> CreateWaitWindow();
void SetWaitWindowFactory(WaitWindowFactory factory);

// The working folder that the historical curve database and the pickers use.
std::string WorkingFolder();
void SetWorkingFolderProvider(std::function<std::string()> provider);

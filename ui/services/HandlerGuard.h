#pragma once
// Handlers connected to a signal run inside Qt's signal dispatch, which must never see an exception: the
// wrapper here runs each one under a catch that shows what the engine threw in an error box (through the
// message-box seam) and lets the window go on.
#include <QObject>

#include <cstddef>
#include <functional>
#include <tuple>
#include <utility>

// Shows what was thrown: the exception's message, or an empty one for anything else; for memory that ran
// out, that there was not enough to finish the command, in the window of where (an object of it) when
// given. Call from inside a catch block.
void ShowCurrentException(QObject* where = nullptr);

// Runs handler; anything it throws is shown by ShowCurrentException (in where's window) and goes no
// further.
void RunGuarded(const std::function<void()>& handler, QObject* where = nullptr);

namespace handler_guard_detail {

template <typename Receiver, typename Handler, typename Args, std::size_t... I>
void Call(Receiver* receiver, Handler handler, const Args& args, std::index_sequence<I...>)
{
    (receiver->*handler)(std::get<I>(args)...);
}

} // namespace handler_guard_detail

// connect(sender, signal, receiver, handler) for a member handler of receiver, with the handler run under
// RunGuarded. As with connect, the handler may take fewer arguments than the signal gives.
template <typename Sender, typename Signal, typename Receiver, typename Handler>
QMetaObject::Connection ConnectHandler(const Sender* sender, Signal signal, Receiver* receiver, Handler handler)
{
    constexpr std::size_t taken = QtPrivate::FunctionPointer<Handler>::ArgumentCount;
    return QObject::connect(sender, signal, receiver, [receiver, handler](const auto&... args) {
        const auto given = std::forward_as_tuple(args...);
        RunGuarded([&] { handler_guard_detail::Call(receiver, handler, given, std::make_index_sequence<taken>{}); },
                   receiver);
    });
}

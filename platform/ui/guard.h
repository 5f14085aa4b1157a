#pragma once

#include <QString>

#include <exception>
#include <type_traits>
#include <utility>

namespace ui {

// Shows an exception's message the way an escaping exception is shown: an
// error box with OK and the application's display name as caption.
void showException(const QString &message) noexcept;
void showException(const std::exception &error) noexcept; // Error: its message(); else what()

// Runs action; an exception that escapes it becomes the error box instead of
// leaving the caller. Every slot runs inside one guard, so no exception ever
// reaches Qt's event loop. Returns false when an exception was shown.
template <typename Action>
bool guard(Action &&action) noexcept
{
    try {
        std::forward<Action>(action)();
        return true;
    } catch (const std::exception &error) {
        showException(error);
    } catch (...) {
        showException(QStringLiteral("Unknown error"));
    }
    return false;
}

// A slot for connect() that runs action inside guard. action may take the
// signal's arguments or none:
//   connect(btnSave, &QPushButton::clicked, this, guarded([this] { save(); }));
template <typename Action>
auto guarded(Action action)
{
    return [action = std::move(action)](auto &&...args) mutable {
        guard([&] {
            // connect() may probe the slot with fewer arguments (clang instantiates the body
            // then): it picks the longest list that compiles, so the empty branch never runs.
            if constexpr (std::is_invocable_v<Action &, decltype(args)...>)
                action(std::forward<decltype(args)>(args)...);
            else if constexpr (std::is_invocable_v<Action &>)
                action();
        });
    };
}

} // namespace ui

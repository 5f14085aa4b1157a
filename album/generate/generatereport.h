#pragma once

#include <QList>
#include <QString>

namespace generate {

// One message of a generation, for the window to show once the run is over.
struct GenerateMessage
{
    enum class Kind {
        Information, // an information box
        Warning,     // a warning box
        Error,       // an error box
        Logged,      // an error box and one line in error.log
    };

    Kind kind;
    QString text;

    bool operator==(const GenerateMessage &) const = default;
};

// What a generation did. The generator shows nothing itself: the window
// shows the messages in the order the run met them.
struct GenerateReport
{
    enum class Outcome {
        Ignored,            // a generation was already running
        Finished,           // every page written, no photo failed
        FinishedWithErrors, // pages written; failed photos were reported
        Failed,             // a failure or a cancel; the status says so
    };

    Outcome outcome = Outcome::Ignored;
    QList<GenerateMessage> messages;
};

} // namespace generate

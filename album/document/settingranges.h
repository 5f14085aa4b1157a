#pragma once

#include <QString>

namespace document {

// The numbers the preferences dialog allows in its number edits. A value read
// from an album file or a template is held to the same rule as one typed there.
struct NumberRange
{
    int low, high;
    bool holds(int value) const { return value >= low && value <= high; }
};

struct NumberRule
{
    const char *control; // object name of the edit in the preferences dialog
    const char *caption; // its label, for messages
    NumberRange range;
    int fallback; // for an empty edit, or a text that is not a whole number
    // A count outside its range becomes the fallback; any other number the
    // nearest limit.
    bool outsideGivesFallback = false;

    // The number value becomes under the rule.
    int held(int value) const;
};

// The rule of a number edit of the preferences dialog; nullptr for an edit
// that has none.
const NumberRule *NumberRuleOf(const QString &control);

} // namespace document

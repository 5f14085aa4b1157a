/*
 * Provides the running program's one ProgramValues, created on first use.
 */
#include "album/document/programvalues.h"

namespace document {

ProgramValues &program()
{
    static ProgramValues values;
    return values;
}

} // namespace document

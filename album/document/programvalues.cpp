#include "album/document/programvalues.h"

ProgramValues &program()
{
    static ProgramValues values;
    return values;
}

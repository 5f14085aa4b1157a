#pragma once

#include "cleaner/scan/errorlog.h"
#include "platform/ui/guard.h"

#include <QString>

namespace app {

// A slot body as every procedure of the cleaner runs: a failure is logged under the
// procedure's label and the program goes on.
//   connect(timer, &QTimer::timeout, this, handler("tmrUnload_Timer of frmMain", [this] { ... }));
template <typename Work>
auto handler(const char *label, Work work)
{
    return ui::guarded([label, work]() mutable { scan::trapErrors(QString::fromLatin1(label), work); });
}

} // namespace app

/*
 * Fills only the rebuild members the caller left null or empty, so supplied parts are kept. The
 * cancel lambda holds the core by reference, so the core must outlive the parts.
 */
#include "server/ui/ServerWindowParts.h"

#include "server/core/ServerCore.h"

namespace gv::ui {

void bindRebuildParts(ServerWindowParts& parts, core::TServerCore& core)
{
    if (!parts.rebuildStatus)
        parts.rebuildStatus = &core.rebuildStatus();
    if (!parts.rebuildProgress)
        parts.rebuildProgress = &core.rebuildProgress();
    if (!parts.cancelRebuild)
        parts.cancelRebuild = [&core](const QString& userName) { return core.rebuildWorker().cancel(userName); };
    if (!parts.autoRebuild)
        parts.autoRebuild = &core.autoRebuild();
}

}  // namespace gv::ui
